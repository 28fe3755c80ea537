// A click on a unit of the planning-context tree, through the real window and
// handlers (offscreen), on benchmark-scale data, against the same statements
// the click sends run straight through the bridge on SQLite, and through the
// data module without any window. The click's overhead over its statements is
// the ratio of the first timing to the second.
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "data/backendfactory.h"
#include "data/dm.h"
#include "data/embeddeddb.h"
#include "data/tsql/bridge.h"
#include "login/captcha.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
#include "login/tnodedata.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kegui;

namespace {

// Messages would stop the run; the bench keeps them to report them.
class QuietPrompt final : public Prompt {
public:
    // Every kind of message only lands in `shown`; no box is ever opened. The constructor reads
    // `shown` to explain a refused login or a click that raised a message.
    void message(const QString& text) override { shown << text; }
    void info(const QString& text) override { shown << text; }
    void warning(const QString& text) override { shown << text; }
    // Any confirmation asked for during the run is declined, and its text is still kept.
    bool question(const QString& text) override {
        shown << text;
        return false;
    }
    void error(const QString& text) override { shown << text; }
    QStringList shown;
};

// Holds a scale database, a logged-in window with the busiest unit found, and a second direct
// connection. `failure` stays empty only when every step succeeded; MadeOnFirstUse::ready skips
// the benchmarks with its text otherwise.
struct Client {
    // Members are destroyed in reverse order: the bridge before the connection it was given, the
    // window before the data module it refers to, and the folder last.
    QTemporaryDir dir;
    QString path;
    QuietPrompt prompt;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Tf_rule_bs> window;
    embedded::SqliteHandle direct;
    std::unique_ptr<tsql::Bridge> bridge;
    QTreeWidgetItem* unit = nullptr;
    QString unitCode;
    QStringList clickStatements;
    QString failure;

    Client() {
        // Installed before the database is made, so messages from creation and login are kept too;
        // the destructor uninstalls it.
        Prompt::install(&prompt);
        path = dir.filePath(QStringLiteral("db"));
        embedded::CreateOptions options;
        options.content = embedded::Content::Scale;
        options.scale = 1;
        // Kept in `options` so the login below types the very password the database was made with.
        options.password = embedded::generatePassword();
        const QList<embedded::DemoAccount> accounts = embedded::createDatabase(path, options);
        // A connection apart from the data module's, used only through the bridge: for the two
        // lookups here and for the bridge benchmark.
        direct = embedded::openDataConnection(path);
        bridge = std::make_unique<tsql::Bridge>(direct.get());

        // The classes of the plan year, those with the most program subjects
        // first: the heaviest click.
        const ResultSet busiest = bridge->run(QStringLiteral(
            "select depyr_code, count(*) as n from tavo_dbase..rule_program_relation where "
            "rule_year=(select max(rule_year) from tavo_dbase..rule_program_relation) group by "
            "depyr_code order by n desc"));
        // rows.value(0).value(0) gives a default value, not a crash, when the query returns no
        // row.
        const QString year =
            bridge
                ->run(
                    QStringLiteral("select max(rule_year) from tavo_dbase..rule_program_relation"))
                .rows.value(0)
                .value(0)
                .toString();

        // The window's data module opens the same file through the embedded backend, so window and
        // bridge see one database over two connections.
        SiteSettings settings;
        settings.backend = QStringLiteral("embedded");
        settings.databaseDir = path;
        dm = std::make_unique<TDM>(createBackend(settings));
        window = std::make_unique<Tf_rule_bs>(*dm);
        window->show();

        // When several active accounts have this role, the last in the list is used; when none has
        // it, the account stays empty and the login is expected to be refused below.
        QString account;
        for (const embedded::DemoAccount& candidate : accounts)
            if (candidate.role == QStringLiteral("課務組") && !candidate.hasLeft)
                account = candidate.account;
        LoginPage& login = *window->loginPage;
        login.e_account->setText(account);
        login.e_pwd->setText(options.password);
        // The captcha is read back from its own widget, so the check passes with no one typing.
        login.edVerifyCode->setText(login.Captchar->code());
        runGuarded([&login] { login.ColorButton9->click(); });
        ContextPanel& panel = *window->contextPanel;
        // Only the loggedIn handler shows the panel, so a hidden panel means the login was
        // refused.
        if (!panel.isVisible()) {
            failure = QStringLiteral("login refused: ") + prompt.shown.join(u'/');
            return;
        }
        const int index = panel.e_rule_year->findText(year);
        if (index < 0) {
            failure = QStringLiteral("year not offered: ") + year;
            return;
        }
        panel.e_rule_year->setCurrentIndex(index);
        runGuarded([&panel] { panel.btn_supper->click(); });
        // Maps each selectable unit's code to its tree item; insert replaces, so a code seen twice
        // keeps its later item.
        QHash<QString, QTreeWidgetItem*> units;
        for (QTreeWidgetItemIterator it(panel.tree); *it; ++it)
            if (const Tnodedata* data = panel.nodeData(*it);
                data && data->isSelectableUnit((*it)->childCount() > 0))
                units.insert(data->depyr_code, *it);
        // Takes the first busiest class that is in the tree. With rows A (40) and B (35), and only
        // B in the tree, B is chosen.
        for (const QVariantList& row : busiest.rows) {
            unit = units.value(row.value(0).toString());
            if (unit) {
                unitCode = row.value(0).toString();
                break;
            }
        }
        if (!unit) {
            failure = QStringLiteral("no unit of ") + year + QStringLiteral(" to choose");
            return;
        }

        // One untimed click records its statements; they become the workload of the two other
        // benchmarks.
        dm->clearStatementLog();
        click();
        clickStatements = dm->statementLog();
        // No statement, or any message shown, means the click did not do its usual work.
        if (clickStatements.isEmpty())
            failure = QStringLiteral("the click sent no statement");
        else if (!prompt.shown.isEmpty())
            failure = QStringLiteral("the click showed: ") + prompt.shown.join(u'/');
    }

    // The global prompt must not keep pointing at this member after it is gone.
    ~Client() { Prompt::install(nullptr); }

    void click() {
        ContextPanel& panel = *window->contextPanel;
        // The item is made current before the signal, as a real click would, and emitting
        // itemClicked runs the panel's handler at once without mouse events.
        panel.tree->setCurrentItem(unit);
        runGuarded([this, &panel] { emit panel.tree->itemClicked(unit, 0); });
    }
};

// Made on first use, gone before the application object.
bench::MadeOnFirstUse<Client> made;

Client& client() {
    return made.get();
}

bool ready(benchmark::State& state) {
    return made.ready(state);
}

void BM_TreeClick(benchmark::State& state) {
    if (!ready(state))
        return;
    Client& c = client();
    qsizetype sent = 0;
    // The log is cleared before each click, so `sent` ends as the last click's statement count.
    for (auto _ : state) {
        c.dm->clearStatementLog();
        c.click();
        sent = c.dm->statementLog().size();
    }
    state.counters["statements"] = double(sent);
    state.SetLabel(c.unitCode.toStdString());
}

// The click's statements through the bridge on a connection of its own.
void BM_SameStatementsOnBridge(benchmark::State& state) {
    if (!ready(state))
        return;
    Client& c = client();
    // DoNotOptimize keeps each result, so the compiler cannot drop the bridge call.
    for (auto _ : state)
        for (const QString& text : c.clickStatements)
            benchmark::DoNotOptimize(c.bridge->run(text));
    state.counters["statements"] = double(c.clickStatements.size());
}

// The click's statements through the data module, without the window.
void BM_SameStatementsThroughDM(benchmark::State& state) {
    if (!ready(state))
        return;
    Client& c = client();
    for (auto _ : state)
        for (const QString& text : c.clickStatements)
            c.dm->runQuery(c.dm->q_tmp2, text);
    state.counters["statements"] = double(c.clickStatements.size());
}

} // namespace

// These use the library's own wall timing per iteration, unlike the start-up benchmarks.
BENCHMARK(BM_TreeClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameStatementsOnBridge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameStatementsThroughDM)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runInApplication(argc, argv, [] {
        // Destroys the Client, and with it the window and connections, while the Application still
        // stands; widgets must not outlive it.
        made.reset();
        return 0;
    });
}
