// After a failure inside a handler: the panel has a way out, a half-done
// fetch leaves nothing of another unit to edit, and a stored row is not
// stored again because its reload failed.
#include "app/mainwindow.h"
#include "programs/programbasicpage.h"
#include "rules/subjectgrouppage.h"
#include "rules/subjectselpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

void expectEditing(const EditPanel& panel, int mode) {
    QCOMPARE(panel.mode, mode);
    QVERIFY(panel.buttons().sure->isEnabled());
    QVERIFY(panel.buttons().cls->isEnabled());
    QVERIFY(!panel.buttons().add->isEnabled());
}

void expectIdle(const EditPanel& panel) {
    QCOMPARE(panel.mode, int(EditPanel::Idle));
    QVERIFY(!panel.buttons().sure->isEnabled());
    QVERIFY(!panel.buttons().cls->isEnabled());
    QVERIFY(panel.buttons().add->isEnabled());
}

} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    // A program text that is no key makes reading its subjects fail; 新增
    // still opens the panel, so the program can be chosen again or 取消 pressed.
    void addWithAFailingProgramCanBeCancelled() {
        AppFixture fx;
        enterUnit(fx, QStringLiteral("MAT_115B0001"));
        SubjectSelPage& page = *fx.window().subjectSelPage;
        click(page.sel_btn_add);
        page.cmb_program_sel->setEditText(QStringLiteral("數學"));
        emit page.cmb_program_sel->lineEdit()->textEdited(page.cmb_program_sel->currentText());
        click(page.sel_btn_cls);
        fx.prompt().clear();

        click(page.sel_btn_add);
        QCOMPARE(fx.prompt().errors().size(), 1);
        expectEditing(*page.panel, EditPanel::Adding);
        QVERIFY(page.cmb_program_sel->isEnabled());
        click(page.sel_btn_cls);
        expectIdle(*page.panel);
    }

    // A delete whose reference check fails had not started: the panel is idle
    // again and its grid shows rows.
    void deleteWhoseCheckFailsReturnsToIdle() {
        AppFixture fx;
        enterUnit(fx, QStringLiteral("MAT_115B0001"));
        ProgramBasicPage& page = *fx.window().programBasicPage;
        fx.sqlite(QStringLiteral("ALTER TABLE tavo_dbase.rule_program_relation RENAME TO gone"));
        click(page.btn_del);
        QCOMPARE(fx.prompt().errors().size(), 1);
        expectIdle(*page.panel);
        fx.prompt().clear();
        emit page.adg_program->clickCell(1, 1);
        QVERIFY(!fx.prompt().texts().contains(EditPanel::msg_editing));
        QCOMPARE(page.e_program_id->text(), page.adg_program->cell(1, 1));
    }

    // A fetch that fails part-way (here at the subject groups) leaves no page
    // of the previous unit to edit; the next fetch that succeeds shows the unit.
    void failedFetchLeavesNothingOfThePreviousUnit() {
        AppFixture fx;
        enterUnit(fx, QStringLiteral("MAT_115B0001"));
        Tf_rule_bs& window = fx.window();
        const QStringList mathGroups = gridColumn(window.subjectGroupPage->adg_group, 2);
        QCOMPARE(mathGroups.size(), 3);

        fx.sqlite(QStringLiteral("ALTER TABLE tavo_dbase.rule_subject_group RENAME TO gone"));
        QVERIFY(fx.chooseUnit(QStringLiteral("HIS_115B0001")));
        QCOMPARE(fx.prompt().errors().size(), 1);
        QVERIFY(!window.Page_bs->isVisible());

        fx.sqlite(QStringLiteral("ALTER TABLE tavo_dbase.gone RENAME TO rule_subject_group"));
        fx.prompt().clear();
        QVERIFY(fx.chooseUnit(QStringLiteral("HIS_115B0001")));
        QVERIFY(fx.prompt().errors().isEmpty());
        QVERIFY(window.Page_bs->isVisible());
        const QStringList historyGroups = gridColumn(window.subjectGroupPage->adg_group, 2);
        QCOMPARE(historyGroups.size(), 3);
        for (const QString& name : mathGroups)
            QVERIFY(!historyGroups.contains(name));
    }

    // The program is stored; the list that shows it cannot be read. The panel
    // is idle, so a second 確定 cannot store it again.
    void storedRowIsNotStoredAgainWhenItsReloadFails() {
        AppFixture fx;
        enterUnit(fx, QStringLiteral("MAT_115B0001"));
        ProgramBasicPage& page = *fx.window().programBasicPage;
        click(page.btn_add);
        const int type =
            page.e_program_type_id->findText(QStringLiteral("3:"), Qt::MatchStartsWith);
        QVERIFY(type >= 0);
        page.e_program_type_id->setCurrentIndex(type);
        emit page.e_program_type_id->activated(type);
        page.e_program_credit->setText(QStringLiteral("12"));
        page.e_program_name->setText(QStringLiteral("重試學程"));
        page.e_program_engname->setText(QStringLiteral("Retry"));
        fx.sqlite(QStringLiteral("ALTER TABLE tavo_dbase.rule_program_seldet RENAME TO gone"));

        click(page.btn_sure);
        QCOMPARE(fx.prompt().errors().size(), 1);
        expectIdle(*page.panel);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_program_basic "
                                          "where program_name='重試學程'")),
                 QStringLiteral("1"));
    }
};

KEGUI_TEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
