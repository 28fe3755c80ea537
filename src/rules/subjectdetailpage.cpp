#include "subjectdetailpage.h"

#include "app/stringgrid.h"

#include <QComboBox>

namespace kegui {

SubjectDetailPage::SubjectDetailPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_bs_det")) {
    cmb_program_id = new QComboBox(this);
    cmb_program_id->setObjectName(QStringLiteral("cmb_program_id"));
    cmb_desg_program = new QComboBox(this);
    cmb_desg_program->setObjectName(QStringLiteral("cmb_desg_program"));
    adg_bs_det = new StringGrid(QStringLiteral("adg_bs_det"), 2, this);
    p_desg = new QWidget(this);
    p_desg->setObjectName(QStringLiteral("p_desg"));
    p_desg->hide();
}

void SubjectDetailPage::clearPanel() {}

} // namespace kegui
