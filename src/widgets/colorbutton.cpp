/*
 * A QPushButton whose face colour is applied through a style sheet, which also fixes its border,
 * padding and disabled look.
 */
#include "colorbutton.h"

namespace kegui {

ColorButton::ColorButton(const QString& objectName, const QString& caption, QWidget* parent,
                         QColor face)
    : QPushButton(caption, parent) {
    setObjectName(objectName);
    setFaceColor(face);
}

void ColorButton::setFaceColor(const QColor& face) {
    m_face = face;
    // The pressed face is the same colour darkened by QColor's factor 115. Each call replaces the
    // whole style sheet.
    setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid #7a8a99;"
                       " padding: 3px 10px; }"
                       "QPushButton:disabled { background-color: #e4e4e4; color: #9a9a9a; }"
                       "QPushButton:pressed { background-color: %2; }")
            .arg(face.name(), face.darker(115).name()));
}

} // namespace kegui
