#include "prereqpage.h"

namespace kegui {

PrereqPage::PrereqPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_bs_pre_subj")) {}

} // namespace kegui
