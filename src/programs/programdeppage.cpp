#include "programdeppage.h"

namespace kegui {

ProgramDepPage::ProgramDepPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_prgdep")) {
    p_program_dep = new QWidget(this);
    p_program_dep->setObjectName(QStringLiteral("p_program_dep"));
    p_program_dep->hide();
}

void ProgramDepPage::clearPanel() {}
void ProgramDepPage::btn_get_depClick() {}

} // namespace kegui
