#include "reportpage.h"

#include <QComboBox>
#include <QLineEdit>

namespace kegui {

ReportPage::ReportPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_prt")) {
    cmb_bs_prt = new QComboBox(this);
    cmb_bs_prt->setObjectName(QStringLiteral("cmb_bs_prt"));
    show1 = new QLineEdit(this);
    show1->setObjectName(QStringLiteral("show1"));
    show1->setReadOnly(true);
    show1->hide();
}

} // namespace kegui
