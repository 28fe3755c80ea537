#include "reportpage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kegui {

ReportPage::ReportPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_prt")) {
    auto* column = new QVBoxLayout(this);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("p_prt"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#p_prt { background: olive; }"));
    auto* row = new QHBoxLayout(strip);
    auto* label31 = new QLabel(QStringLiteral("學程明細"), strip);
    label31->setObjectName(QStringLiteral("Label31"));
    row->addWidget(label31);
    cmb_bs_prt = new QComboBox(strip);
    cmb_bs_prt->setObjectName(QStringLiteral("cmb_bs_prt"));
    cmb_bs_prt->setEditable(true);
    cmb_bs_prt->setInsertPolicy(QComboBox::NoInsert);
    cmb_bs_prt->setMinimumWidth(260);
    row->addWidget(cmb_bs_prt);
    row->addStretch(1);
    column->addWidget(strip);

    // The notice that maintenance is closed; shown only while it applies.
    show1 = new QLineEdit(this);
    show1->setObjectName(QStringLiteral("show1"));
    show1->setReadOnly(true);
    show1->hide();
    column->addWidget(show1);
    column->addStretch(1);
}

} // namespace kegui
