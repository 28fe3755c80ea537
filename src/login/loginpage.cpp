/*
 * Builds the login tab with fields for the account, the password and a picture code, plus buttons
 * to log in, close the window, renew the picture or open the connection dialog. The login click
 * checks the picture code and the inputs, sets the client details on dm.dcom1() and logs in
 * through dm.LoginToServer. It then reads three configuration items, the personnel row and the
 * role rows into the session on dm.q_tmp. Only a login that passes every step hides the tab and
 * emits loggedIn; any other exit clears the password and the picture code.
 */
#include "loginpage.h"

#include "captcha.h"
#include "connectiondialog.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/sitesettings.h"
#include "data/textutil.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace kegui {
namespace {

// The mail domain shown after the account, from the site's settings file
// (key mail_domain). Only shown: the login sends the account without it.
QString mailDomainSuffix() {
    // The file is read once, when the page is built. An empty or missing value falls back to a
    // fixed domain, and "@" is added in front unless it is already there.
    const QSettings file(QStringLiteral("Kegui"), QStringLiteral("kegui"));
    QString domain = trim_spaces(file.value(QStringLiteral("mail_domain")).toString());
    if (domain.isEmpty())
        domain = QStringLiteral("mail.example");
    return domain.startsWith(QLatin1Char('@')) ? domain : QStringLiteral("@") + domain;
}

QLabel* newLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* newEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

void introduceClient(ConnectionSettings& connection, const SiteSettings& site) {
    // This runs before each login attempt, so a changed settings file takes effect at the next
    // click.
    connection.applicationVersion = Session::app_version;
    connection.applicationName = QStringLiteral("雲杉台_asta");
    connection.serverAddress = site.serverAddress;
    connection.port = site.serverPort; // 443 unless the site moved its server
}

LoginPage::LoginPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("Tab_login")) {
    // A framed box centred on the page.
    auto* page = new QGridLayout(this);
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    box->setFrameShadow(QFrame::Raised);
    // Rows and columns 0 and 2 take all spare room, which keeps the box in cell 1,1 centred.
    page->setRowStretch(0, 1);
    page->setRowStretch(2, 1);
    page->setColumnStretch(0, 1);
    page->setColumnStretch(2, 1);
    page->addWidget(box, 1, 1);

    Label11 = newLabel(QStringLiteral("Label11"), QStringLiteral("Email帳號"), box);
    e_account = newEdit(QStringLiteral("e_account"), box);
    Label64 = newLabel(QStringLiteral("Label64"), mailDomainSuffix(), box);
    Label12 = newLabel(QStringLiteral("Label12"), QStringLiteral("Email密碼"), box);
    e_pwd = newEdit(QStringLiteral("e_pwd"), box);
    e_pwd->setEchoMode(QLineEdit::Password);
    e_pwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    Label73 = newLabel(QStringLiteral("Label73"), QStringLiteral("驗證碼"), box);
    edVerifyCode = newEdit(QStringLiteral("edVerifyCode"), box);
    Captchar = new Captcha(box);
    ColorButton9 = new ColorButton(QStringLiteral("ColorButton9"), QStringLiteral("確定&S"), box);
    ColorButton10 = new ColorButton(QStringLiteral("ColorButton10"), QStringLiteral("取消&C"), box);
    tbNewCaptchar =
        new ColorButton(QStringLiteral("tbNewCaptchar"), QStringLiteral("重新產生"), box);
    btn_connection =
        new ColorButton(QStringLiteral("btn_connection"), QStringLiteral("連線設定"), box);

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label11, 0, 0);
    grid->addWidget(e_account, 0, 1);
    grid->addWidget(Label64, 0, 2);
    grid->addWidget(Label12, 1, 0);
    grid->addWidget(e_pwd, 1, 1);
    grid->addWidget(Label73, 2, 0);
    grid->addWidget(edVerifyCode, 2, 1);
    grid->addWidget(Captchar, 3, 1);
    grid->addWidget(tbNewCaptchar, 3, 2, Qt::AlignLeft | Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ColorButton9);
    buttons->addWidget(ColorButton10);
    buttons->addWidget(btn_connection);
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 0, 1, 3);
    e_account->setMinimumWidth(180);

    // The tab order runs through the fields, then the buttons, with the connection button last.
    setTabOrder(e_account, e_pwd);
    setTabOrder(e_pwd, edVerifyCode);
    setTabOrder(edVerifyCode, ColorButton9);
    setTabOrder(ColorButton9, ColorButton10);
    setTabOrder(ColorButton10, tbNewCaptchar);
    setTabOrder(tbNewCaptchar, btn_connection);

    connectGuarded(ColorButton9, &QPushButton::clicked, this, &LoginPage::ColorButton9Click);
    connectGuarded(ColorButton10, &QPushButton::clicked, this, &LoginPage::ColorButton10Click);
    connectGuarded(tbNewCaptchar, &QPushButton::clicked, this, &LoginPage::tbNewCaptcharClick);
    connectGuarded(btn_connection, &QPushButton::clicked, this, &LoginPage::btn_connectionClick);
}

// Runs the configuration query for one item on q_tmp. A missing item is an
// error, as a failed read of ITEM_VALUE would be.
void LoginPage::queryConfig(const QString& itemName) {
    // Item names come only from the fixed texts in ColorButton9Click. A throw leaves the caller at
    // once, and the secrets guard there still clears the fields as the stack unwinds.
    dm.runQuery(dm.q_tmp,
                QStringLiteral("SELECT * FROM TAVO_DBASE..SUBJSELE_CONFIG  WHERE ITEM_NAME = '") +
                    itemName + QStringLiteral("'"));
    if (dm.q_tmp.recordCount() == 0)
        throw DbError(QStringLiteral("TAVO_DBASE..SUBJSELE_CONFIG has no item '%1'").arg(itemName));
}

void LoginPage::forgetSecrets() {
    // The account is kept; only the two secrets go.
    e_pwd->clear();
    edVerifyCode->clear();
}

namespace {

bool refusedAsUnsafe(const QString& text) {
    // Text is refused when either check flags it.
    return IsUnsafeInput(text) || holdsControlCharacters(text);
}

} // namespace

void LoginPage::ColorButton9Click() {
    // Whatever ends this login short of coming in (a refusal or an error),
    // the next person does not find the password and picture code typed.
    struct ForgetUnlessAdmitted {
        LoginPage& page;
        bool admitted = false;
        ~ForgetUnlessAdmitted() {
            if (!admitted)
                page.forgetSecrets();
        }
    } secrets{*this};

    // The picture code is checked before anything touches the connection.
    if (!Captchar->check(edVerifyCode->text())) {
        prompt().message(QStringLiteral("驗證碼有誤"));
        edVerifyCode->setFocus();
        return;
    }
    if (refusedAsUnsafe(e_account->text())) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    if (refusedAsUnsafe(e_pwd->text())) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }

    // The client details and the window title are set before the empty-field checks.
    introduceClient(dm.dcom1(), SiteSettings::load());
    window()->setWindowTitle(QStringLiteral("[正式版]雲杉台_asta"));

    if (e_account->text().isEmpty()) {
        prompt().message(QStringLiteral("請填寫『帳號』"));
        return;
    }
    if (e_pwd->text().isEmpty()) {
        prompt().message(QStringLiteral("請填寫『密碼』"));
        return;
    }
    // The password goes to the connection's handshake only: never into a
    // statement, the statement log or the settings.
    if (!dm.LoginToServer(e_account->text(), e_pwd->text())) {
        prompt().message(QStringLiteral("帳號、密碼錯誤或網路斷線!!"));
        return;
    }

    queryConfig(QStringLiteral("一般學程課規程式版本"));
    const QString configuredVersion = dm.q_tmp.fieldText(QStringLiteral("ITEM_VALUE"));
    // Both sides are trimmed, so " 1.2 " equals "1.2".
    if (trim_spaces(configuredVersion) != trim_spaces(Session::app_version)) {
        prompt().message(QStringLiteral("版本更新為『") + configuredVersion +
                         QStringLiteral("』，請重新下載新版本!!"));
        return;
    }

    queryConfig(QStringLiteral("學程課規規劃學年"));
    // planYearRead is emitted before plan_year_ad is set. plan_year_ad is plan_year plus 1911, so
    // 113 gives 2024.
    session.plan_year = int(dm.q_tmp.fieldInt(QStringLiteral("ITEM_VALUE")));
    emit planYearRead();
    session.plan_year_ad = session.plan_year + 1911;

    dm.runQuery(dm.q_tmp, QStringLiteral("SELECT ident,account,u_id,p_status,p_cname FROM "
                                         "redere_ro..user_data WHERE u_id='") +
                              quote_sql_text(e_account->text()) + QStringLiteral("'"));
    if (dm.q_tmp.recordCount() == 0) {
        prompt().message(QStringLiteral("人事資料無此帳號，請確認!!"));
        return;
    }
    dm.q_tmp.first();
    // Only the exact text "0" refuses; any other status goes on.
    if (dm.q_tmp.fieldText(QStringLiteral("p_status")) == QStringLiteral("0")) {
        prompt().message(QStringLiteral("已離職，未授權使用!!"));
        return;
    }
    session.user_ident = dm.q_tmp.fieldText(QStringLiteral("ident"));
    session.user_cname = dm.q_tmp.fieldText(QStringLiteral("p_cname"));

    // Every row overwrites the one before: the last row decides. A person
    // without role rows gets no role, never the one of whoever logged in
    // before in this run.
    dm.runQuery(dm.q_tmp,
                QStringLiteral("exec REDERE_RO..tavo_role_query 0,") + session.user_ident);
    session.user_is_admin.clear();
    session.user_role_name.clear();
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next()) {
        const QString role = dm.q_tmp.fieldText(QStringLiteral("role_name"));
        // For example, rows "課務系統使用人員" then "課務組" end with "true". Rows "課務組" then any other role
        // end with no role at all.
        if (role == QStringLiteral("課務組") || role == QStringLiteral("程式設計員")) {
            session.user_is_admin = QStringLiteral("true");
            session.user_role_name = role;
        } else if (role == QStringLiteral("課務系統使用人員")) {
            session.user_role_name = role;
            session.user_is_admin = QStringLiteral("false");
        } else {
            session.user_is_admin.clear();
            session.user_role_name.clear();
        }
    }

    queryConfig(QStringLiteral("學程課規規劃控制"));
    // The value is trimmed here; applyPermissions compares it with "OFF".
    session.plan_control = trim_spaces(dm.q_tmp.fieldText(QStringLiteral("ITEM_VALUE")));

    // The guard is released only after every step has passed. The tab is hidden before loggedIn is
    // sent.
    secrets.admitted = true;
    setTabShown(this, false);
    emit loggedIn();
}

void LoginPage::ColorButton10Click() {
    window()->close();
}

void LoginPage::tbNewCaptcharClick() {
    // The typed code is left as it was.
    Captchar->renew();
}

void LoginPage::btn_connectionClick() {
    // The dialog belongs to the page and deletes itself on close. open() shows it window-modal and
    // returns at once.
    auto* dialog = new ConnectionDialog(dm, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kegui
