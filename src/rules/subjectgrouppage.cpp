#include "subjectgrouppage.h"

namespace kegui {

SubjectGroupPage::SubjectGroupPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_bs_subject_group")) {}

void SubjectGroupPage::clearPanel() {}
void SubjectGroupPage::loadGroups() {}

} // namespace kegui
