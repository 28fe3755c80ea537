/*
 * Gives each test a whole client on its own copy of a demo database. The demo database is built
 * once, inside a function-local static, and each fixture copies its files into a temporary folder.
 * The fixture then makes a backend from site settings, hands it to the data module and shows the
 * main window. In server mode it starts a server on the copy, points the user settings at it and
 * switches the backend to remote. A second connection, opened on the first sql or sqlite call,
 * lets tests arrange and read data beside the client's own.
 */
#include "fixture.h"

#include "data/backendfactory.h"
#include "data/sitesettings.h"
#include "data/tsql/bridge.h"
#include "login/captcha.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
#include "login/tnodedata.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>

namespace kegui::test {

namespace {

// The demo database made once for the whole test binary.
struct Template {
    // Removed with its files when the static Template is destroyed at program exit.
    QTemporaryDir dir;
    QList<embedded::DemoAccount> accounts;

    Template() {
        embedded::CreateOptions options;
        options.content = embedded::Content::Demo;
        options.password = AppFixture::password;
        // Every created account shares AppFixture::password, which login() uses as its default.
        accounts = embedded::createDatabase(dir.path() + QStringLiteral("/db"), options);
    }
};

Template& demoTemplate() {
    // Built on the first call and reused by every later fixture; C++ makes this first construction
    // thread-safe.
    static Template made;
    return made;
}

// Copies only the top-level files of `from`; subfolders are not copied.
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), QDir(to).filePath(name));
}

} // namespace

// The test's own connection to the same files, through the same bridge.
class DirectConnection {
public:
    // The handle is declared before the bridge, so it exists when the bridge takes its raw
    // pointer, and it outlives the bridge on destruction.
    explicit DirectConnection(const QString& dir)
        : handle(embedded::openDataConnection(dir))
        , bridge(handle.get()) {}
    embedded::SqliteHandle handle;
    tsql::Bridge bridge;
};

// m_dir is declared before m_path, so its path is ready here. With a folder given, nothing is
// copied and this client shares that fixture's files.
AppFixture::AppFixture(const QString& databaseDir)
    : m_path(databaseDir.isEmpty() ? m_dir.path() : databaseDir) {
    if (databaseDir.isEmpty())
        copyFolder(demoTemplate().dir.path() + QStringLiteral("/db"), m_path);
    SiteSettings settings;
    settings.backend = QStringLiteral("embedded");
    settings.databaseDir = m_path;
    m_dm = std::make_unique<TDM>(createBackend(settings));
    showWindow();
}

// The server must be running and useServer must have written its address before the backend is
// created and the login reads the settings.
AppFixture::AppFixture(Via via, const BackendWrap& wrap, const QStringList& serverArguments)
    : m_path(m_dir.path()) {
    copyFolder(demoTemplate().dir.path() + QStringLiteral("/db"), m_path);
    SiteSettings settings;
    settings.backend = QStringLiteral("embedded");
    settings.databaseDir = m_path;
    if (via == Via::Server) {
        m_server = std::make_unique<ServerProcess>(m_path, serverArguments);
        useServer(*m_server);
        settings.backend = QStringLiteral("remote");
        settings.serverCa = m_server->caFile();
    }
    std::unique_ptr<Backend> backend = createBackend(settings);
    // An empty std::function tests false, so without a wrap the backend goes to the data module as
    // it is.
    m_dm = std::make_unique<TDM>(wrap ? wrap(std::move(backend)) : std::move(backend));
    showWindow();
}

void AppFixture::showWindow() {
    // The window takes the data module, so both constructors call this only after m_dm is set.
    m_window = std::make_unique<Tf_rule_bs>(*m_dm);
    m_window->resize(1280, 800);
    m_window->show();
}

// Defined here, where DirectConnection is complete, as unique_ptr needs. Members go in reverse
// order: connection, window, data module, prompt, server, then the temporary folder.
AppFixture::~AppFixture() = default;

void AppFixture::useServer(const ServerProcess& server) {
    // The test's own settings file, never the user's.
    static QTemporaryDir settingsHome;
    // Every call redirects user-scope native settings into the same static folder and overwrites
    // the three values.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
    QSettings file(QStringLiteral("Kegui"), QStringLiteral("kegui"));
    file.setValue(QStringLiteral("server_address"), QStringLiteral("127.0.0.1"));
    file.setValue(QStringLiteral("server_port"), server.port());
    file.setValue(QStringLiteral("server_ca"), server.caFile());
}

const QList<embedded::DemoAccount>& AppFixture::accounts() {
    return demoTemplate().accounts;
}

// The first account with the role that has not left. With none, it records a failure and returns
// an empty account, and the caller keeps running.
embedded::DemoAccount AppFixture::accountWithRole(const QString& role) {
    for (const embedded::DemoAccount& account : accounts())
        if (account.role == role && !account.hasLeft)
            return account;
    QTest::qFail(qPrintable(QStringLiteral("no demo account with role ") + role), __FILE__,
                 __LINE__);
    return {};
}

embedded::DemoAccount AppFixture::leftAccount() {
    for (const embedded::DemoAccount& account : accounts())
        if (account.hasLeft)
            return account;
    QTest::qFail("no demo account that has left", __FILE__, __LINE__);
    return {};
}

// sql and sqlite share one connection, opened on the first call of either.
ResultSet AppFixture::sql(const QString& tsql) {
    if (!m_direct)
        m_direct = std::make_unique<DirectConnection>(m_path);
    return m_direct->bridge.run(tsql);
}

void AppFixture::sqlite(const QString& sql) {
    if (!m_direct)
        m_direct = std::make_unique<DirectConnection>(m_path);
    embedded::exec(m_direct->handle.get(), sql.toUtf8().constData());
}

// An empty result, or a first row with no column, gives an empty string; a row [[3]] gives "3".
QString AppFixture::scalar(const QString& tsql) {
    const ResultSet rows = sql(tsql);
    if (rows.rows.isEmpty() || rows.rows.first().isEmpty())
        return {};
    return rows.rows.first().first().toString();
}

// Types the code the captcha widget holds, so the check always passes; success is judged only by
// the context panel becoming visible.
bool AppFixture::login(const QString& account, const QString& pwd) {
    LoginPage& page = *m_window->loginPage;
    page.e_account->setText(account);
    page.e_pwd->setText(pwd);
    page.edVerifyCode->setText(page.Captchar->code());
    click(page.ColorButton9);
    return m_window->contextPanel->isVisible();
}

bool AppFixture::loginAsAdmin() {
    return login(accountWithRole(QStringLiteral("課務組")).account);
}

QTreeWidgetItem* AppFixture::chooseUnit(const QString& unitName, const QString& ruleYear) {
    ContextPanel& panel = *m_window->contextPanel;
    if (!ruleYear.isEmpty()) {
        // A year not in the list returns nullptr before the tree is touched.
        const int index = panel.e_rule_year->findText(ruleYear);
        if (index < 0)
            return nullptr;
        panel.e_rule_year->setCurrentIndex(index);
        act([this] { m_window->e_rule_yearChange(); });
    }
    click(panel.btn_supper);
    // Walks every item of the tree in depth-first order and takes the first that matches the
    // caption or its node's depyr_code.
    QTreeWidgetItemIterator it(panel.tree);
    for (; *it; ++it) {
        const Tnodedata* node = panel.nodeData(*it);
        if ((*it)->text(0) == unitName || (node && node->depyr_code == unitName)) {
            QTreeWidgetItem* item = *it;
            panel.tree->setCurrentItem(item);
            // Emits the click signal inside the error boundary, so a handler's error is caught
            // there.
            act([&panel, item] { emit panel.tree->itemClicked(item, 0); });
            return item;
        }
    }
    return nullptr;
}

} // namespace kegui::test
