#include "programbasicpage.h"

#include "app/stringgrid.h"

#include <QComboBox>

namespace kegui {

ProgramBasicPage::ProgramBasicPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_prg")) {
    e_program_type_id = new QComboBox(this);
    e_program_type_id->setObjectName(QStringLiteral("e_program_type_id"));
    adg_program = new StringGrid(QStringLiteral("adg_program"), 11, this);
}

void ProgramBasicPage::clearPanel() {}
void ProgramBasicPage::load_program_list() {}
void ProgramBasicPage::query_newest_program() {}
void ProgramBasicPage::show_program(const QString&) {}

} // namespace kegui
