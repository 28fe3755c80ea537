#include "lineagepage.h"

namespace kegui {

LineagePage::LineagePage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("TabSheet1")) {}

} // namespace kegui
