#include "subjectselpage.h"

namespace kegui {

SubjectSelPage::SubjectSelPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_bs_subjsel")) {}

void SubjectSelPage::clearPanel() {}

} // namespace kegui
