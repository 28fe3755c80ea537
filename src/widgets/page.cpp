#include "page.h"

#include "app/mainwindow.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kegui {

void showWholeKeys(std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* edit : edits) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QFontMetrics metrics(edit->font());
        const QMargins margins = edit->textMargins();
        // The text, the edit's inner margin of 2 on each side and the cursor.
        const QSize text(metrics.horizontalAdvance(QStringLiteral("0000000000")) + 5 +
                             margins.left() + margins.right(),
                         metrics.height());
        edit->setMinimumWidth(
            edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
    }
}

Page::Page(Tf_rule_bs& window, const QString& objectName)
    : window(window)
    , dm(window.dm())
    , session(window.session()) {
    setObjectName(objectName);
}

} // namespace kegui
