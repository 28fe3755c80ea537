#include "loginpage.h"

#include "app/colorbutton.h"

#include <QGridLayout>
#include <QLineEdit>

namespace kegui {

LoginPage::LoginPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_login")) {
    auto* grid = new QGridLayout(this);
    e_account = new QLineEdit(this);
    e_account->setObjectName(QStringLiteral("e_account"));
    e_pwd = new QLineEdit(this);
    e_pwd->setObjectName(QStringLiteral("e_pwd"));
    e_pwd->setEchoMode(QLineEdit::Password);
    edVerifyCode = new QLineEdit(this);
    edVerifyCode->setObjectName(QStringLiteral("edVerifyCode"));
    ColorButton9 = new ColorButton(QStringLiteral("ColorButton9"), QStringLiteral("確定&S"), this);
    ColorButton10 =
        new ColorButton(QStringLiteral("ColorButton10"), QStringLiteral("取消&C"), this);
    tbNewCaptchar =
        new ColorButton(QStringLiteral("tbNewCaptchar"), QStringLiteral("重新產生"), this);
    grid->addWidget(e_account, 0, 0);
    grid->addWidget(e_pwd, 1, 0);
    grid->addWidget(edVerifyCode, 2, 0);
    grid->addWidget(ColorButton9, 3, 0);
    grid->addWidget(ColorButton10, 3, 1);
    grid->addWidget(tbNewCaptchar, 2, 1);
}

void LoginPage::ColorButton9Click() {}
void LoginPage::ColorButton10Click() {}
void LoginPage::tbNewCaptcharClick() {}

} // namespace kegui
