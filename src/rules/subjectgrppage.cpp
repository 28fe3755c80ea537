#include "subjectgrppage.h"

namespace kegui {

SubjectGrpPage::SubjectGrpPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_bs_subject_grp")) {}

} // namespace kegui
