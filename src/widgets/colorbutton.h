#pragma once

#include <QColor>
#include <QPushButton>

namespace kegui {

// A push button with a coloured face.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(const QString& objectName, const QString& caption,
                         QWidget* parent = nullptr, QColor face = QColor(0xD4, 0xE6, 0xF5));
    QColor faceColor() const { return m_face; }
    void setFaceColor(const QColor& face);

private:
    QColor m_face;
};

} // namespace kegui
