#include "subjectdetailpage.h"

#include "app/stringgrid.h"

namespace kegui {

SubjectDetailPage::SubjectDetailPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_bs_det")) {
    adg_bs_det = new StringGrid(QStringLiteral("adg_bs_det"), 2, this);
    p_desg = new QWidget(this);
    p_desg->setObjectName(QStringLiteral("p_desg"));
    p_desg->hide();
}

void SubjectDetailPage::clearPanel() {}

} // namespace kegui
