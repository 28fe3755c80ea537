#include "page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>

namespace kegui {
namespace {

QTabWidget* pageControlOf(QWidget* page) {
    // A page sits in the QStackedWidget of its QTabWidget.
    for (QWidget* up = page ? page->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up))
            return tabs;
    return nullptr;
}

} // namespace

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

Page::Page(TDM& dm, Session& session, const QString& objectName)
    : dm(dm)
    , session(session) {
    setObjectName(objectName);
}

void setTabShown(QWidget* page, bool shown) {
    if (QTabWidget* tabs = pageControlOf(page)) {
        // Hiding the current tab moves the page control on by itself; that is
        // not the user choosing a page, so the change handlers stay quiet.
        const QSignalBlocker quiet(tabs);
        tabs->setTabVisible(tabs->indexOf(page), shown);
    }
}

bool isTabShown(QWidget* page) {
    QTabWidget* tabs = pageControlOf(page);
    return tabs && tabs->isTabVisible(tabs->indexOf(page));
}

void turnTo(QWidget* page) {
    if (QTabWidget* tabs = pageControlOf(page)) {
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentWidget(page);
    }
}

void replaceChoices(QComboBox* chooser, const QStringList& entries) {
    chooser->clear();
    chooser->addItems(entries);
    // The first entry added becomes current by itself.
    chooser->setCurrentIndex(-1);
    chooser->setEditText(QString());
}

} // namespace kegui
