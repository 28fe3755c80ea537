#include "programbasicpage.h"

#include "app/stringgrid.h"

namespace kegui {

ProgramBasicPage::ProgramBasicPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_prg")) {
    adg_program = new StringGrid(QStringLiteral("adg_program"), 11, this);
}

void ProgramBasicPage::clearPanel() {}

} // namespace kegui
