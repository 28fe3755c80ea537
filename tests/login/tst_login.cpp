// The login page against the demo database: the steps in their order, every
// refusal with its text, the year list, the version check and the roles walk.
#include "app/mainwindow.h"
#include "data/dm.h"
#include "data/embeddedsqlite.h"
#include "login/captcha.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
#include "support/fixture.h"
#include "widgets/colorbutton.h"
#include "widgets/page.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// The next control the Tab key reaches from `from`.
QWidget* nextTabStop(QWidget* from) {
    // Follows nextInFocusChain around the ring and skips any control that lacks Tab focus, is
    // disabled or is hidden within the window; a full circle back to `from` gives nullptr.
    for (QWidget* next = from->nextInFocusChain(); next && next != from;
         next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
            next->isVisibleTo(from->window()))
            return next;
    return nullptr;
}

// Rewrites the ITEM_VALUE of one SUBJSELE_CONFIG row by its ITEM_NAME. The tests call it before
// logging in, so the login's config reads see the new value.
void setConfig(AppFixture& app, const QString& item, const QString& value) {
    app.sql(QStringLiteral("update tavo_dbase..SUBJSELE_CONFIG set ITEM_VALUE='") + value +
            QStringLiteral("' where ITEM_NAME='") + item + QStringLiteral("'"));
}

// Gathers the combo box texts in index order, so a whole list can be compared in one QCOMPARE.
QStringList items(const QComboBox* box) {
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

} // namespace

// Every test slot except the picture-code one builds its own AppFixture. Each arranges the demo
// data through the fixture, drives the login page by setting fields and clicking, and then checks
// the prompt texts, the session values, the statement log or the visibility of widgets.
class LoginTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the captions by object name, then the masked password field, the captcha size and the
    // Tab order.
    void pageHasItsControls() {
        AppFixture app;
        LoginPage& page = *app.window().loginPage;
        const QList<std::pair<QString, QString>> captions = {
            {QStringLiteral("Label11"), QStringLiteral("Email帳號")},
            {QStringLiteral("Label12"), QStringLiteral("Email密碼")},
            {QStringLiteral("Label73"), QStringLiteral("驗證碼")}};
        for (const auto& [name, caption] : captions)
            QCOMPARE(app.find<QLabel>(name)->text(), caption);
        const QList<std::pair<QString, QString>> buttons = {
            {QStringLiteral("ColorButton9"), QStringLiteral("確定&S")},
            {QStringLiteral("ColorButton10"), QStringLiteral("取消&C")},
            {QStringLiteral("tbNewCaptchar"), QStringLiteral("重新產生")}};
        for (const auto& [name, caption] : buttons)
            QCOMPARE(app.find<QPushButton>(name)->text(), caption);
        QVERIFY(page.Label64->text().startsWith(QLatin1Char('@')));
        QCOMPARE(page.e_pwd->echoMode(), QLineEdit::Password);
        QCOMPARE(app.find<Captcha>(QStringLiteral("Captchar"))->size(), QSize(140, 50));

        // Each control in this array must be the very next Tab stop after the one before it;
        // stopping at i + 1 < size leaves the last control without a successor to check.
        QWidget* const order[] = {page.e_account,    page.e_pwd,         page.edVerifyCode,
                                  page.ColorButton9, page.ColorButton10, page.tbNewCaptchar};
        for (int i = 0; i + 1 < int(std::size(order)); ++i)
            QCOMPARE(nextTabStop(order[i]), order[i + 1]);
    }

    // Twenty renewals give many codes to check: each must have exactly four characters, and every
    // character must come from the twelve-letter set.
    void pictureCodeHasFourLettersOfItsSet() {
        Captcha box;
        for (int round = 0; round < 20; ++round) {
            box.renew();
            QCOMPARE(box.code().size(), 4);
            for (const QChar c : box.code())
                QVERIFY(QStringLiteral("345689drswxy").contains(c));
        }
    }

    // A full admin login, checked on the session values, the window state and the exact statements
    // sent.
    void loginSetsTheValuesAndShowsTheTree() {
        AppFixture app;
        const auto admin = AppFixture::accountWithRole(QStringLiteral("課務組"));
        QVERIFY(app.login(admin.account));
        // An empty list of texts means no message was shown during the login.
        QCOMPARE(app.prompt().texts(), QStringList());

        Session& session = app.session();
        QCOMPARE(session.user_is_admin, QStringLiteral("true"));
        QCOMPARE(session.user_role_name, QStringLiteral("課務組"));
        QCOMPARE(session.user_cname, admin.name);
        QCOMPARE(session.user_ident,
                 app.scalar(QStringLiteral("select ident from redere_ro..user_data where u_id='") +
                            admin.account + QStringLiteral("'")));
        // The plan year 115 is stored both as given and converted to the western year: 115 + 1911
        // = 2026.
        QCOMPARE(session.plan_year, 115);
        QCOMPARE(session.plan_year_ad, 2026);
        QCOMPARE(session.plan_control, QStringLiteral("ON"));

        Tf_rule_bs& window = app.window();
        // The page is named "loginPage" and lives in a tab; after a successful login that tab is
        // no longer shown, and the p_get area and the context panel become visible.
        QCOMPARE(window.windowTitle(), QStringLiteral("[正式版]雲杉台_asta"));
        QVERIFY(!isTabShown(window.loginPage));
        QVERIFY(window.p_get->isVisible());
        QVERIFY(window.contextPanel->isVisible());

        // The order is part of the contract: the version check first, then the plan year, the
        // staff row, the role procedure called with that row's ident, and last the plan control.
        const QStringList expected = {
            QStringLiteral("SELECT * FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE ITEM_NAME = "
                           "'一般學程課規程式版本'"),
            QStringLiteral("SELECT * FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE ITEM_NAME = "
                           "'學程課規規劃學年'"),
            QStringLiteral("SELECT ident,account,u_id,p_status,p_cname FROM redere_ro..user_data "
                           "WHERE u_id='") +
                admin.account + QStringLiteral("'"),
            QStringLiteral("exec REDERE_RO..tavo_role_query 0,") + session.user_ident,
            QStringLiteral("SELECT * FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE ITEM_NAME = "
                           "'學程課規規劃控制'")};
        // Each logged statement passes through folded before the comparison, so the expected texts
        // can be written in one fixed spelling.
        QStringList sent;
        for (const QString& text : app.dm().statementLog())
            sent << folded(text);
        QCOMPARE(sent, expected);
        // The raw log is searched as well, because the password must appear in no statement at
        // all.
        for (const QString& text : app.dm().statementLog())
            QVERIFY(!text.contains(AppFixture::password));
        QCOMPARE(app.dm().dcom1().password, QString()); // not kept after the handshake
    }

    // One row for each demo account; loggedIn is false only for people marked as having left.
    void everyDemoAccountLogsIn_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("isAdmin");
        for (const auto& person : AppFixture::accounts()) {
            // 課務組 and 程式設計員 map to "true", 課務系統使用人員 maps to "false", and any other role expects an
            // empty flag.
            const QString isAdmin = person.role == QStringLiteral("課務組") ||
                                            person.role == QStringLiteral("程式設計員")
                                        ? QStringLiteral("true")
                                    : person.role == QStringLiteral("課務系統使用人員")
                                        ? QStringLiteral("false")
                                        : QString();
            // The row tag joins the account and the role, so a failing row names the person.
            QTest::newRow(qPrintable(person.account + QLatin1Char(' ') + person.role))
                << person.account << !person.hasLeft << isAdmin;
        }
    }

    // Accounts that log in must get no message and the expected admin flag; refused ones must get
    // exactly the "has left" text.
    void everyDemoAccountLogsIn() {
        QFETCH(QString, account);
        QFETCH(bool, loggedIn);
        QFETCH(QString, isAdmin);
        AppFixture app;
        QCOMPARE(app.login(account), loggedIn);
        if (loggedIn) {
            QCOMPARE(app.prompt().texts(), QStringList());
            QCOMPARE(app.session().user_is_admin, isAdmin);
        } else {
            QCOMPARE(app.prompt().texts(), QStringList{QStringLiteral("已離職，未授權使用!!")});
        }
    }

    // Each row holds a bad input and the one message it must produce. The statements column counts
    // the log entries.
    void refusals_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code"); // "ok": the code shown
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statements");

        const QString admin = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        const QString ok = QStringLiteral("ok");
        // Both rows with quote or comment characters expect the data module's shared unsafe-input
        // text.
        const QString unsafe = TDM::msg_unsafe_input;
        // Zero statements in every row but the last means these checks reject the input before any
        // query is sent.
        QTest::newRow("wrong picture code")
            << admin << AppFixture::password << QStringLiteral("zzzz")
            << QStringLiteral("驗證碼有誤") << 0;
        QTest::newRow("unsafe account")
            << QStringLiteral("x' or 1=1") << AppFixture::password << ok << unsafe << 0;
        QTest::newRow("unsafe password")
            << admin << QStringLiteral("pass--word") << ok << unsafe << 0;
        QTest::newRow("empty account")
            << QString() << AppFixture::password << ok << QStringLiteral("請填寫『帳號』") << 0;
        QTest::newRow("empty password")
            << admin << QString() << ok << QStringLiteral("請填寫『密碼』") << 0;
        // A wrong password and an unknown account share one message, so the text does not reveal
        // which of the two was wrong.
        QTest::newRow("wrong password") << admin << QStringLiteral("Not-The-Password-1") << ok
                                        << QStringLiteral("帳號、密碼錯誤或網路斷線!!") << 0;
        QTest::newRow("unknown account") << QStringLiteral("nosuchuser") << AppFixture::password
                                         << ok << QStringLiteral("帳號、密碼錯誤或網路斷線!!") << 0;
        // Three statements: the version check, the plan year and the staff row are read before the
        // left state refuses the login.
        QTest::newRow("has left") << AppFixture::leftAccount().account << AppFixture::password << ok
                                  << QStringLiteral("已離職，未授權使用!!") << 3;
    }

    // Fills the three fields from the row and clicks the confirm button.
    void refusals() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(int, statements);

        AppFixture app;
        LoginPage& page = *app.window().loginPage;
        const QString shown = page.Captchar->code();
        page.e_account->setText(account);
        page.e_pwd->setText(password);
        // "ok" stands for the code the captcha shows now; any other value is typed as it is.
        page.edVerifyCode->setText(code == QLatin1String("ok") ? shown : code);
        click(page.ColorButton9);

        QCOMPARE(app.prompt().texts(), QStringList{message});
        // On every refusal the login tab stays shown and the context panel stays hidden.
        QCOMPARE(app.dm().statementLog().size(), statements);
        QVERIFY(isTabShown(&page));
        QVERIFY(app.window().contextPanel->isHidden());
        // Only the wrong-code row checks this: the focus goes back to the code field, and the
        // captcha is not renewed.
        if (code != QLatin1String("ok")) {
            QCOMPARE(app.window().focusWidget(), page.edVerifyCode);
            QCOMPARE(page.Captchar->code(), shown); // a failed check keeps the code
        }
    }

    // With the staff row deleted the account has no staff data, and the login is refused with its
    // own message.
    void noStaffRowIsRefused() {
        AppFixture app;
        const QString account = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        app.sql(QStringLiteral("delete from redere_ro..user_data where u_id='") + account +
                QStringLiteral("'"));
        QVERIFY(!app.login(account));
        QCOMPARE(app.prompt().texts(), QStringList{QStringLiteral("人事資料無此帳號，請確認!!")});
    }

    void pictureCodeIgnoresCaseAndOuterBlanks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("upper case") << QStringLiteral("upper") << true;
        QTest::newRow("trailing blank") << QStringLiteral("trailing") << true;
        QTest::newRow("blanks and tab around") << QStringLiteral("around") << true;
        QTest::newRow("one letter short") << QStringLiteral("short") << false;
    }

    void pictureCodeIgnoresCaseAndOuterBlanks() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        AppFixture app;
        LoginPage& page = *app.window().loginPage;
        const QString code = page.Captchar->code();
        // With the code "d3sx" the rows type "D3SX", "d3sx ", "  d3sx\t " and "d3s". The first
        // three must be accepted and the last one refused.
        const QString text = typed == QLatin1String("upper")      ? code.toUpper()
                             : typed == QLatin1String("trailing") ? code + QLatin1Char(' ')
                             : typed == QLatin1String("around")
                                 ? QStringLiteral("  ") + code + QStringLiteral("\t ")
                                 : code.left(3);
        page.e_account->setText(AppFixture::accountWithRole(QStringLiteral("課務組")).account);
        page.e_pwd->setText(AppFixture::password);
        page.edVerifyCode->setText(text);
        click(page.ColorButton9);
        // The context panel appears exactly when the code is accepted, and the code error appears
        // exactly when it is refused.
        QCOMPARE(app.window().contextPanel->isVisible(), accepted);
        QCOMPARE(app.prompt().texts().contains(QStringLiteral("驗證碼有誤")), !accepted);
    }

    // From plan year 105 the list counts down ten years to 96. From 96 only 96 is left, and from
    // 95 the list is empty, so 96 is the lowest year offered.
    void yearList_data() {
        QTest::addColumn<QString>("planYear");
        QTest::addColumn<QStringList>("years");
        QTest::newRow("105") << QStringLiteral("105")
                             << QStringList{"105", "104", "103", "102", "101",
                                            "100", "99",  "98",  "97",  "96"};
        QTest::newRow("96") << QStringLiteral("96") << QStringList{"96"};
        QTest::newRow("95") << QStringLiteral("95") << QStringList();
    }

    void yearList() {
        QFETCH(QString, planYear);
        QFETCH(QStringList, years);
        AppFixture app;
        setConfig(app, QStringLiteral("學程課規規劃學年"), planYear);
        QVERIFY(app.loginAsAdmin());
        QComboBox* box = app.window().contextPanel->e_rule_year;
        QCOMPARE(items(box), years);
        // An empty combo has no current item (-1); otherwise the plan year itself, the first
        // entry, is selected.
        QCOMPARE(box->currentIndex(), years.isEmpty() ? -1 : 0);
        // The western year is the plan year plus 1911, for example 105 + 1911 = 2016.
        QCOMPARE(app.session().plan_year_ad, planYear.toInt() + 1911);
        // Filling the list is no choice of a year: the tree is not built.
        QCOMPARE(app.window().contextPanel->tree->topLevelItemCount(), 0);
    }

    // Logs in, logs out with ColorButton13 and logs in again. The year list must hold 100 down to
    // 96 once each and not twice.
    void loggingInTwiceKeepsEachYearOnce() {
        AppFixture app;
        setConfig(app, QStringLiteral("學程課規規劃學年"), QStringLiteral("100"));
        QVERIFY(app.loginAsAdmin());
        click(app.window().ColorButton13);
        QVERIFY(app.loginAsAdmin());
        QCOMPARE(items(app.window().contextPanel->e_rule_year),
                 (QStringList{"100", "99", "98", "97", "96"}));
    }

    // The configured version is trimmed before the comparison. The row with blanks around the
    // version expects a normal login, and a different value stops the login. The message quotes
    // the configured text as it is, blanks included.
    void versionCheck_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks around") << QStringLiteral(" 1.0.6.11 ") << QString();
        QTest::newRow("newer") << QStringLiteral("1.0.6.12")
                               << QStringLiteral("版本更新為『1.0.6.12』，請重新下載新版本!!");
        QTest::newRow("newer, shown untrimmed")
            << QStringLiteral("1.0.7.0 ")
            << QStringLiteral("版本更新為『1.0.7.0 』，請重新下載新版本!!");
    }

    void versionCheck() {
        QFETCH(QString, configured);
        QFETCH(QString, message);
        AppFixture app;
        setConfig(app, QStringLiteral("一般學程課規程式版本"), configured);
        // The login succeeds exactly when no version message is expected.
        QCOMPARE(app.loginAsAdmin(), message.isEmpty());
        QCOMPARE(app.prompt().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(app.dm().statementLog().size(), 1); // nothing after the version check
            // A version refusal leaves the database connection open rather than closing it.
            QVERIFY(app.dm().isConnected());
        }
    }

    // The role rows are walked in the order the procedure returns them and
    // the last one decides.
    void rolesLastRowDecides_data() {
        QTest::addColumn<QList<int>>("roles"); // prog_role idents, in member order
        QTest::addColumn<QString>("isAdmin");
        QTest::addColumn<QString>("roleName");
        // With roles 2 then 1 the row for role 1 comes last, giving "true" and 課務組. With 1 then 2
        // role 2 comes last, giving "false" and 課務系統使用人員.
        QTest::newRow("assistant then office")
            << QList<int>{2, 1} << QStringLiteral("true") << QStringLiteral("課務組");
        QTest::newRow("office then assistant")
            << QList<int>{1, 2} << QStringLiteral("false") << QStringLiteral("課務系統使用人員");
        QTest::newRow("programmer")
            << QList<int>{3} << QStringLiteral("true") << QStringLiteral("程式設計員");
        // A last role outside the three known ones clears both the flag and the role name, even
        // though role 1 came first.
        QTest::newRow("office then another role") << QList<int>{1, 4} << QString() << QString();
    }

    void rolesLastRowDecides() {
        QFETCH(QList<int>, roles);
        QFETCH(QString, isAdmin);
        QFETCH(QString, roleName);
        AppFixture app;
        // Starts from an account that has a role, then replaces its membership rows with the row's
        // list.
        const auto person = AppFixture::accountWithRole(QStringLiteral("課務系統使用人員"));
        const QString ident =
            app.scalar(QStringLiteral("select ident from redere_ro..user_data where u_id='") +
                       person.account + QStringLiteral("'"));
        app.sql(QStringLiteral("delete from redere_ro..prog_role_member where user_ident=") +
                ident);
        // Member idents start at 901 and rise by one for each inserted row, so the insert order
        // follows the list.
        int member = 900;
        for (const int role : roles)
            app.sql(QStringLiteral("insert into redere_ro..prog_role_member (ident, role_ident, "
                                   "user_ident) values (%1, %2, %3)")
                        .arg(++member)
                        .arg(role)
                        .arg(ident));
        QVERIFY(app.login(person.account));
        QCOMPARE(app.session().user_is_admin, isAdmin);
        QCOMPARE(app.session().user_role_name, roleName);
    }

    // The role of whoever logged in before in the same run is not passed on.
    void noRoleRowGivesNoRole() {
        AppFixture app;
        const auto person = AppFixture::accountWithRole(QStringLiteral("課務系統使用人員"));
        app.sql(QStringLiteral("delete from redere_ro..prog_role_member where user_ident=(select "
                               "ident from redere_ro..user_data where u_id='") +
                person.account + QStringLiteral("')"));
        // The admin logs in and out first, so a role carried over in the session would show up in
        // the checks below.
        QVERIFY(app.loginAsAdmin());
        click(app.window().ColorButton13);
        QVERIFY(app.login(person.account));
        QCOMPARE(app.session().user_cname, person.name);
        QCOMPARE(app.session().user_is_admin, QString());
        QCOMPARE(app.session().user_role_name, QString());
        // Without an assistant's role no unit is offered.
        click(app.window().contextPanel->btn_supper);
        // Both the message and the empty tree show that the button offers nothing to a user
        // without a role.
        QCOMPARE(app.prompt().texts(), QStringList{QStringLiteral("無助理權限資料!!請洽課務組!!")});
        QCOMPARE(app.window().contextPanel->tree->topLevelItemCount(), 0);
    }

    // After a logout or a refused login neither the password nor the picture
    // code is left: the next person typing only the picture code does not
    // come in as the one before.
    void noSecretIsLeftForTheNextPerson_data() {
        QTest::addColumn<QString>("password"); // empty: log in, then log out
        QTest::addColumn<bool>("rightCode");
        const QString admin = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        QTest::newRow("logout") << QString() << true;
        QTest::newRow("wrong password") << QStringLiteral("Not-The-Password-1") << true;
        QTest::newRow("wrong picture code") << AppFixture::password << false;
        QTest::newRow("has left") << AppFixture::password << true;
    }
    // Each row ends the same way: it shows both secret fields empty, then tries the confirm button
    // with only the code filled in.
    void noSecretIsLeftForTheNextPerson() {
        QFETCH(QString, password);
        QFETCH(bool, rightCode);
        AppFixture app;
        LoginPage& page = *app.window().loginPage;
        if (password.isEmpty()) {
            QVERIFY(app.loginAsAdmin());
            click(app.window().ColorButton13);
        } else {
            // Only the "has left" row types the account of a person who has left; the other rows
            // use the admin account.
            page.e_account->setText(
                QTest::currentDataTag() == QByteArray("has left")
                    ? AppFixture::leftAccount().account
                    : AppFixture::accountWithRole(QStringLiteral("課務組")).account);
            page.e_pwd->setText(password);
            page.edVerifyCode->setText(rightCode ? page.Captchar->code() : QStringLiteral("zzzz"));
            click(page.ColorButton9);
        }
        // Both the password and the typed code must be cleared, whether the login ended with a
        // logout or with any kind of refusal.
        QVERIFY(page.e_pwd->text().isEmpty());
        QVERIFY(page.edVerifyCode->text().isEmpty());

        // Clearing the prompt isolates the next click. Its empty-password refusal proves that no
        // password stayed behind the masked field.
        app.prompt().clear();
        page.edVerifyCode->setText(page.Captchar->code());
        click(page.ColorButton9);
        QCOMPARE(app.prompt().texts(), QStringList{QStringLiteral("請填寫『密碼』")});
    }

    // A database file that cannot be opened is named with SQLite's reason,
    // not taken for a refused login; nothing in the folder is made or changed.
    void databaseThatCannotBeOpened_data() {
        // Each row names one database file, how to damage it and the reason SQLite must give for
        // it.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged data file") << "tavo_dbase.db"
                                           << "garbage"
                                           << "file is not a database";
        QTest::newRow("damaged login accounts") << "logins.db"
                                                << "garbage"
                                                << "file is not a database";
        QTest::newRow("missing main file") << "main.db"
                                           << "missing"
                                           << "unable to open database file";
        QTest::newRow("wrong version") << "academic.db"
                                       << "version"
                                       << "schema version 7, not 1";
    }
    void databaseThatCannotBeOpened() {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        AppFixture app;
        const QDir folder(app.databaseDir());
        const QString path = folder.filePath(file);
        // "garbage" overwrites the file with 4096 bytes of 'x', "missing" deletes it, and any
        // other value sets user_version to 7 so the schema version check fails.
        if (damage == QLatin1String("garbage")) {
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(QByteArray(4096, 'x'));
        } else if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(path));
        } else {
            embedded::exec(embedded::openSqliteFile(path, false).get(), "PRAGMA user_version = 7");
        }
        // Lists each file, hidden and system files included, as name|size|modified time, sorted by
        // name, so any file made, grown or touched changes the list.
        const auto listing = [&folder] {
            QStringList files;
            for (const QFileInfo& info :
                 folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
                files << info.fileName() + QLatin1Char('|') + QString::number(info.size()) +
                             QLatin1Char('|') +
                             QString::number(info.lastModified().toMSecsSinceEpoch());
            return files;
        };
        // The snapshot is taken after the damage and before the login, so only the login's own
        // effects are compared.
        const QStringList before = listing();

        QVERIFY(!app.loginAsAdmin());
        // The error names the full path and puts SQLite's reason in the full-width brackets.
        QCOMPARE(app.prompt().errors(),
                 QStringList{QStringLiteral("資料庫無法開啟：") + path + QStringLiteral("（") +
                             reason + QStringLiteral("）")});
        // The failure must not also show the message for a wrong password or a broken network.
        QVERIFY(!app.prompt().texts().contains(QStringLiteral("帳號、密碼錯誤或網路斷線!!")));
        QCOMPARE(listing(), before);
    }

    // The cancel button hides the main window.
    void cancelClosesTheWindow() {
        AppFixture app;
        QVERIFY(app.window().isVisible());
        click(app.window().loginPage->ColorButton10);
        QVERIFY(!app.window().isVisible());
    }
};

KEGUI_TEST_MAIN(LoginTest)
#include "tst_login.moc"
