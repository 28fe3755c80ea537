// The main window frame: phases, status text, page changes and log out.
#include "app/mainwindow.h"
#include "app/stringgrid.h"
#include "data/backendfactory.h"
#include "data/dm.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
#include "programs/lineagepage.h"
#include "programs/programbasicpage.h"
#include "reports/reportpage.h"
#include "support/harness.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace kegui;

class FrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TDM> dm;
    std::unique_ptr<Tf_rule_bs> window;

private slots:
    void init() {
        SiteSettings site;
        site.databaseDir = QDir::tempPath() + QStringLiteral("/kegui-frame-unused");
        site.backend = QStringLiteral("embedded"); // never logged in: nothing is opened
        dm = std::make_unique<TDM>(createBackend(site));
        window = std::make_unique<Tf_rule_bs>(*dm);
    }
    void cleanup() {
        window.reset();
        dm.reset();
    }

    void startShowsOnlyTheLoginPage() {
        QCOMPARE(window->windowTitle(), QStringLiteral("雲杉台__asta"));
        QCOMPARE(window->size(), QSize(891, 783));
        QCOMPARE(window->statusPanel(0), QStringLiteral("版本:1.0.6.11"));
        QVERIFY(Tf_rule_bs::isTabShown(window->loginPage));
        QVERIFY(!Tf_rule_bs::isTabShown(window->tabProgram));
        QVERIFY(!Tf_rule_bs::isTabShown(window->tabBs));
        QVERIFY(!Tf_rule_bs::isTabShown(window->reportPage));
        QVERIFY(window->contextPanel->isHidden());
        QVERIFY(window->p_get->isHidden());
        QVERIFY(window->desg_bs_page->isHidden());
        QVERIFY(window->btn_get->isHidden());
    }

    void pagesAreInTheirOrder() {
        const auto captions = [](QTabWidget* tabs) {
            QStringList all;
            for (int i = 0; i < tabs->count(); ++i)
                all << tabs->widget(i)->objectName() + QLatin1Char('=') + tabs->tabText(i);
            return all;
        };
        QCOMPARE(captions(window->Page_bs),
                 QStringList({"Tab_login=登入&L", "Tab_program=學程資料維護", "Tab_bs=課規資料維護",
                              "Tab_prt=報表"}));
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

    void logOutHidesRegionsAndKeepsTheListedValues() {
        test::ScriptedPrompt prompt;
        window->contextPanel->show();
        window->p_get->show();
        Tf_rule_bs::setTabShown(window->tabProgram, true);
        window->loginPage->e_account->setText(QStringLiteral("staff"));
        window->contextPanel->e_rule_year->addItems({"115", "114"});
        window->contextPanel->login_college->addItem(QStringLiteral("理工學院"));
        window->contextPanel->login_depyr_code->setText(QStringLiteral("PHYS11000001"));
        new QTreeWidgetItem(window->contextPanel->tree, QStringList(QStringLiteral("理工學院")));
        window->programBasicPage->adg_program->setRowCount(2);
        window->programBasicPage->adg_program->setCell(3, 1, QStringLiteral("基礎科學學程"));
        window->setStatusPanel(1, QStringLiteral("PHYS:PHYS11000001:王小明"));
        window->session().user_cname = QStringLiteral("王小明");

        test::click(window->ColorButton13);

        QVERIFY(Tf_rule_bs::isTabShown(window->loginPage));
        QVERIFY(!Tf_rule_bs::isTabShown(window->tabProgram));
        QVERIFY(window->contextPanel->isHidden());
        QVERIFY(window->p_get->isHidden());
        QCOMPARE(window->contextPanel->login_college->count(), 0);
        QVERIFY(window->contextPanel->login_depyr_code->text().isEmpty());
        QCOMPARE(window->contextPanel->tree->topLevelItemCount(), 0);
        QVERIFY(window->programBasicPage->adg_program->cell(3, 1).isEmpty());
        // Left as they were: the next login overwrites them.
        QCOMPARE(window->loginPage->e_account->text(), QStringLiteral("staff"));
        QCOMPARE(window->contextPanel->e_rule_year->count(), 2);
        QCOMPARE(window->statusPanel(1), QStringLiteral("PHYS:PHYS11000001:王小明"));
        QCOMPARE(window->session().user_cname, QStringLiteral("王小明"));
        QVERIFY(!dm->isConnected());
        QVERIFY(prompt.shown().isEmpty());
    }

    void lineagePageLoadsNothing() {
        dm->clearStatementLog();
        window->Page_prg->setCurrentWidget(window->lineagePage);
        QVERIFY(dm->statementLog().isEmpty());
    }
};

KEGUI_TEST_MAIN(FrameTest)
#include "tst_frame.moc"
