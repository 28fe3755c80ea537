// Two users on one row: when another client changed the row after this user
// pressed 修改, 確定 writes nothing, says so and shows the row as it is now.
#include "programs/programbasicpage.h"
#include "programs/programdeppage.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectgrouppage.h"
#include "rules/subjectselpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>

using namespace kegui;
using namespace kegui::test;

namespace {

// The five edit panels; the switch in changedRowIsNotOverwritten picks each one's page, this
// user's change and its confirm button.
enum class Panel { Program, Application, SubjectDetail, SubjectChoice, SubjectGroup };

} // namespace

// Lets QTest::addColumn and QFETCH carry Panel values in the data table.
Q_DECLARE_METATYPE(Panel)

class SecondClientTest : public QObject {
    Q_OBJECT

private slots:
    // In each row the other client writes one column while this user edits another (credits, M,
    // English name), so the check covers the whole row and not only the field this user changed.
    void changedRowIsNotOverwritten_data() {
        QTest::addColumn<Panel>("panel");
        QTest::addColumn<QString>("otherChange"); // what the other client writes, T-SQL
        QTest::addColumn<QString>("kept");        // reads back the other client's value
        QTest::addColumn<QString>("value");       // that value
        QTest::addColumn<QString>("field");       // the field that shows it afterwards

        QTest::newRow("program")
            << Panel::Program
            << "update tavo_dbase..rule_program_basic set program_name='統計與資料專業選修學程' "
               "where program_id=1150000006"
            << "select program_name from tavo_dbase..rule_program_basic where "
               "program_id=1150000006"
            << "統計與資料專業選修學程"
            << "e_program_name";
        QTest::newRow("foundation-program application")
            << Panel::Application
            << "update tavo_dbase..rule_college_use set program_credit=15 where ident=16"
            << "select program_credit from tavo_dbase..rule_college_use where ident=16"
            << "15"
            << "e_prg_credit";
        QTest::newRow("subject of a program")
            << Panel::SubjectDetail
            << "update tavo_dbase..rule_subject set subject_name='實變函數' where ident=412"
            << "select subject_name from tavo_dbase..rule_subject where ident=412"
            << "實變函數"
            << "e_subject_name";
        QTest::newRow("subject N-choose-M group")
            << Panel::SubjectChoice
            << "update tavo_dbase..rule_subject_selmas set least_credit=4 where "
               "subject_selmas_id=1150000003"
            << "select least_credit from tavo_dbase..rule_subject_selmas where "
               "subject_selmas_id=1150000003"
            << "4"
            << "e_subjsel_credit";
        QTest::newRow("subject group")
            << Panel::SubjectGroup
            << "update tavo_dbase..rule_subject_group set subject_group_name='應用數學群' "
               "where subject_group_id=1150000003"
            << "select subject_group_name from tavo_dbase..rule_subject_group where "
               "subject_group_id=1150000003"
            << "應用數學群"
            << "e_subject_group_name";
    }
    void changedRowIsNotOverwritten() {
        QFETCH(Panel, panel);
        QFETCH(QString, otherChange);
        QFETCH(QString, kept);
        QFETCH(QString, value);
        QFETCH(QString, field);
        AppFixture fx;
        Tf_rule_bs& window = fx.window();
        // The application row belongs to unit SE__115B0001; every other panel works in
        // MAT_115B0001.
        enterUnit(fx, panel == Panel::Application ? QStringLiteral("SE__115B0001")
                                                  : QStringLiteral("MAT_115B0001"));

        // 修改 on the row the panel shows, then this user's own change.
        EditPanel* edit = nullptr;
        QAbstractButton* confirm = nullptr;
        switch (panel) {
        case Panel::Program: {
            ProgramBasicPage& page = *window.programBasicPage;
            click(page.btn_upd);
            page.e_program_credit->setText(QStringLiteral("18"));
            edit = page.panel;
            confirm = page.btn_sure;
            break;
        }
        case Panel::Application: {
            ProgramDepPage& page = *window.programDepPage;
            click(page.dep_btn_upd);
            page.e_prg_credit->setText(QStringLiteral("10"));
            edit = page.panel;
            confirm = page.dep_btn_sure;
            break;
        }
        case Panel::SubjectDetail: {
            SubjectDetailPage& page = *window.subjectDetailPage;
            chooseEntry(page.cmb_program_id, QStringLiteral("1150000004"));
            // Selects the row whose subject the other client renames, so 修改 opens the row with
            // ident 412.
            emit page.adg_bs_det->clickCell(1, 2);
            click(page.det_btn_upd);
            page.e_subject_credit->setText(QStringLiteral("4"));
            edit = page.panel;
            confirm = page.det_btn_sure;
            break;
        }
        case Panel::SubjectChoice: {
            SubjectSelPage& page = *window.subjectSelPage;
            click(page.sel_btn_upd);
            page.e_subjsel_m->setText(QStringLiteral("1"));
            edit = page.panel;
            confirm = page.sel_btn_sure;
            break;
        }
        case Panel::SubjectGroup: {
            SubjectGroupPage& page = *window.subjectGroupPage;
            click(page.grp_btn_upd);
            page.e_subject_group_ename->setText(QStringLiteral("Applied Math"));
            edit = page.panel;
            confirm = page.grp_btn_sure;
            break;
        }
        }
        // The other client's write falls between this user's 修改 and 確定, so the row the panel read
        // is no longer the stored one.
        fx.sql(otherChange);
        // Cleared so that the check below sees only what 確定 produced.
        fx.prompt().clear();

        click(confirm);
        // Exactly one message, msg_changed, and no success message.
        QCOMPARE(fx.prompt().texts(), QStringList({EditPanel::msg_changed}));
        // The database keeps the other client's value, so none of this user's row was written.
        QCOMPARE(fx.scalar(kept), value);
        // The panel read the row again: the field shows the other client's value, and this user's
        // edit is gone.
        QCOMPARE(EditPanel::text(window.findChild<QWidget*>(field)), value);
        // The panel is idle, so a second 確定 cannot try the write again.
        QCOMPARE(edit->mode, int(EditPanel::Idle));
    }
};

KEGUI_TEST_MAIN(SecondClientTest)
#include "tst_secondclient.moc"
