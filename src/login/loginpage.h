#pragma once

#include "app/page.h"

class QLineEdit;
class QPushButton;

namespace kegui {

// The login page Tab_login.
class LoginPage : public Page {
    Q_OBJECT
public:
    explicit LoginPage(Tf_rule_bs& window);

    QLineEdit* e_account = nullptr;
    QLineEdit* e_pwd = nullptr;
    QLineEdit* edVerifyCode = nullptr;
    QPushButton* ColorButton9 = nullptr;
    QPushButton* ColorButton10 = nullptr;
    QPushButton* tbNewCaptchar = nullptr;

    void ColorButton9Click();
    void ColorButton10Click();
    void tbNewCaptcharClick();
};

} // namespace kegui
