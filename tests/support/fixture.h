#pragma once

#include "app/mainwindow.h"
#include "data/dm.h"
#include "data/embeddeddb.h"
#include "harness.h"
#include "serverprocess.h"

#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <memory>

namespace kegui::test {

// A whole client on a private copy of the demo database: the data module, the
// main window and a scripted Prompt. The demo database is made once per test
// binary and copied for every fixture, so each test starts from the same data.
// Through a server, the client reaches the copy over a kegui-server of its
// own, as an office's desktops do.
class AppFixture {
public:
    // The password of every demo account in the fixture's database.
    static inline const QString password = QStringLiteral("Fixture-Pass-42");

    // With `databaseDir`, a second client of that fixture's database (the
    // Prompt seam is one for the process: the newest fixture's prompt
    // records what every client shows).
    explicit AppFixture(const QString& databaseDir = QString());

    enum class Via { Embedded, Server };
    // The backend the client is given; a test may wrap it to watch it.
    using BackendWrap = std::function<std::unique_ptr<Backend>(std::unique_ptr<Backend>)>;
    explicit AppFixture(Via via, const BackendWrap& wrap = {},
                        const QStringList& serverArguments = {});
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    // The demo accounts: the first one with the role, or the one that left.
    static embedded::DemoAccount accountWithRole(const QString& role);
    static embedded::DemoAccount leftAccount();
    static const QList<embedded::DemoAccount>& accounts();

    QString databaseDir() const { return m_path; }
    // The fixture's kegui-server (Via::Server), else nullptr.
    ServerProcess* server() { return m_server.get(); }
    // Points the client's site settings at `server` (the login reads them).
    static void useServer(const ServerProcess& server);
    TDM& dm() { return *m_dm; }
    Tf_rule_bs& window() { return *m_window; }
    Session& session() { return m_window->session(); }
    ScriptedPrompt& prompt() { return m_prompt; }

    // Runs T-SQL directly on the fixture's database (beside the client's own
    // connection), for arranging data and checking what a handler stored.
    ResultSet sql(const QString& tsql);
    // First column of the first row as text ("" when there is no row).
    QString scalar(const QString& tsql);
    // Runs SQLite's own SQL on the same connection, for the failures T-SQL
    // cannot arrange: a trigger that raises, a dropped column.
    void sqlite(const QString& sql);

    // Logs in through the login page with the account and the picture code
    // shown; true when the tree panel came up.
    bool login(const QString& account, const QString& pwd = password);
    // Logs in as the first 課務組 account (an administrator).
    bool loginAsAdmin();

    // Chooses the rule year (when not empty), lists the tree and clicks the
    // unit node whose caption is `unitName` (or whose depyr_code is that text),
    // as the user would. Returns the node, or nullptr when none matched.
    QTreeWidgetItem* chooseUnit(const QString& unitName, const QString& ruleYear = QString());

    // The first descendant of the main window of type T with the objectName.
    template <typename T> T* find(const QString& objectName) {
        T* found = m_window->findChild<T*>(objectName);
        if (!found)
            QTest::qFail(qPrintable(QStringLiteral("no control ") + objectName), __FILE__,
                         __LINE__);
        return found;
    }

private:
    void showWindow();

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<ServerProcess> m_server;
    ScriptedPrompt m_prompt;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<Tf_rule_bs> m_window;
    std::unique_ptr<class DirectConnection> m_direct;
};

} // namespace kegui::test
