#pragma once

#include "app/page.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kegui {

class Captcha;

// The login page Tab_login: account, password and picture code.
class LoginPage : public Page {
    Q_OBJECT
public:
    explicit LoginPage(Tf_rule_bs& window);

    QLabel* Label11 = nullptr;
    QLineEdit* e_account = nullptr;
    QLabel* Label64 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* e_pwd = nullptr;
    QLabel* Label73 = nullptr;
    QLineEdit* edVerifyCode = nullptr;
    Captcha* Captchar = nullptr;
    QPushButton* ColorButton9 = nullptr;
    QPushButton* ColorButton10 = nullptr;
    QPushButton* tbNewCaptchar = nullptr;
    QPushButton* btn_connection = nullptr;

    // Log in.
    void ColorButton9Click();
    // Close the program.
    void ColorButton10Click();
    // Draw a new picture code.
    void tbNewCaptcharClick();
    // 連線設定: where the data lives, for the next login.
    void btn_connectionClick();

private:
    void queryConfig(const QString& itemName);
    void fillRuleYears();
};

} // namespace kegui
