// The subject-detail sheet: the program chooser, the grid of a program's
// subjects with its describers, a clicked row in the panel and the
// permission flags, on a copy of the demo data.
#include "reports/reportpage.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectselpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/entrytext.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// The math department's pure-math program: six subjects, the first with a
// prerequisite and a background subject, the newest without a course code.
const QString pureMath = QStringLiteral("1150000004");
// A second program of MAT_, used where a row of the department's own program is needed.
const QString coreMath = QStringLiteral("1150000003");
// The tests also choose it from the MAT_ and CHE_ units, not only from SE__.
const QString foundation = QStringLiteral("1150000001"); // of the college SE__

// Enters the unit and clears the prompt, so every check starts from the page with no program
// chosen and no message shown.
class Sheet {
public:
    // Declared before page, so the window exists when the constructor reads the page from it.
    AppFixture fx;
    SubjectDetailPage* page = nullptr;

    explicit Sheet(const QString& depyr = QStringLiteral("MAT_115B0001")) {
        page = fx.window().subjectDetailPage;
        enterUnit(fx, depyr);
        fx.prompt().clear();
    }

    // Picks the program in the chooser as the user does.
    void choose(const QString& programId) { chooseEntry(page->cmb_program_id, programId); }

    // The click always lands on column 2. Row 0 is the header row.
    void clickRow(int row) {
        act([this, row] { emit page->adg_bs_det->clickCell(row, 2); });
    }

    // The column without its header: gridColumn(0) gives six values for a grid of seven rows.
    QStringList gridColumn(int column) const { return test::gridColumn(page->adg_bs_det, column); }

    // The grid row that shows `name`.
    int rowOf(const QString& name) const { return int(gridColumn(2).indexOf(name)) + 1; }
};

} // namespace

class SubjectDetailTest : public QObject {
    Q_OBJECT

private slots:
    // The detail panel stays hidden until a program is chosen.
    void choosingAProgramFillsTheGridAndShowsTheNewest() {
        Sheet sheet;
        SubjectDetailPage& page = *sheet.page;
        QVERIFY(page.p_det->isHidden());
        sheet.choose(pureMath);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QVERIFY(!page.p_det->isHidden());

        StringGrid* grid = page.adg_bs_det;
        // 7 rows are the header plus the program's six subjects.
        QCOMPARE(grid->columnCount(), 18);
        QCOMPARE(grid->rowCount(), 7);
        QStringList headers;
        // cell() takes the column first, then the row. Row 0 holds the headers.
        for (int column = 0; column < 18; ++column)
            headers << grid->cell(column, 0);
        QCOMPARE(headers, QStringList({"科目序號", "科目代碼", "科目名稱", "科目英文名稱", "學分數",
                                       "年級", "學期", "必選修", "科目N選M", "先修科目", "課群學群",
                                       "基礎必修科目適用系所", "課程分類", "備註", "rel流水號",
                                       "sub流水號", "科目系統號", "科目分類"}));
        QCOMPARE(sheet.gridColumn(0), QStringList({"10", "20", "30", "40", "50", "60"}));
        QCOMPARE(sheet.gridColumn(2).first(), QStringLiteral("實變函數論"));
        QCOMPARE(sheet.gridColumn(4).first(), QStringLiteral("3"));
        // Prerequisites are shown as names marked * or # and joined by '/'. Clicking the row
        // splits them into list_pre_subj2 and list_pre_subj3.
        QCOMPARE(sheet.gridColumn(9).first(), QStringLiteral("*高等微積分(二)/#拓樸學"));
        // Column 12 holds the program id and column 16 the subject's sysno.
        QCOMPARE(sheet.gridColumn(12).first(), pureMath);
        QCOMPARE(sheet.gridColumn(16).first(), QStringLiteral("1150000022"));

        // The panel shows the program's most recently added subject.
        QCOMPARE(page.e_subject_name->text(), QStringLiteral("數論導論"));
        // "Newest" is the row with the last rel ident in column 14. That subject has no course
        // code, so e_subject_id stays empty.
        QCOMPARE(page.e_rel_ident->text(), sheet.gridColumn(14).last());
        QVERIFY(page.e_subject_id->text().isEmpty());
        QCOMPARE(page.e_subject_level->currentText(), QStringLiteral("四"));
        QCOMPARE(page.e_subject_must->currentText(), QStringLiteral("選"));
        // The flags are the strings "true" and "false", not bools. det_mode 0 is browsing: add is
        // enabled and sure is disabled.
        QCOMPARE(page.det_row_loaded(), QStringLiteral("true"));
        QCOMPARE(page.det_same_unit(), QStringLiteral("true"));
        QCOMPARE(page.cur_program_type, QStringLiteral("3"));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(EditPanel::isClosed(page.e_subject_name));
        QVERIFY(page.det_btn_add->isEnabled());
        QVERIFY(!page.det_btn_sure->isEnabled());

        // A click shows that row with its prerequisite lists.
        sheet.clickRow(1);
        QCOMPARE(page.e_subject_name->text(), QStringLiteral("實變函數論"));
        QCOMPARE(page.e_subject_id->text(), QStringLiteral("MA309"));
        QCOMPARE(page.e_pre_name->text(), QStringLiteral("*高等微積分(二)/#拓樸學"));
        // List items take the form program=sysno:name.
        QCOMPARE(itemTexts(page.list_pre_subj2),
                 QStringList({"純粹數學專業選修學程=1150000017:高等微積分(二)"}));
        QCOMPARE(itemTexts(page.list_pre_subj3),
                 QStringList({"純粹數學專業選修學程=1150000025:拓樸學"}));
        // The header row is ignored.
        sheet.clickRow(0);
        // The panel still shows row 1 and no prompt appeared.
        QCOMPARE(page.e_subject_name->text(), QStringLiteral("實變函數論"));
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
    }

    // After a fetch, and after switching units, no program chooser names a
    // program by itself and the panel waits for the user's choice; choosing
    // the entry the chooser shows loads it, also a second time.
    void choosersStartWithoutAProgram() {
        Sheet sheet;
        SubjectDetailPage& page = *sheet.page;
        Tf_rule_bs& window = sheet.fx.window();
        // Checks the program choosers on two pages: each has items, yet none is selected (index
        // -1, empty text), and the detail panel is hidden. The `when` text is appended to each
        // failure message.
        const auto nothingChosen = [&](const char* when) {
            for (QComboBox* box :
                 {page.cmb_program_id, page.cmb_desg_program, window.reportPage->cmb_bs_prt}) {
                QVERIFY2(box->count() > 0, when);
                QVERIFY2(box->currentIndex() == -1, qPrintable(box->objectName() + when));
                QVERIFY2(box->currentText().isEmpty(), qPrintable(box->objectName() + when));
            }
            QVERIFY2(page.p_det->isHidden(), when);
        };
        nothingChosen(" after the fetch");
        sheet.choose(pureMath);
        QVERIFY(!page.p_det->isHidden());

        // A college without subject groups: its group chooser names nothing.
        sheet.fx.sql(QStringLiteral(
            "delete tavo_dbase..rule_subject_selmas where depyr_code='SE__115B0001'"));
        QVERIFY(sheet.fx.chooseUnit(QStringLiteral("SE__115B0001")));
        nothingChosen(" after switching units");
        // The subject group chooser also shows nothing once the college's groups are deleted.
        QVERIFY(window.subjectSelPage->cmb_program_sel->currentText().isEmpty());

        QComboBox* box = page.cmb_program_id;
        // Runs twice. The grid is cleared before each pass, so seeing the program id in column 12
        // on the second pass shows that choosing the same entry again reloads it.
        for (int time = 0; time < 2; ++time) {
            page.adg_bs_det->clearCells();
            box->setCurrentIndex(0);
            act([box] { emit box->activated(0); });
            QVERIFY(!page.p_det->isHidden());
            QCOMPARE(page.adg_bs_det->cell(12, 1), entryCode(box->itemText(0)));
        }
    }

    // Credits in their shortest form, the choose-M-of-N text, a level outside
    // the list, and the subject groups and required departments.
    void cellsShowStoredValues() {
        Sheet sheet;
        // Sysno 1150000023 is the subject the grid names 複變函數論. Its credit 2.5 must be shown as
        // "2.5".
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_subject set subject_credit=2.5 "
                                    "where subject_sysno=1150000023"));
        // '五' is a level outside the combo's list. Clicking that row leaves the combo at index -1.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_program_relation set "
                                    "subject_level='五' where subject_sysno=1150000024 and "
                                    "depyr_code='MAT_115B0001'"));
        // The demo's 4選2 group becomes 5選2; a group of N 0 shows nothing.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_subject_selmas set subject_n=5 "
                                    "where subject_selmas_id=1150000002"));
        // A new group with N and M both 0, holding sysno 1150000022, the first subject (實變函數論).
        // Its column 8 is expected empty.
        sheet.fx.sql(QStringLiteral("insert into tavo_dbase..rule_subject_selmas "
                                    "(subject_selmas_id, rule_year, dep_id, depyr_code, "
                                    "program_id, subject_n, subject_m) values (1150009001, 115, "
                                    "'MAT_', 'MAT_115B0001', 1150000004, 0, 0)"));
        sheet.fx.sql(QStringLiteral("insert into tavo_dbase..rule_subject_seldet "
                                    "(subject_selmas_id, rule_year, subject_sysno) values "
                                    "(1150009001, 115, 1150000022)"));
        sheet.choose(pureMath);
        const int complex = sheet.rowOf(QStringLiteral("複變函數論"));
        const int topology = sheet.rowOf(QStringLiteral("拓樸學"));
        const int algebra = sheet.rowOf(QStringLiteral("代數導論(二)"));
        QCOMPARE(sheet.page->adg_bs_det->cell(4, complex), QStringLiteral("2.5"));
        // Topology and complex analysis share group 1150000002, so both show "5選2" after the
        // change to N.
        QCOMPARE(sheet.page->adg_bs_det->cell(8, topology), QStringLiteral("5選2"));
        QCOMPARE(sheet.page->adg_bs_det->cell(8, complex), QStringLiteral("5選2"));
        QCOMPARE(sheet.page->adg_bs_det->cell(8, sheet.rowOf(QStringLiteral("實變函數論"))),
                 QString());
        // This subject belongs to no group, so column 8 stays empty.
        QCOMPARE(sheet.page->adg_bs_det->cell(8, algebra), QString());
        sheet.clickRow(algebra);
        QCOMPARE(sheet.page->e_subject_level->currentIndex(), -1);
        sheet.clickRow(complex);
        QCOMPARE(sheet.page->e_subject_credit->text(), QStringLiteral("2.5"));
        QCOMPARE(sheet.page->e_subjsel_nm->text(), QStringLiteral("5選2"));
        // Clicking a row without a group after one with a group clears e_subjsel_nm, so the panel
        // does not keep the previous row's text.
        sheet.clickRow(algebra);
        QCOMPARE(sheet.page->e_subjsel_nm->text(), QString());
        sheet.clickRow(topology);
        QCOMPARE(sheet.page->e_subjsel_nm->text(), QStringLiteral("5選2"));
    }

    // The college's foundation program as its class PHY sees it: required
    // for the class where the college says so, with the departments listed
    // on the college's own sheet.
    void requiredMarkAndDepartments() {
        {
            // The inner scope ends this fixture's lifetime before the second one is built.
            Sheet sheet(QStringLiteral("CHE_115B0001"));
            sheet.choose(foundation);
            const int row = sheet.rowOf(QStringLiteral("普通化學(一)"));
            QVERIFY(row > 0);
            // Column 7 is the must/elective mark, so the same program shows 必 for one subject and
            // 選 for another within the class's view.
            QCOMPARE(sheet.page->adg_bs_det->cell(7, row), QStringLiteral("必"));
            QCOMPARE(sheet.page->adg_bs_det->cell(7, sheet.rowOf(QStringLiteral("計算機概論"))),
                     QStringLiteral("選"));
        }
        Sheet sheet(QStringLiteral("SE__115B0001"));
        sheet.choose(foundation);
        const int row = sheet.rowOf(QStringLiteral("普通物理(一)"));
        // Column 11 lists the departments and must not end in a trailing '/'.
        QVERIFY(!sheet.page->adg_bs_det->cell(11, row).isEmpty());
        QVERIFY(!sheet.page->adg_bs_det->cell(11, row).endsWith(QLatin1Char('/')));
        // On the college's own sheet, panel_subj_use is shown and panel_subj_grp hidden.
        QVERIFY(!sheet.page->panel_subj_use->isHidden());
        QVERIFY(sheet.page->panel_subj_grp->isHidden());
    }

    void programWithoutSubjects_data() {
        QTest::addColumn<QString>("depyr");
        QTest::addColumn<QString>("dep");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sameUnit");
        // The college's empty program is expected to set sameUnit to "true". The department's
        // leaves it as the empty string it was cleared to.
        QTest::newRow("college foundation") << "SE__115B0001"
                                            << "SE__"
                                            << "院"
                                            << "1"
                                            << "true";
        QTest::newRow("department elective") << "MAT_115B0001"
                                             << "MAT_"
                                             << "系"
                                             << "3"
                                             << "";
    }
    void programWithoutSubjects() {
        QFETCH(QString, depyr);
        QFETCH(QString, dep);
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, sameUnit);
        // A bare fixture is used because the program must exist before enterUnit fills the
        // choosers.
        AppFixture fx;
        // arg() fills %1 to %4 in order: dep_id, depyr_code, program_type_id and unit_level.
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_basic (program_id, rule_year, "
                              "dep_id, depyr_code, program_type_id, program_must_sele, "
                              "program_credit, program_name, unit_level, program_seq) values "
                              "(1150009999, 115, '%1', '%2', '%3', '必', 9, '空學程', '%4', 99)")
                   .arg(dep, depyr, type, kind));
        enterUnit(fx, depyr);
        SubjectDetailPage& page = *fx.window().subjectDetailPage;
        // Clearing sameUnit makes det_same_unit report only what choosing the program sets.
        page.panel->sameUnit.clear();
        fx.prompt().clear();
        QComboBox* box = page.cmb_program_id;
        // Chooser items take the form id:name.
        const int index = box->findText(QStringLiteral("1150009999:空學程"));
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        act([box, index] { emit box->activated(index); });
        QCOMPARE(fx.prompt().texts(), QStringList({"目前『1150009999:空學程』無科目資料!!"}));
        // Two rows: the header plus one empty row, whose name cell is blank.
        QCOMPARE(page.adg_bs_det->rowCount(), 2);
        QCOMPARE(page.adg_bs_det->cell(2, 1), QString());
        QCOMPARE(page.det_row_loaded(), QStringLiteral("false"));
        QCOMPARE(page.det_same_unit(), sameUnit);
        // Adding to the empty program is open.
        fx.prompt().clear();
        // Adding to the empty program opens mode 1 without a prompt.
        click(page.det_btn_add);
        QCOMPARE(page.det_mode(), 1);
        QVERIFY(fx.prompt().texts().isEmpty());
    }

    // An ordinary user may look at the college's rows but not change them.
    void otherUnitLevelRowIsShownButRefused() {
        Sheet sheet;
        // The session stores admin rights as the string "false".
        sheet.fx.session().user_is_admin = QStringLiteral("false");
        sheet.choose(foundation);
        SubjectDetailPage& page = *sheet.page;
        QCOMPARE(page.det_same_unit(), QStringLiteral("false")); // the newest row is the college's
        sheet.fx.prompt().clear();
        // The click is refused with a prompt, yet the row is still loaded into the panel.
        sheet.clickRow(1);
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList({"此筆資料只有『院』才有權限修改、刪除!!"}));
        QCOMPARE(page.e_subject_name->text(), QStringLiteral("微積分(一)"));
        QCOMPARE(page.det_same_unit(), QStringLiteral("false"));
        sheet.fx.prompt().clear();
        // Add is refused as well: det_mode stays 0 and the add button stays enabled.
        click(page.det_btn_add);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"此筆資料只有『院』才有權限新增!!"}));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(page.det_btn_add->isEnabled());

        // A row of the department's own program is open to it again.
        sheet.choose(coreMath);
        sheet.fx.prompt().clear();
        // Choosing coreMath and clicking its first row gives no prompt, and both flags read
        // "true".
        sheet.clickRow(1);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QCOMPARE(page.det_same_unit(), QStringLiteral("true"));
        QCOMPARE(page.det_row_loaded(), QStringLiteral("true"));
    }

    // Ordinary users get no buttons while planning is switched off.
    void planningOffHidesTheButtons() {
        // The flags are read when a program is chosen. Choosing again after making the user an
        // admin shows the buttons.
        Sheet sheet;
        sheet.fx.session().user_is_admin = QStringLiteral("false");
        sheet.fx.session().plan_control = QStringLiteral("OFF");
        sheet.choose(coreMath);
        QVERIFY(sheet.page->p_btn_det->isHidden());
        sheet.fx.session().user_is_admin = QStringLiteral("true");
        sheet.choose(coreMath);
        QVERIFY(!sheet.page->p_btn_det->isHidden());
    }

    void addNeedsAProgram() {
        Sheet sheet;
        // With no program selected, add shows a prompt and stays in mode 0.
        sheet.page->cmb_program_id->setCurrentIndex(-1);
        click(sheet.page->det_btn_add);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請點選學程!!"}));
        QCOMPARE(sheet.page->det_mode(), 0);
    }

    void depyrFullName() {
        Sheet sheet;
        QCOMPARE(sheet.page->get_depyr_full_name(QStringLiteral("MAT_115B0001")),
                 QStringLiteral("數學系學士班"));
        // An unknown code gives an empty name.
        QCOMPARE(sheet.page->get_depyr_full_name(QStringLiteral("NONE_115B0001")), QString());
        // The log is cleared just before, so the empty log shows that an empty code returns
        // without sending any statement.
        sheet.fx.dm().clearStatementLog();
        QCOMPARE(sheet.page->get_depyr_full_name(QString()), QString());
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in this .cpp.
KEGUI_TEST_MAIN(SubjectDetailTest)
#include "tst_subjectdetail.moc"
