// The main window frame: phases, status text, page changes and log out.
#include "app/mainwindow.h"
#include "data/backendfactory.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
#include "programs/lineagepage.h"
#include "programs/programbasicpage.h"
#include "programs/programdeppage.h"
#include "reports/reportpage.h"
#include "rules/rulebasicpage.h"
#include "rules/subjectdetailpage.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "widgets/page.h"
#include "widgets/stringgrid.h"
#include "yeartools/yeartoolspage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace kegui;

namespace {

// True when no cell holds text, also for a grid with no rows; a grid of several rows of empty
// strings counts as empty.
bool gridIsEmpty(const StringGrid* grid) {
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            if (!grid->cell(column, row).isEmpty())
                return false;
    return true;
}

} // namespace

// init builds a new data module and window for each test, so tabs, fields and settings changed by
// one test never reach the next.
class FrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TDM> dm;
    std::unique_ptr<Tf_rule_bs> window;

private slots:
    // The data module uses the embedded backend over a temporary directory and is never logged in
    // here; tests that need data make their own AppFixture.
    void init() {
        SiteSettings site;
        site.databaseDir = QDir::tempPath() + QStringLiteral("/kegui-frame-unused");
        site.backend = QStringLiteral("embedded"); // never logged in: nothing is opened
        dm = std::make_unique<TDM>(createBackend(site));
        window = std::make_unique<Tf_rule_bs>(*dm);
    }
    void cleanup() {
        // The window was built on *dm, so it goes first, while the data module still exists.
        window.reset();
        dm.reset();
    }

    // A fresh window shows only the login tab of Page_bs; the program, rule, report and tool tabs,
    // the context panel, p_get, desg_bs_page and btn_get are all hidden.
    void startShowsOnlyTheLoginPage() {
        QCOMPARE(window->windowTitle(), QStringLiteral("雲杉台__asta"));
        QCOMPARE(window->size(), QSize(891, 783));
        QCOMPARE(window->statusPanel(0), QStringLiteral("版本:1.0.6.11"));
        QVERIFY(isTabShown(window->loginPage));
        QVERIFY(!isTabShown(window->tabProgram));
        QVERIFY(!isTabShown(window->tabBs));
        QVERIFY(!isTabShown(window->reportPage));
        QVERIFY(!isTabShown(window->yearToolsPage));
        QVERIFY(window->contextPanel->isHidden());
        QVERIFY(window->p_get->isHidden());
        QVERIFY(window->desg_bs_page->isHidden());
        QVERIFY(window->btn_get->isHidden());
    }

    void pagesAreInTheirOrder() {
        // Each tab as objectName=tabText in index order; on a fresh window the count also covers
        // the tabs that startShowsOnlyTheLoginPage finds hidden.
        const auto captions = [](QTabWidget* tabs) {
            QStringList all;
            for (int i = 0; i < tabs->count(); ++i)
                all << tabs->widget(i)->objectName() + QLatin1Char('=') + tabs->tabText(i);
            return all;
        };
        QCOMPARE(captions(window->Page_bs),
                 QStringList({"Tab_login=登入&L", "Tab_program=學程資料維護", "Tab_bs=課規資料維護",
                              "Tab_prt=報表", "Tab_tools=課規工具"}));
        QCOMPARE(captions(window->yearToolsPage->Page_tools),
                 QStringList(
                     {"tab_carry=複製至規劃學年", "tab_compare=年度比較", "tab_check=課規檢查"}));
        QCOMPARE(captions(window->Page_prg),
                 QStringList({"tab_prg=學程基本資料", "Tab_prgsel=專業選修學程N選M",
                              "tab_prgdep=基礎學程適用系所維護", "TabSheet1=跨年度相同學程維護"}));
        QCOMPARE(captions(window->desg_bs_page),
                 QStringList({"tab_bs_mas=基本資料維護", "tab_bs_det=科目明細維護",
                              "Tab_bs_pre_subj=先修科目或背景科目", "Tab_bs_subjsel=科目N選M",
                              "tab_subj_overlap=overlap科目",
                              "tab_bs_subject_group=課群或學群(領域)維護",
                              "tab_bs_subject_use=必修科目指定適用學系設定",
                              "tab_bs_subject_grp=科目課群學群維護"}));
    }

    // Fills each region that logging out touches, then presses ColorButton13. The tree, unit
    // lists, grids and edit panels are cleared, and the rule fields return to 128, 0, 0 and empty.
    // The account, year list, status text and user name are kept. No message box may appear.
    void logOutHidesRegionsAndKeepsTheListedValues() {
        test::ScriptedPrompt prompt;
        window->contextPanel->show();
        window->p_get->show();
        setTabShown(window->tabProgram, true);
        setTabShown(window->yearToolsPage, true);
        window->loginPage->e_account->setText(QStringLiteral("staff"));
        window->contextPanel->e_rule_year->addItems({"115", "114"});
        window->contextPanel->login_college->addItem(QStringLiteral("理工學院"));
        window->contextPanel->login_depyr_code->setText(QStringLiteral("PHYS11000001"));
        new QTreeWidgetItem(window->contextPanel->tree, QStringList(QStringLiteral("理工學院")));
        window->programBasicPage->adg_program->setRowCount(2);
        window->programBasicPage->adg_program->setCell(3, 1, QStringLiteral("基礎科學學程"));
        window->setStatusPanel(1, QStringLiteral("PHYS:PHYS11000001:王小明"));
        window->session().user_cname = QStringLiteral("王小明");
        window->programDepPage->p_program_dep->show();
        window->subjectDetailPage->p_desg->show();
        window->subjectDetailPage->adg_bs_det->setCell(2, 1, QStringLiteral("微積分"));
        window->ruleBasicPage->e_graduate_credit->setText(QStringLiteral("132"));
        window->ruleBasicPage->e_bs_must_credit->setText(QStringLiteral("20"));
        window->ruleBasicPage->e_rule_memo->setPlainText(QStringLiteral("畢業前須修滿學分"));
        window->Page_bs->hide(); // the last tree click was on a node that is no unit

        // A ScriptedPrompt is active, so any message the log out raised would be recorded; the
        // last check requires that none was.
        test::click(window->ColorButton13);

        QVERIFY(isTabShown(window->loginPage));
        QVERIFY(!isTabShown(window->tabProgram));
        QVERIFY(!isTabShown(window->yearToolsPage));
        QVERIFY(window->contextPanel->isHidden());
        QVERIFY(window->p_get->isHidden());
        QCOMPARE(window->contextPanel->login_college->count(), 0);
        QVERIFY(window->contextPanel->login_depyr_code->text().isEmpty());
        QCOMPARE(window->contextPanel->tree->topLevelItemCount(), 0);
        QVERIFY(window->programBasicPage->adg_program->cell(3, 1).isEmpty());
        QVERIFY(window->subjectDetailPage->adg_bs_det->cell(2, 1).isEmpty());
        QVERIFY(window->programDepPage->p_program_dep->isHidden());
        QVERIFY(window->subjectDetailPage->p_desg->isHidden());
        // The rule fields get their starting values back, not empty text.
        QCOMPARE(window->ruleBasicPage->e_graduate_credit->text(), QStringLiteral("128"));
        QCOMPARE(window->ruleBasicPage->e_bs_must_credit->text(), QStringLiteral("0"));
        QCOMPARE(window->ruleBasicPage->e_bs_general_credit->text(), QStringLiteral("0"));
        QVERIFY(window->ruleBasicPage->e_rule_memo->toPlainText().isEmpty());
        // The login page can be reached again.
        QVERIFY(!window->Page_bs->isHidden());
        QCOMPARE(window->Page_bs->currentWidget(), window->loginPage);
        // Left as they were: the next login overwrites them.
        QCOMPARE(window->loginPage->e_account->text(), QStringLiteral("staff"));
        QCOMPARE(window->contextPanel->e_rule_year->count(), 2);
        QCOMPARE(window->statusPanel(1), QStringLiteral("PHYS:PHYS11000001:王小明"));
        QCOMPARE(window->session().user_cname, QStringLiteral("王小明"));
        // The data module was never connected, and logging out leaves it so without an error.
        QVERIFY(!dm->isConnected());
        QVERIFY(prompt.shown().isEmpty());
    }

    // Runs against the fixture's database. The year box acts on `activated`, so setCurrentIndex
    // only puts the box's text in step and the emitted signal does the work. Afterwards a log out
    // and a new login must find nothing of the old unit.
    void yearChangeThenLogOutAndInAgain() {
        test::AppFixture fx;
        Tf_rule_bs& w = fx.window();
        ContextPanel& panel = *w.contextPanel;
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        QVERIFY(!gridIsEmpty(w.programBasicPage->adg_program));

        // Another year picked in the box rebuilds the tree at once.
        w.subjectDetailPage->p_desg->show();
        const int index = panel.e_rule_year->findText(QStringLiteral("114"));
        QVERIFY(index >= 0);
        panel.e_rule_year->setCurrentIndex(index);
        // Cleared just before the signal, so exactly one statement, the tree query for year 114,
        // is counted.
        fx.dm().clearStatementLog();
        test::act([&] { emit panel.e_rule_year->activated(index); });
        QCOMPARE(fx.session().cur_rule_year, QStringLiteral("114"));
        QCOMPARE(fx.dm().statementLog().size(), 1);
        QVERIFY(fx.dm().statementLog().first().contains(QLatin1String("d1.year='114'")));
        QVERIFY(panel.tree->topLevelItemCount() > 0);
        // The detail panel that was open for year 115 is closed by the year change.
        QVERIFY(w.subjectDetailPage->p_desg->isHidden());

        // Unit 115 is loaded again first, so the new login has to clear loaded grids and lists and
        // not ones that are already empty.
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        test::click(w.ColorButton13);
        QVERIFY(!fx.dm().isConnected());
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.dm().isConnected());
        // After logging in again, the tree and the login_college, login_dep and login_class lists
        // stay empty until a unit is chosen, and the grids of the old unit are cleared.
        QCOMPARE(panel.tree->topLevelItemCount(), 0);
        QCOMPARE(panel.login_college->count() + panel.login_dep->count() +
                     panel.login_class->count(),
                 0);
        QVERIFY(gridIsEmpty(w.programBasicPage->adg_program));
        QVERIFY(gridIsEmpty(w.subjectDetailPage->adg_bs_det));
        QVERIFY(fx.prompt().shown().isEmpty());
    }

    void failedStatementGivesTheCursorBack() {
        // runQuery on the unconnected data module throws DbError, and no override cursor may be
        // left behind after the exception.
        QVERIFY_THROWS_EXCEPTION(DbError, dm->runQuery(dm->q_tmp, QStringLiteral("select 1")));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Turning to the lineage page runs no statement and keeps the fields of the application page.
    // Turning to the application page clears its panel first (credit back to 0, ident empty), then
    // its load fails with exactly one error.
    void programSubPages() {
        ProgramDepPage* dep = window->programDepPage;
        dep->e_prg_credit->setText(QStringLiteral("3"));
        dep->e_prg_ident->setText(QStringLiteral("1150000012"));
        dm->clearStatementLog();

        window->Page_prg->setCurrentWidget(window->lineagePage);
        QVERIFY(dm->statementLog().isEmpty());
        QCOMPARE(dep->e_prg_credit->text(), QStringLiteral("3"));

        // Choosing the applicable-department sheet starts from a cleared panel;
        // its load then fails here, where nothing is connected.
        test::ScriptedPrompt prompt;
        test::act([&] { window->Page_prg->setCurrentWidget(dep); });
        QCOMPARE(dep->e_prg_credit->text(), QStringLiteral("0"));
        QVERIFY(dep->e_prg_ident->text().isEmpty());
        QCOMPARE(prompt.errors().size(), 1);
    }

    // The same check runs once through the top page control and once through the rule pages.
    void pageChangesShowTheChineseRuleTexts_data() {
        QTest::addColumn<bool>("rulePages");
        QTest::newRow("Page_bs") << false;
        QTest::newRow("desg_bs_page") << true;
    }
    // Radio group index 1 hides GroupBox3. Hiding tab 0 moves the current tab without a user's
    // choice, and the radio index stays 1. Choosing index 2 resets the radio index to 0, which
    // shows GroupBox3 and hides GroupBox14.
    void pageChangesShowTheChineseRuleTexts() {
        QFETCH(bool, rulePages);
        RuleBasicPage* basic = window->ruleBasicPage;
        QTabWidget* tabs = rulePages ? window->desg_bs_page : window->Page_bs;
        setTabShown(window->tabProgram, true);
        setTabShown(window->tabBs, true);
        basic->setRadioGroup1Index(1);
        QVERIFY(basic->GroupBox3->isHidden());

        // Hiding the current tab moves the page control, but nobody chose a page.
        setTabShown(tabs->widget(0), false);
        QCOMPARE(basic->radioGroup1Index(), 1);

        tabs->setCurrentIndex(2);
        QCOMPARE(basic->radioGroup1Index(), 0);
        QVERIFY(!basic->GroupBox3->isHidden());
        QVERIFY(basic->GroupBox14->isHidden());
    }
};

KEGUI_TEST_MAIN(FrameTest)
#include "tst_frame.moc"
