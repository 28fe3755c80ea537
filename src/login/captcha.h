#pragma once

#include <QString>
#include <QWidget>

namespace kegui {

// The picture-code box Captchar: four random characters from a fixed letter
// set drawn over noise. The user types what is shown; case and surrounding
// white space do not matter.
class Captcha : public QWidget {
    Q_OBJECT
public:
    static inline const QString letters = QStringLiteral("345689drswxy");
    static constexpr int codeLength = 4;

    explicit Captcha(QWidget* parent = nullptr);

    // True when `typed`, trimmed, matches the code shown without regard to
    // case. A failed check keeps the code.
    bool check(const QString& typed) const;
    // Draws a new code.
    void renew();
    // The code shown (for tests that must read the picture).
    QString code() const { return m_code; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_code;
    quint32 m_noiseSeed = 0; // keeps the noise still between repaints
};

} // namespace kegui
