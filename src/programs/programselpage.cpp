#include "programselpage.h"

#include <QLineEdit>

namespace kegui {

ProgramSelPage::ProgramSelPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_prgsel")) {
    e_selmas_id = new QLineEdit(this);
    e_selmas_id->setObjectName(QStringLiteral("e_selmas_id"));
    e_program_nm = new QLineEdit(this);
    e_program_nm->setObjectName(QStringLiteral("e_program_nm"));
}

void ProgramSelPage::btn_getprgselClick() {}

} // namespace kegui
