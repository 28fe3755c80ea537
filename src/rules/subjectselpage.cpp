#include "subjectselpage.h"

#include <QComboBox>

namespace kegui {

SubjectSelPage::SubjectSelPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_bs_subjsel")) {
    cmb_program_sel = new QComboBox(this);
    cmb_program_sel->setObjectName(QStringLiteral("cmb_program_sel"));
}

void SubjectSelPage::clearPanel() {}
void SubjectSelPage::btn_getseleClick() {}

} // namespace kegui
