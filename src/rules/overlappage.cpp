#include "overlappage.h"

namespace kegui {

OverlapPage::OverlapPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_subj_overlap")) {}

} // namespace kegui
