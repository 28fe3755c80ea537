/*
 * Draws a random code over noise and checks typed text against it. renew takes codeLength
 * characters at random from letters with the global generator and also draws a new noise seed;
 * paintEvent seeds a local generator from that seed on every repaint, so colours, dots, lines and
 * character tilts stay the same until the next renew.
 */
#include "captcha.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace kegui {

Captcha::Captcha(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Captchar"));
    setFixedSize(140, 50);
    setFocusPolicy(Qt::NoFocus);
    // Drawn at construction, so check always has a code to compare with.
    renew();
}

bool Captcha::check(const QString& typed) const {
    // Only leading and trailing white space is removed, e.g. " 3DX9 " matches the code "3dx9".
    return typed.trimmed().compare(m_code, Qt::CaseInsensitive) == 0;
}

void Captcha::renew() {
    QRandomGenerator& random = *QRandomGenerator::global();
    QString code;
    for (int i = 0; i < codeLength; ++i)
        code.append(letters[random.bounded(int(letters.size()))]);
    m_code = code;
    m_noiseSeed = random.generate();
    update();
}

void Captcha::paintEvent(QPaintEvent*) {
    // Every draw below comes from this one sequence, so adding, removing or reordering draws
    // changes the picture a given seed produces.
    QRandomGenerator random(m_noiseSeed);
    const auto hue = [&random] { return int(random.bounded(360)); };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, width(), height());
    background.setColorAt(0, QColor::fromHsv(hue(), 30, 250));
    background.setColorAt(1, QColor::fromHsv(hue(), 40, 235));
    painter.fillRect(rect(), background);

    for (int i = 0; i < 120; ++i) {
        painter.setPen(QColor::fromHsv(hue(), 120, 170));
        painter.drawPoint(random.bounded(width()), random.bounded(height()));
    }
    for (int i = 0; i < 5; ++i) {
        painter.setPen(QPen(QColor::fromHsv(hue(), 140, 160), 1));
        painter.drawLine(random.bounded(width()), random.bounded(height()), random.bounded(width()),
                         random.bounded(height()));
    }

    // Arial Black where installed; otherwise the nearest heavy sans face.
    QFont font;
    font.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setWeight(QFont::Black);
    font.setPixelSize(26);
    painter.setFont(font);

    // 140 / 4 gives 35-pixel cells; each character is centred in its own cell and tilted by
    // bounded(41) − 20, that is −20 to 20 degrees.
    const int cell = width() / codeLength;
    for (int i = 0; i < m_code.size(); ++i) {
        painter.save();
        painter.translate(cell * i + cell / 2, height() / 2);
        painter.rotate(random.bounded(41) - 20);
        painter.setPen(QColor::fromHsv(hue(), 200, 120));
        painter.drawText(QRect(-cell / 2, -height() / 2, cell, height()), Qt::AlignCenter,
                         m_code.mid(i, 1));
        painter.restore();
    }
}

} // namespace kegui
