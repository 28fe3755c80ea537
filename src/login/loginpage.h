#pragma once

#include "widgets/page.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kegui {

class Captcha;
struct ConnectionSettings;
struct SiteSettings;

// What the client tells a server about itself before any login (its name
// and version) and where the site's server is.
void introduceClient(ConnectionSettings& connection, const SiteSettings& site);

// The login page Tab_login: account, password and picture code.
class LoginPage : public Page {
    Q_OBJECT
public:
    LoginPage(TDM& dm, Session& session);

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
    // Empties the password and the picture code typed.
    void forgetSecrets();
    // Close the program.
    void ColorButton10Click();
    // Draw a new picture code.
    void tbNewCaptcharClick();
    // 連線設定: where the data lives, for the next login.
    void btn_connectionClick();

signals:
    // The planning year is known: the rule years can be offered.
    void planYearRead();
    // The login went through: the year, the tree and the unit strip come up.
    void loggedIn();

private:
    void queryConfig(const QString& itemName);
};

} // namespace kegui
