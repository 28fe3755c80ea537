#include "unsafeinput.h"

#include "data/textutil.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kegui {
namespace {

// The text of an examined edit; false when `widget` is no such edit.
bool editText(const QWidget* widget, QString& text) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        text = line->text();
        return true;
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        text = plain->toPlainText();
        return true;
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        text = rich->toPlainText();
        return true;
    }
    return false;
}

// Controls whose inner widgets are parts of the control, not edits of the
// panel: an editable combo box holds a QLineEdit, a grid its cell editor.
bool isOpaqueControl(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

bool hasChildWidgets(const QWidget* widget) {
    for (const QObject* child : widget->children())
        if (child->isWidgetType())
            return true;
    return false;
}

} // namespace

bool ContainsUnsafeInput(QWidget* container) {
    if (!container)
        return false;
    const QObjectList children = container->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        // Dialogs and other windows parented here are not part of the panel.
        if (!child || child->isWindow())
            continue;
        // Edits are read before the container test: Qt's text edits carry
        // their viewport and scroll bars as child widgets.
        QString text;
        if (editText(child, text)) {
            if (IsUnsafeInput(text))
                return true;
        } else if (!isOpaqueControl(child) && hasChildWidgets(child)) {
            if (ContainsUnsafeInput(child))
                return true;
        }
    }
    return false;
}

} // namespace kegui
