#include "programselpage.h"

#include "app/colorbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kegui {

ProgramSelPage::ProgramSelPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_prgsel")) {
    auto* column = new QVBoxLayout(this);

    Panel15 = new QWidget(this);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    Panel15->setAutoFillBackground(true);
    Panel15->setStyleSheet(QStringLiteral("#Panel15 { background: green; }"));
    auto* bar = new QHBoxLayout(Panel15);
    btn_getprgsel = new ColorButton(QStringLiteral("btn_getprgsel"),
                                    QStringLiteral("取出專業選修資料"), Panel15);
    btn_getprgsel->hide();
    auto* label44 = new QLabel(QStringLiteral("學程N選M序號"), Panel15);
    label44->setObjectName(QStringLiteral("Label44"));
    label44->hide();
    e_selmas_id = new QLineEdit(Panel15);
    e_selmas_id->setObjectName(QStringLiteral("e_selmas_id"));
    e_selmas_id->setReadOnly(true);
    e_selmas_id->hide();
    bar->addWidget(btn_getprgsel);
    bar->addWidget(label44);
    bar->addWidget(e_selmas_id);
    bar->addStretch(1);
    column->addWidget(Panel15);
    column->addStretch(1);

    // Placed by the rule definition page in its top strip.
    e_program_nm = new QLineEdit(this);
    e_program_nm->setObjectName(QStringLiteral("e_program_nm"));
    e_program_nm->setEnabled(false);
    e_program_nm->hide();

    connect(btn_getprgsel, &QPushButton::clicked, this, &ProgramSelPage::btn_getprgselClick);
}

void ProgramSelPage::btn_getprgselClick() {}

} // namespace kegui
