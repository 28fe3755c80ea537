// The page 課規工具 in the window: after a carry-out the tree turns to the
// target unit, whose copied rules every page then shows.
#include "app/mainwindow.h"
#include "login/contextpanel.h"
#include "programs/programbasicpage.h"
#include "support/fixture.h"
#include "widgets/stringgrid.h"
#include "yeartools/carryforwardpanel.h"
#include "yeartools/yeartoolspage.h"

#include <QComboBox>
#include <QTabWidget>

using namespace kegui;
using namespace kegui::test;

// Checks how the window reacts when the year tools report a carry-out.
class TestYearToolsPage : public QObject {
    Q_OBJECT

private slots:
    // Starts on the tools page for 114 and signals that rules were copied into MAT_115B0001.
    void copiedRulesShowInTheTree() {
        AppFixture fx;
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_114B0001"), QStringLiteral("114")));
        Tf_rule_bs& window = fx.window();
        window.Page_bs->setCurrentWidget(window.yearToolsPage);

        act([&] {
            // The signal is emitted by hand, as the carry panel would emit it after a copy; no
            // copy itself runs.
            emit window.yearToolsPage->carryPanel->rulesCopied(QStringLiteral("115"),
                                                               QStringLiteral("MAT_115B0001"));
        });
        QCOMPARE(fx.prompt().errors(), QStringList());
        // The year box, the session and the shown tab all follow the target unit.
        QCOMPARE(window.contextPanel->e_rule_year->currentText(), QStringLiteral("115"));
        QCOMPARE(fx.session().cur_rule_year, QStringLiteral("115"));
        QCOMPARE(fx.session().cur_depyr_code, QStringLiteral("MAT_115B0001"));
        QCOMPARE(window.Page_bs->currentWidget(), window.tabProgram);
        StringGrid* programs = window.programBasicPage->adg_program;
        QVERIFY(programs->rowCount() > 1);
        // Row 1 of the reloaded program grid begins with 115, so the grid shows the target year's
        // programs.
        QVERIFY(programs->cell(1, 1).startsWith(QStringLiteral("115")));
        // The tools now work on the target unit.
        QCOMPARE(window.yearToolsPage->cmb_cmp_newer->currentText(), QStringLiteral("115"));
    }
};

KEGUI_TEST_MAIN(TestYearToolsPage)
#include "tst_yeartoolspage.moc"
