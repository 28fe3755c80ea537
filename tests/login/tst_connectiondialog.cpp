// The connection settings of the login page: the connection tried at once for
// each kind of data source (a real database folder, the SQLite ODBC driver, a
// kegui-server on 127.0.0.1 with a throw-away certificate), folders and files
// chosen through the Prompt, the settings file written without a password, the
// next login on the new connection, and the command line's options winning.
#include "data/embeddedbackend.h"
#include "data/remotebackend.h"
#include "data/sitesettings.h"
#include "login/connectiondialog.h"
#include "login/loginpage.h"
#include "support/fixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <array>

using namespace kegui;
using namespace kegui::test;

namespace {

QSettings settingsFile() {
    return QSettings(QStringLiteral("Kegui"), QStringLiteral("kegui"));
}

// The keys the dialog writes; no password or key among them.
const QStringList connectionKeys = {
    QStringLiteral("backend"),         QStringLiteral("database_dir"),
    QStringLiteral("odbc_connection"), QStringLiteral("server_address"),
    QStringLiteral("server_ca"),       QStringLiteral("server_port")};

// The password `account` got in a new demo database, from the accounts text.
QString demoPassword(const QString& accountsText, const QString& account) {
    const QRegularExpression line(QStringLiteral("^\\s+%1\\t(\\S+)\\t").arg(account),
                                  QRegularExpression::MultilineOption);
    return line.match(accountsText).captured(1);
}

} // namespace

class ConnectionDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;                  // where the settings file lives during the test
    QTemporaryDir m_files;                   // folders and files the cases point at
    std::unique_ptr<ServerProcess> m_server; // over the running case's database

    ConnectionDialog* openDialog(AppFixture& app) {
        click(app.window().loginPage->btn_connection);
        auto* dialog = app.window().findChild<ConnectionDialog*>();
        if (!dialog)
            QTest::qFail("no connection dialog", __FILE__, __LINE__);
        return dialog;
    }

    // A kegui-server over the fixture's database, for the case running.
    void startServer(AppFixture& app) {
        m_server = std::make_unique<ServerProcess>(app.databaseDir());
        QVERIFY2(m_server->isListening(), qPrintable(m_server->log()));
    }

    // Placeholders of the case tables: @demo (the fixture's database), @files,
    // @port (the server's), @certificate (the CA file that trusts it).
    QString expand(QString text, AppFixture& app) const {
        text.replace(QStringLiteral("@demo"), app.databaseDir());
        text.replace(QStringLiteral("@files"), m_files.path());
        if (m_server)
            text.replace(QStringLiteral("@port"), QString::number(m_server->port()));
        text.replace(QStringLiteral("@certificate"), sharedCertificate().cert());
        return text;
    }

    void fill(ConnectionDialog& dialog, const QString& kind, const QString& where,
              const QString& authority, AppFixture& app) {
        if (kind == QLatin1String("embedded")) {
            dialog.rad_embedded->setChecked(true);
            dialog.e_database_dir->setText(expand(where, app));
        } else if (kind == QLatin1String("server")) {
            dialog.rad_server->setChecked(true);
            const QStringList hostPort = expand(where, app).split(QLatin1Char(':'));
            dialog.e_server_address->setText(hostPort.value(0));
            dialog.e_server_port->setValue(hostPort.value(1).toInt());
            dialog.e_server_ca->setText(expand(authority, app));
        } else {
            dialog.rad_odbc->setChecked(true);
            dialog.e_odbc_connection->setText(expand(where, app));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(m_config.isValid() && m_files.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());

        // Not a database: a data file that SQLite cannot read.
        QDir().mkpath(m_files.filePath(QStringLiteral("broken")));
        QFile broken(m_files.filePath(QStringLiteral("broken/tavo_dbase.db")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("this is no database");
        QFile plain(m_files.filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }

    void init() {
        m_server.reset();
        QSettings file = settingsFile();
        file.clear();
        file.sync();
        SiteSettings::setCommandLine({});
    }

    void loginPageOpensTheDialogWithTheFilesSettings() {
        QSettings file = settingsFile();
        file.setValue(QStringLiteral("backend"), QStringLiteral("odbc"));
        file.setValue(QStringLiteral("odbc_connection"), QStringLiteral("DSN=kegui"));
        file.setValue(QStringLiteral("server_port"), 8443);
        file.sync();

        AppFixture app;
        QCOMPARE(app.window().loginPage->btn_connection->text(), QStringLiteral("連線設定"));
        QVERIFY(!app.window().windowIcon().isNull());
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.kegui.Kegui"));

        ConnectionDialog* dialog = openDialog(app);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->rad_odbc->isChecked());
        QCOMPARE(dialog->e_odbc_connection->text(), QStringLiteral("DSN=kegui"));
        QCOMPARE(dialog->e_server_port->value(), 8443);
        QVERIFY(dialog->e_odbc_connection->isEnabled());
        QVERIFY(!dialog->e_database_dir->isEnabled());
        QVERIFY(!dialog->lab_command_line->isVisibleTo(dialog));
    }

    void testsTheConnectionAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("authority");
        QTest::addColumn<QString>("outcome");

        // name, kind, where, CA file, what the dialog says (its beginning)
        const QList<std::array<const char*, 5>> cases = {
            {"database folder", "embedded", "@demo", "", "連線成功：資料庫可以使用。"},
            {"empty folder", "embedded", "@files/new", "",
             "此資料夾還沒有資料庫：按確定後建立示範資料庫，並顯示示範帳號。"},
            {"folder below a file", "embedded", "@files/plain.txt/db", "",
             "無法在此建立資料庫：@files/plain.txt/db"},
            {"unreadable database", "embedded", "@files/broken", "", "無法開啟資料庫："},
            {"odbc driver connects", "odbc", "Driver={SQLite3};Database=@files/odbc.db", "",
             "連線成功。"},
            {"odbc driver missing", "odbc", "Driver={No Such Driver}", "", "無法連線："},
            {"odbc with a password", "odbc", "Driver={SQLite3};Database=@files/odbc.db; pwd=secret",
             "", "連線字串不可含密碼：登入時以使用者的帳號與密碼連線。"},
            {"server trusted by its CA file", "server", "127.0.0.1:@port", "@certificate",
             "連線成功：伺服器的憑證已驗證。"},
            {"server not trusted", "server", "127.0.0.1:@port", "",
             "伺服器 127.0.0.1:@port 的憑證不被信任："},
            {"no server", "server", "127.0.0.1:1", "", "無法連線到 127.0.0.1:1："},
            {"server without address", "server", ":443", "", "請填寫伺服器的位址。"},
            {"unreadable CA file", "server", "127.0.0.1:@port", "@files/plain.txt",
             "無法讀取 CA 憑證檔：@files/plain.txt"},
        };
        for (const auto& [name, kind, where, authority, outcome] : cases)
            QTest::newRow(name) << QString::fromUtf8(kind) << QString::fromUtf8(where)
                                << QString::fromUtf8(authority) << QString::fromUtf8(outcome);
    }

    void testsTheConnectionAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, where);
        QFETCH(QString, authority);
        QFETCH(QString, outcome);
        AppFixture app;
        if (where.contains(QLatin1String("@port")))
            startServer(app);
        ConnectionDialog* dialog = openDialog(app);
        fill(*dialog, kind, where, authority, app);
        click(dialog->btn_test);
        const QString shown = dialog->lab_test->text();
        QVERIFY2(shown.startsWith(expand(outcome, app)), qPrintable(shown));
        // A test leaves everything as it was: no file written, no folder made.
        QVERIFY(settingsFile().allKeys().isEmpty());
        QVERIFY(!QFileInfo::exists(m_files.filePath(QStringLiteral("new"))));
        QVERIFY(app.prompt().shown().isEmpty());
    }

    void choosesFolderAndCaFileThroughThePrompt() {
        AppFixture app;
        ConnectionDialog* dialog = openDialog(app);
        const QString before = dialog->e_database_dir->text();
        click(dialog->btn_database_dir); // cancelled
        QCOMPARE(dialog->e_database_dir->text(), before);
        app.prompt().answerFileName(m_files.filePath(QStringLiteral("chosen")));
        click(dialog->btn_database_dir);
        QCOMPARE(dialog->e_database_dir->text(), m_files.filePath(QStringLiteral("chosen")));

        dialog->rad_server->setChecked(true);
        app.prompt().answerFileName(sharedCertificate().cert());
        click(dialog->btn_server_ca);
        QCOMPARE(dialog->e_server_ca->text(), sharedCertificate().cert());
        const QList<ScriptedPrompt::Kind> kinds = {ScriptedPrompt::Kind::Directory,
                                                   ScriptedPrompt::Kind::Directory,
                                                   ScriptedPrompt::Kind::OpenFile};
        QCOMPARE(app.prompt().shown().size(), kinds.size());
        for (int i = 0; i < kinds.size(); ++i)
            QCOMPARE(app.prompt().shown().at(i).kind, kinds.at(i));
    }

    // A new folder: the demo database is made there, its accounts shown once,
    // the file names the folder, and the next login runs on it.
    void savesAndLogsInOnTheNewConnection() {
        AppFixture app;
        ConnectionDialog* dialog = openDialog(app);
        const QString folder = m_files.filePath(QStringLiteral("office"));
        fill(*dialog, QStringLiteral("embedded"), folder, {}, app);
        click(dialog->btn_sure);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(app.prompt().shown().size(), 1);
        QCOMPARE(app.prompt().shown().first().kind, ScriptedPrompt::Kind::Info);
        const QString accounts = app.prompt().last();
        QVERIFY(accounts.contains(folder));

        QSettings file = settingsFile();
        QStringList keys = file.allKeys();
        keys.sort();
        QCOMPARE(keys, connectionKeys);
        QCOMPARE(file.value(QStringLiteral("backend")).toString(), QStringLiteral("embedded"));
        QCOMPARE(file.value(QStringLiteral("database_dir")).toString(), folder);
        auto* backend = qobject_cast<EmbeddedBackend*>(&app.dm().backend());
        QVERIFY(backend);
        QCOMPARE(backend->databaseDir(), folder);

        // The fixture's password is not one of the new database's.
        QVERIFY(!app.login(QStringLiteral("meiling")));
        QVERIFY(app.login(QStringLiteral("meiling"),
                          demoPassword(accounts, QStringLiteral("meiling"))));
    }

    // A server that wants a newer client says so before anyone logs in.
    void serverRefusingTheClientIsTold() {
        AppFixture app;
        app.sql(QStringLiteral("UPDATE TAVO_DBASE..SUBJSELE_CONFIG SET ITEM_VALUE = '9.9.9.9' "
                               "WHERE ITEM_NAME = '一般學程課規程式版本'"));
        startServer(app);
        ConnectionDialog* dialog = openDialog(app);
        fill(*dialog, QStringLiteral("server"), QStringLiteral("127.0.0.1:@port"),
             QStringLiteral("@certificate"), app);
        click(dialog->btn_test);
        QCOMPARE(dialog->lab_test->text(),
                 expand(QStringLiteral("伺服器 127.0.0.1:@port 拒絕連線：版本更新為『9.9.9.9』，"
                                       "請重新下載新版本!!"),
                        app));
    }

    // The server chosen: the file names it, and the next login goes through it.
    void savesAndLogsInThroughTheServer() {
        AppFixture app;
        startServer(app);
        ConnectionDialog* dialog = openDialog(app);
        fill(*dialog, QStringLiteral("server"), QStringLiteral("127.0.0.1:@port"),
             QStringLiteral("@certificate"), app);
        click(dialog->btn_sure);
        QVERIFY(!dialog->isVisible());
        QVERIFY(app.prompt().shown().isEmpty());

        QSettings file = settingsFile();
        QCOMPARE(file.value(QStringLiteral("backend")).toString(), QStringLiteral("remote"));
        QCOMPARE(file.value(QStringLiteral("server_port")).toInt(), int(m_server->port()));
        QCOMPARE(file.value(QStringLiteral("server_ca")).toString(), sharedCertificate().cert());
        QVERIFY(qobject_cast<RemoteBackend*>(&app.dm().backend()));
        QVERIFY(app.loginAsAdmin());
        QVERIFY(m_server->log().contains(QStringLiteral("login")));
    }

    // A password in the ODBC connection string would be stored in the clear:
    // refused, nothing written. The file's other keys are left alone.
    void neverStoresAPassword() {
        QSettings before = settingsFile();
        before.setValue(QStringLiteral("mail_domain"), QStringLiteral("@office.example"));
        before.sync();
        AppFixture app;
        ConnectionDialog* dialog = openDialog(app);
        fill(*dialog, QStringLiteral("odbc"), QStringLiteral("DSN=kegui;UID=sa;Password=secret"),
             {}, app);
        click(dialog->btn_sure);
        QCOMPARE(
            app.prompt().texts(),
            QStringList{QStringLiteral("連線字串不可含密碼：登入時以使用者的帳號與密碼連線。")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(settingsFile().allKeys(), QStringList{QStringLiteral("mail_domain")});
    }

    void failedTestAsksBeforeSaving_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void failedTestAsksBeforeSaving() {
        QFETCH(bool, save);
        AppFixture app;
        ConnectionDialog* dialog = openDialog(app);
        fill(*dialog, QStringLiteral("odbc"), QStringLiteral("Driver={No Such Driver}"), {}, app);
        app.prompt().answer(save);
        click(dialog->btn_sure);
        QCOMPARE(app.prompt().shown().size(), 1);
        QVERIFY(app.prompt().last().startsWith(QStringLiteral("連線測試失敗：無法連線：")));
        QVERIFY(app.prompt().last().endsWith(QStringLiteral("\n\r仍要儲存這些設定嗎？")));
        QCOMPARE(dialog->isVisible(), !save);
        QCOMPARE(settingsFile().value(QStringLiteral("odbc_connection")).toString(),
                 save ? QStringLiteral("Driver={No Such Driver}") : QString());
        QCOMPARE(app.dm().backend().metaObject()->className(),
                 save ? "kegui::OdbcBackend" : "kegui::EmbeddedBackend");
    }

    // Settings this run cannot use (here an unknown backend given on the
    // command line) are shown as an error and never reach the file.
    void unusableSettingsAreNotWritten() {
        AppFixture app;
        SiteSettings::setCommandLine(
            {{QStringLiteral("backend"), QStringLiteral("carrier-pigeon")}});
        ConnectionDialog* dialog = openDialog(app);
        fill(*dialog, QStringLiteral("embedded"), app.databaseDir(), {}, app);
        click(dialog->btn_sure);
        QCOMPARE(app.prompt().errors().size(), 1);
        QVERIFY(app.prompt().errors().first().contains(QStringLiteral("carrier-pigeon")));
        QVERIFY(dialog->isVisible());
        QVERIFY(settingsFile().allKeys().isEmpty());
        QVERIFY(app.loginAsAdmin()); // the connection in place is kept
    }

    // kegui --database DIR: the file gets the folder chosen, the run keeps DIR.
    void commandLineStillWins() {
        AppFixture app;
        SiteSettings::setCommandLine({{QStringLiteral("database_dir"), app.databaseDir()}});
        ConnectionDialog* dialog = openDialog(app);
        QVERIFY(dialog->lab_command_line->isVisibleTo(dialog));
        QVERIFY(dialog->lab_command_line->text().contains(QStringLiteral("database_dir")));
        QCOMPARE(dialog->e_database_dir->text(), SiteSettings::defaultDatabaseDir());

        const QString folder = m_files.filePath(QStringLiteral("elsewhere"));
        fill(*dialog, QStringLiteral("embedded"), folder, {}, app);
        click(dialog->btn_sure);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(settingsFile().value(QStringLiteral("database_dir")).toString(), folder);
        QCOMPARE(SiteSettings::load().databaseDir, app.databaseDir());
        QCOMPARE(qobject_cast<EmbeddedBackend*>(&app.dm().backend())->databaseDir(),
                 app.databaseDir());
        QVERIFY(!QFileInfo::exists(folder)); // no demo made where the run does not go
        QVERIFY(app.loginAsAdmin());
    }
};

KEGUI_TEST_MAIN(ConnectionDialogTest)
#include "tst_connectiondialog.moc"
