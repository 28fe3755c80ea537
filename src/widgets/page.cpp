#include "page.h"

#include "app/mainwindow.h"

namespace kegui {

Page::Page(Tf_rule_bs& window, const QString& objectName)
    : window(window)
    , dm(window.dm())
    , session(window.session()) {
    setObjectName(objectName);
}

} // namespace kegui
