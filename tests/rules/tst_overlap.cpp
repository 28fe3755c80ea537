// The rule browser on the subject-detail sheet (department, class and program
// lists, the subject query, a double-clicked subject handed to the subject
// panel's add) and the list of same-name subjects on the overlap sheet.
#include "rules/overlappage.h"
#include "rules/subjectdetailpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/page.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// Drives the rule browser on the subject-detail sheet and the overlap list through the
// application's real widgets, backed by an AppFixture database logged in and set to unit
// MAT_115B0001 of rule year 115. Each test builds a Browser, which is then used in a fixed order:
// open the browser, cascade department, class and program picks, set the name filter, and click
// the query button. Checks read the fixture's statement log (cleared just before the action under
// test), the prompt texts and the grid cells. Some tests insert their own programs, relations or
// subjects with useIn and makeSubject before querying.
const QString coreMath = QStringLiteral("1150000003");
const QString pureMath = QStringLiteral("1150000004");
// Looked up in grid column 3, which holds the subject name, to find the row whose double click or
// contents is checked.
const QString realAnalysis = QStringLiteral("實變函數論");

// The browser query up to its rule-year condition, as SQL Server receives it.
const QString browserHead = QStringLiteral(
    "select a.rule_year,a.program_id,a.dep_id,a.depyr_code,f.dep_name+e.dep_name as short_name, "
    "a.program_credit, b.general_id, b.program_type_id,b.program_name , c.ident as rel_ident , "
    "c.subject_sysno,c.subject_level,c.subject_seme,c.subject_must_sele, "
    "c.subject_seq,c.subject_note, d.dep_id as priv_dep, d.subject_id, "
    "d.subject_name,d.subject_engname, d.subject_credit,b.program_must_sele, "
    "b.program_memo,b.program_seq,b.program_note,b.unit_level ,b.ident as subj_ident from( "
    "select rule_year,program_id,dep_id ,depyr_code,program_credit from "
    "tavo_dbase..rule_program_basic union select rule_year,program_id,class_id,depyr_code, "
    "program_credit from tavo_dbase..rule_college_use r) as a left outer join "
    "tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and a.program_id=b.program_id "
    "LEFT JOIN tavo_dbase..rule_program_relation as c on a.rule_year=c.rule_year and "
    "a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and a.program_id = c.program_id lEFT JOIN "
    "tavo_dbase..rule_subject AS d ON c.rule_year=d.rule_year and c.subject_sysno = "
    "d.subject_sysno left join ACADEMIC..tbZT_DEPYEAR e on a.depyr_code=e.depyr_code left join "
    "academic..tbZT_DEPYEAR f on e.PARENT=f.DEPYR_ID where a.rule_year='115'");
// queryConditions builds each expected statement as browserHead, then the class condition, then
// that row's extra conditions, then this ordering tail, so the conditions must sit between the
// class condition and the order by.
const QString browserOrder = QStringLiteral(
    " order by e.dep_level,a.dep_id, b.program_seq , c.subject_seq,c.subject_must_sele");

// Per-test harness that owns the fixture and keeps the two sheets read from its window at
// construction; every helper works through these pointers.
class Browser {
public:
    AppFixture fx;
    OverlapPage* page = nullptr;
    SubjectDetailPage* detail = nullptr;

    // Non-admin runs log in as an account carrying the given role. A failing QVERIFY only returns
    // from this constructor, so the calling test body still runs after the failure is recorded.
    explicit Browser(bool admin = true) {
        page = fx.window().overlapPage;
        detail = fx.window().subjectDetailPage;
        if (admin)
            QVERIFY(fx.loginAsAdmin());
        else
            QVERIFY(
                fx.login(AppFixture::accountWithRole(QStringLiteral("課務系統使用人員")).account));
        // Year 115 here matches the rule_year='115' condition every expected browser and overlap
        // statement carries.
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
    }

    // Picks the program in the sheet's own selector, as the user does.
    void chooseProgram(const QString& programId) { chooseEntry(detail->cmb_program_id, programId); }

    // Each open sends exactly one department query and resets the class, program and grid state,
    // as openingListsTheYearsDepartments checks, so query() starts every search from here.
    void open() { click(detail->btn_desg); }

    // Picks the entry that starts with `start`; false when there is none.
    static bool pick(QComboBox* box, const QString& start) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(start)) {
                act([box, i] { box->setCurrentIndex(i); });
                return true;
            }
        return false;
    }

    // Department, class and (when given) program, then 查詢.
    void query(const QString& dep, const QString& cls, const QString& program = QString(),
               const QString& name = QString()) {
        // Opening first resets the lists, so department, class and program must be picked in this
        // order; each pick loads the list the next pick searches. An empty program skips the
        // program pick and leaves the query to the class alone.
        open();
        QVERIFY2(pick(page->cmb_frdep, dep), qPrintable(dep));
        QVERIFY2(pick(page->cmb_class, cls), qPrintable(cls));
        if (!program.isEmpty())
            QVERIFY2(pick(page->cmb_desg_program, program), qPrintable(program));
        // Set after the picks, and an empty name clears any earlier filter; the field keeps its
        // text across open.
        page->e_qsubj->setText(name);
        // Both logs are emptied right before the click so callers see only what this query sent
        // and showed.
        fx.dm().clearStatementLog();
        fx.prompt().clear();
        click(page->ColorButton7);
    }

    // Lists every entry text in index order, letting tests compare whole lists or test membership.
    static QStringList items(const QComboBox* box) {
        QStringList all;
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i);
        return all;
    }

    // The grid row whose column `column` holds `text`; -1 when none.
    static int rowOf(const StringGrid* grid, int column, const QString& text) {
        // Row 0 is the header, so the search starts at 1; a match in the header is never returned.
        for (int row = 1; row < grid->rowCount(); ++row)
            if (grid->cell(column, row) == text)
                return row;
        return -1;
    }

    // Only statements starting with `head` are kept, which leaves out any other queries the click
    // sends.
    QStringList sent(const QString& head) { return sentStartingWith(fx.dm(), head); }

    // A program of `depyr` (a class of `dep`), made for the test, holding
    // `sysno` when given.
    void useIn(const QString& dep, const QString& depyr, const QString& program,
               const QString& sysno, const QString& name) {
        // Fills %1 program id (unquoted, so numeric), %2 department, %3 class code and %4 program
        // name, with the year, type, unit level and sequence 10 fixed.
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_basic (program_id, rule_year, "
                              "dep_id, depyr_code, program_type_id, program_name, unit_level, "
                              "program_seq) values (%1, 115, '%2', '%3', '3', '%4', '系', 10)")
                   .arg(program, dep, depyr, name));
        // With no serial number the program has no relation row; programWithoutSubjects relies on
        // this.
        if (sysno.isEmpty())
            return;
        // Level 一, term 上 and 選 are fixed here; overlapListsSameNameAndCredits reads them back in
        // overlap columns 6 to 8.
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                              "depyr_code, program_id, subject_sysno, subject_level, "
                              "subject_seme, subject_must_sele, subject_seq) values (115, '%1', "
                              "'%2', %3, %4, '一', '上', '選', 10)")
                   .arg(dep, depyr, program, sysno));
    }
};

// A subject kept by class `depyr` of `dep`.
void makeSubject(AppFixture& fx, const QString& sysno, const QString& dep, const QString& depyr,
                 const QString& code, const QString& name, const QString& credit) {
    // The English name is always 'Seminar'. The credit goes in unquoted, so it must be a number,
    // and the code may be empty, as overlapEdges passes it.
    fx.sql(QStringLiteral("insert into tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, "
                          "depyr_code, subject_id, subject_name, subject_engname, "
                          "subject_credit) values (%1, 115, '%2', '%3', '%4', '%5', 'Seminar', "
                          "%6)")
               .arg(sysno, dep, depyr, code, name, credit));
}

// The Base role is the field's background, used to check the tint of locked fields.
QColor base(const QWidget* field) {
    return field->palette().color(QPalette::Base);
}

} // namespace

// Qt Test cases, each building its own Browser; the _data slots feed rows to the slot of the same
// name without the suffix.
class OverlapTest : public QObject {
    Q_OBJECT

private slots:
    // 該學年課規 lists the year's departments and starts with empty lower
    // levels and a blank grid, however often it is opened; the name filter
    // keeps its text.
    void openingListsTheYearsDepartments() {
        // The filter is set before and again through query(); the query lists two subjects
        // matching it, giving header plus two rows.
        Browser b;
        b.page->e_qsubj->setText(QStringLiteral("函數"));
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"), QString(),
                QStringLiteral("函數"));
        QCOMPARE(b.page->adg_desg->rowCount(), 3);
        // Values put in the mark label and the serial field so the reopen below can be seen
        // clearing them.
        b.detail->lab_mp->setText(QStringLiteral("M"));
        b.fx.find<QLineEdit>(QStringLiteral("e_subjsysno"))->setText(QStringLiteral("1"));

        b.fx.dm().clearStatementLog();
        b.open();
        // Reopening sends the department query once and nothing else.
        QCOMPARE(b.fx.dm().statementLog().size(), 1);
        QCOMPARE(
            folded(b.fx.dm().statementLog().first()),
            QStringLiteral(
                "select m.year , m.depyr_code, m.dep_name from academic..tbzt_depyear as m join ( "
                "select a.DEPYR_CODE,a.DEP_NAME,A.LOCATION from academic..tbZT_DEPYEAR a (nolock) "
                "join academic..tbzt_depyear as b (nolock) on (b.parent=a.DEPYR_ID) where "
                "a.YEAR='115'and a.D_TYPE = 'C' and b.D_TYPE='B' union select "
                "a.DEPYR_CODE,a.DEP_NAME,A.LOCATION from academic..tbzt_depyear a (nolock) join "
                "academic..tbzt_depyear as b (nolock) on (b.parent=a.DEPYR_ID) where "
                "a.YEAR='115' and a.D_TYPE = 'D' ) as n on m.depyr_code=n.depyr_code order by "
                "depyr_id"));
        const QStringList departments = Browser::items(b.page->cmb_frdep);
        // The twenty-three entries are colleges and departments of the year, in depyr_id order per
        // the statement above.
        QCOMPARE(departments.size(), 23);
        QCOMPARE(departments.mid(0, 6),
                 QStringList({"LA__115C0000:文學院", "CHL_115D0000:中國文學系",
                              "HIS_115D0000:歷史學系", "FLL_115D0000:外國語文學系",
                              "SE__115C0000:理工學院", "MAT_115D0000:數學系"}));
        QVERIFY(!b.detail->p_desg->isHidden());
        QCOMPARE(b.page->cmb_frdep->currentText(), QString());
        QCOMPARE(b.page->cmb_class->count(), 0);
        QCOMPARE(b.page->cmb_desg_program->count(), 0);
        // Two rows after opening, and the loop shows that even the header row is blank; the query
        // writes the headers, as queryConditions shows.
        QCOMPARE(b.page->adg_desg->rowCount(), 2);
        for (int column = 0; column < b.page->adg_desg->columnCount(); ++column) {
            QCOMPARE(b.page->adg_desg->cell(column, 0), QString());
            QCOMPARE(b.page->adg_desg->cell(column, 1), QString());
        }
        QCOMPARE(b.detail->lab_mp->text(), QString());
        QCOMPARE(b.fx.find<QLineEdit>(QStringLiteral("e_subjsysno"))->text(), QString());
        QCOMPARE(b.page->e_qsubj->text(), QStringLiteral("函數"));

        // A second open gives the same list, with no entries appended twice.
        b.open();
        QCOMPARE(Browser::items(b.page->cmb_frdep), departments);
    }

    // A college lists its bachelor class, a department all its classes, and
    // the groups of every class whose code starts like the department's.
    void classesOfADepartment_data() {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("classes");
        QTest::newRow("college") << "SE__115C0000:理工學院"
                                 << QStringList({"SE__115B0001:學士班[B]"});
        QTest::newRow("department")
            << "MAT_115D0000:數學系"
            << QStringList(
                   {"MAT_115B0001:學士班[B]", "MAT_115M0001:碩士班[M]", "MAT_115P0001:博士班[P]"});
        QTest::newRow("groups") << "CSI_115D0000:資訊工程學系"
                                << QStringList(
                                       {"CSI_115B0001:學士班[B]", "CSI_115G0101:資訊工程組[G]",
                                        "CSI_115G0102:網路與多媒體組[G]",
                                        "CSI_115G0201:人工智慧組[G]", "CSI_115M0002:碩士班[M]"});
        // Text without a colon loads no classes and sends no statement, as the test below checks.
        QTest::newRow("typed without colon") << "MAT_115D0000" << QStringList();
    }
    void classesOfADepartment() {
        QFETCH(QString, department);
        QFETCH(QStringList, classes);
        Browser b;
        b.open();
        b.fx.dm().clearStatementLog();
        // Typing the text triggers the class load just as a pick does; no class is selected
        // afterward.
        act([&] { b.page->cmb_frdep->setEditText(department); });
        QStringList shown = Browser::items(b.page->cmb_class);
        shown.sort();
        QCOMPARE(shown, classes);
        QCOMPARE(b.page->cmb_class->currentIndex(), -1);
        if (classes.isEmpty()) {
            QVERIFY(b.fx.dm().statementLog().isEmpty());
            return;
        }
        const QString select = QStringLiteral(
            "SELECT department.year as dep_year, department.dep_code as dep_code , "
            "department.DEP_NAME as dep_name, department.DEPYR_CODE as dep_depyr_code, "
            "degree.DEP_NAME as degree_name, degree.DEPYR_CODE as degree_code, department.d_type "
            "as dep_d_type ,degree.d_type FROM academic..tbZT_DEPYEAR college JOIN "
            "academic..tbZT_DEPYEAR department ON (department.parent = college.DEPYR_ID) JOIN "
            "academic..tbZT_DEPYEAR degree ON (degree.parent = department.DEPYR_ID) WHERE "
            "department.year='115'");
        // The department code is the first twelve characters, e.g. "MAT_115D0000". The group
        // branch matches on its first four, "MAT_%", so for "CSI_115D0000" the like "CSI_%" brings
        // in the CSI_115G… groups.
        const QString code = department.left(12);
        QCOMPARE(folded(b.fx.dm().statementLog().last()),
                 select +
                     " AND DEPARTMENT.D_TYPE='C' AND DEGREE.D_TYPE='B' and "
                     "department.depyr_code='" +
                     code + "' UNION " + select +
                     " AND DEPARTMENT.D_TYPE='D' and department.depyr_code='" + code + "' UNION " +
                     select +
                     " AND DEPARTMENT.D_TYPE IN ('B','M','P') AND DEGREE.D_TYPE='G' and "
                     "department.depyr_code like '" +
                     code.left(4) + "%'");
    }

    // Each level empties the level below and the grid; a new department
    // leaves the previous class's programs in their list.
    void choicesCascade() {
        Browser b;
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"));
        QStringList programs = Browser::items(b.page->cmb_desg_program);
        programs.sort();
        QCOMPARE(programs,
                 QStringList({"1150000001:基礎科學學程", "1150000003:數學核心學程",
                              "1150000004:純粹數學專業選修學程", "1150000005:應用數學專業選修學程",
                              "1150000006:統計專業選修學程"}));

        // Looks at the first 13 columns of every row, header included, so a grid whose headers
        // were written does not count as empty.
        const auto gridEmpty = [&] {
            for (int row = 0; row < b.page->adg_desg->rowCount(); ++row)
                for (int column = 0; column < 13; ++column)
                    if (!b.page->adg_desg->cell(column, row).isEmpty())
                        return false;
            return true;
        };
        QVERIFY(!gridEmpty());
        // Editing the program text alone empties the grid without sending a query.
        act([&] { b.page->cmb_desg_program->setEditText(QStringLiteral("1150000004")); });
        QVERIFY(gridEmpty());

        click(b.page->ColorButton7);
        QVERIFY(!gridEmpty());
        // A new class empties both the grid and the program list, leaving no program text.
        QVERIFY(Browser::pick(b.page->cmb_class, QStringLiteral("MAT_115M0001")));
        QVERIFY(gridEmpty());
        QCOMPARE(b.page->cmb_desg_program->count(), 0);
        QCOMPARE(b.page->cmb_desg_program->currentText(), QString());

        QVERIFY(Browser::pick(b.page->cmb_class, QStringLiteral("MAT_115B0001")));
        click(b.page->ColorButton7);
        // A new department reloads the classes and clears the class choice, but the five programs
        // of the earlier class stay listed.
        QVERIFY(Browser::pick(b.page->cmb_frdep, QStringLiteral("PHY_")));
        QVERIFY(gridEmpty());
        QCOMPARE(Browser::items(b.page->cmb_class), QStringList({"PHY_115B0001:學士班[B]"}));
        QCOMPARE(b.page->cmb_class->currentText(), QString());
        QCOMPARE(b.page->cmb_desg_program->count(), 5);
    }

    void programsOfAClass() {
        Browser b;
        b.open();
        QVERIFY(Browser::pick(b.page->cmb_frdep, QStringLiteral("MAT_")));
        b.fx.dm().clearStatementLog();
        // Picking the class sends exactly one statement, the program list query below.
        QVERIFY(Browser::pick(b.page->cmb_class, QStringLiteral("MAT_115B0001")));
        QCOMPARE(b.fx.dm().statementLog().size(), 1);
        QCOMPARE(
            folded(b.fx.dm().statementLog().first()),
            QStringLiteral(
                "select a.rule_year,a.dep_id,a.depyr_code,b.program_seq, a.program_id, "
                "b.program_type_id, b.program_name, b.program_engname, a.program_credit, "
                "b.program_must_sele,b.program_memo,b.program_note, "
                "b.program_dep_id,b.unit_level,g.program_n,g.program_m from (select rule_year, "
                "program_id, dep_id ,depyr_code, program_credit from "
                "tavo_dbase..rule_program_basic union select rule_year, program_id, "
                "class_id,depyr_code, program_credit from tavo_dbase..rule_college_use r ) as a "
                "left outer join tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and "
                "a.program_id=b.program_id left join tavo_dbase..sub_class as d on "
                "a.dep_id=d.class_id left join ( select e.rule_year,e.dep_id, e.program_n, "
                "e.program_m, f.program_id from tavo_dbase..rule_program_selmas e LEFT OUTER "
                "JOIN tavo_dbase..rule_program_seldet f ON e.program_selmas_id = "
                "f.program_selmas_id) as g on a.rule_year=g.rule_year and a.dep_id=g.dep_id and "
                "a.program_id=g.program_id where a.rule_year='115' and "
                "a.depyr_code='MAT_115B0001' order by d.college,d.dep_level,a.dep_id "
                ",b.program_seq"));
        // The college's foundation program reaches the class through its use.
        QVERIFY(Browser::items(b.page->cmb_desg_program)
                    .contains(QStringLiteral("1150000001:基礎科學學程")));
        // Programs are listed but none is chosen.
        QCOMPARE(b.page->cmb_desg_program->currentText(), QString());
    }
    // The class condition always, the program and name conditions only when
    // their texts are not empty.
    void queryConditions_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QStringList>("subjects");
        QTest::newRow("class only") << QString() << QString() << "" << QStringList();
        QTest::newRow("program") << "1150000004" << QString() << " AND a.program_id='1150000004'"
                                 << QStringList({"實變函數論", "複變函數論", "代數導論(二)",
                                                 "拓樸學", "微分幾何", "數論導論"});
        QTest::newRow("name") << QString() << "分析"
                              << " AND d.subject_name like '%分析%'"
                              << QStringList({"數值分析", "迴歸分析", "時間序列分析"});
        QTest::newRow("program and name")
            << "1150000004"
            << "函數"
            << " AND a.program_id='1150000004' AND d.subject_name like '%函數%'"
            << QStringList({"實變函數論", "複變函數論"});
        // "純粹" matches no entry, since entries start with the id, so the text is typed instead;
        // text without a colon yields an empty id, the query sends program_id='' and lists
        // nothing.
        QTest::newRow("program typed without colon")
            << "純粹" << QString() << " AND a.program_id=''" << QStringList();
    }
    void queryConditions() {
        QFETCH(QString, program);
        QFETCH(QString, name);
        QFETCH(QString, conditions);
        QFETCH(QStringList, subjects);
        Browser b;
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"), QString(), name);
        // query() ran once without a program. The program is chosen afterward and the query
        // repeated after clearing the log, so only the second statement is counted.
        if (!program.isEmpty()) {
            if (!Browser::pick(b.page->cmb_desg_program, program))
                act([&] { b.page->cmb_desg_program->setEditText(program); });
            b.fx.dm().clearStatementLog();
            click(b.page->ColorButton7);
        }
        QVERIFY(b.fx.prompt().texts().isEmpty());
        const QStringList sent = b.sent(QStringLiteral("select a.rule_year,a.program_id"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first(),
                 browserHead + " AND a.depyr_code='MAT_115B0001'" + conditions + browserOrder);

        StringGrid* grid = b.page->adg_desg;
        QStringList shown;
        for (int row = 1; row < grid->rowCount(); ++row)
            shown << grid->cell(3, row);
        // With only the class condition the list is long, so it is checked by count against the
        // class's relation rows instead of by names.
        if (conditions.isEmpty()) {
            // Every subject of every program of the class.
            QCOMPARE(grid->rowCount() - 1,
                     b.fx.scalar(QStringLiteral("select count(*) from "
                                                "tavo_dbase..rule_program_relation where "
                                                "rule_year=115 and depyr_code='MAT_115B0001'"))
                         .toInt());
        } else {
            QCOMPARE(shown, subjects);
        }
        // The grid holds exactly the header plus one row per listed subject.
        QCOMPARE(grid->rowCount(), shown.size() + 1);
        QCOMPARE(grid->cell(0, 0), QStringLiteral("系所"));
        QCOMPARE(grid->cell(12, 0), QStringLiteral("系代碼"));
    }

    // What a listed row shows, and the three values the double click reads
    // back from the hidden columns.
    void queryRow() {
        Browser b;
        // Trailing spaces in the English name and a fractional credit, to see the row trim the
        // former ("Real Analysis") and show 2.5 as is.
        b.fx.sql(QStringLiteral("update tavo_dbase..rule_subject set subject_engname='Real "
                                "Analysis  ', subject_credit=2.5 where rule_year=115 and "
                                "subject_name='實變函數論'"));
        // Spaces around the note, which the row keeps as " 分組 ".
        b.fx.sql(QStringLiteral("update tavo_dbase..rule_program_relation set subject_note=' "
                                "分組 ' where program_id=1150000004 and subject_seq=10"));
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"),
                QStringLiteral("1150000004"));
        StringGrid* grid = b.page->adg_desg;
        const int row = Browser::rowOf(grid, 3, realAnalysis);
        // Row 1, so this subject comes first in the program's listing order.
        QCOMPARE(row, 1);
        QStringList cells;
        for (int column = 0; column < 13; ++column)
            cells << grid->cell(column, row);
        const QString sysno = b.fx.scalar(QStringLiteral(
            "select subject_sysno from tavo_dbase..rule_subject where rule_year=115 and "
            "subject_name='實變函數論'"));
        const QString relIdent = b.fx.scalar(
            QStringLiteral(
                "select ident from tavo_dbase..rule_program_relation where program_id=1150000004 "
                "and subject_sysno=") +
            sysno);
        const QString programIdent = b.fx.scalar(QStringLiteral(
            "select ident from tavo_dbase..rule_program_basic where program_id=1150000004"));
        // Column 0 joins the parent and class names, "數學系" + "學士班"; columns 8 and 9 hold program
        // id and serial number, 10 and 11 the relation and program idents, and 12 the department.
        QCOMPARE(cells, QStringList({"數學系學士班", "純粹數學專業選修學程", "MA309", "實變函數論",
                                     "Real Analysis", "2.5", "*高等微積分(二)/#拓樸學", " 分組 ",
                                     "1150000004", sysno, relIdent, programIdent, "MAT_"}));
        // Only columns 10 to 12 are hidden; 8 and 9 stay visible.
        for (int column = 0; column < 13; ++column)
            QCOMPARE(grid->isColumnHidden(column), column >= 10);
    }

    // A program without subjects still gives one row, its subject cells empty.
    void programWithoutSubjects() {
        // A program with no relation row; the left joins still give it one grid row.
        Browser b;
        b.useIn(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"),
                QStringLiteral("1159000001"), QString(), QStringLiteral("空學程"));
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"),
                QStringLiteral("1159000001"));
        StringGrid* grid = b.page->adg_desg;
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->cell(1, 1), QStringLiteral("空學程"));
        // Subject name and serial number cells are empty for that row.
        QCOMPARE(grid->cell(3, 1), QString());
        QCOMPARE(grid->cell(9, 1), QString());
    }

    void queryRefusals_data() {
        QTest::addColumn<QString>("department");
        QTest::addColumn<bool>("chooseClass");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The name check comes first: the "unsafe before the department" row has no department yet
        // still gets this message, not the department one.
        QTest::newRow("unsafe name") << "MAT_115D0000:數學系" << true << "x' or 1=1"
                                     << "中斷執行!輸入資料有安全疑慮!!";
        QTest::newRow("unsafe before the department") << "" << false << "drop table"
                                                      << "中斷執行!輸入資料有安全疑慮!!";
        QTest::newRow("no department") << "" << false << ""
                                       << "請點選系所!!";
        // A department of spaces counts as none.
        QTest::newRow("blank department") << "   " << false << ""
                                          << "請點選系所!!";
        QTest::newRow("no class") << "MAT_115D0000:數學系" << false << ""
                                  << "請點選學制!!";
    }
    void queryRefusals() {
        QFETCH(QString, department);
        QFETCH(bool, chooseClass);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Browser b;
        b.open();
        act([&] { b.page->cmb_frdep->setEditText(department); });
        if (chooseClass)
            QVERIFY(Browser::pick(b.page->cmb_class, QStringLiteral("MAT_115B0001")));
        b.page->e_qsubj->setText(name);
        b.fx.dm().clearStatementLog();
        click(b.page->ColorButton7);
        // Exactly one message is shown; no statement is sent and the grid keeps its two blank
        // rows.
        QCOMPARE(b.fx.prompt().texts(), QStringList({message}));
        QVERIFY(b.fx.dm().statementLog().isEmpty());
        QCOMPARE(b.page->adg_desg->rowCount(), 2);
    }

    // 離開 empties the filter, the lists and the grid and hides the browser.
    void leaving() {
        Browser b;
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"),
                QStringLiteral("1150000004"), QStringLiteral("函數"));
        QCOMPARE(b.page->adg_desg->rowCount(), 3);
        // ColorButton8 is the leave button.
        click(b.page->ColorButton8);
        QVERIFY(b.detail->p_desg->isHidden());
        QCOMPARE(b.page->e_qsubj->text(), QString());
        for (QComboBox* box : {b.page->cmb_frdep, b.page->cmb_class, b.page->cmb_desg_program}) {
            QCOMPARE(box->count(), 0);
            QCOMPARE(box->currentText(), QString());
        }
        QCOMPARE(b.page->adg_desg->rowCount(), 2);
        for (int column = 0; column < 13; ++column)
            QCOMPARE(b.page->adg_desg->cell(column, 1), QString());
    }
    // A double-clicked subject starts an add in the subject panel with its
    // code, names, credits, note and prerequisites copied and the first three
    // locked; what else it carries depends on the class it comes from.
    void doubleClickTakesTheSubject_data() {
        // Columns: the department and class where the subject is kept, its stored code, what the
        // code field should show, the expected mark label, and whether the serial number is
        // carried over. In both rows whose code holds '@' the code field stays empty. The mark is
        // M or P for master and doctoral classes, empty for bachelor and group.
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("depyr");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shownCode");
        QTest::addColumn<QString>("mp");
        QTest::addColumn<bool>("keepsSysno");
        QTest::newRow("bachelor") << "MAT_"
                                  << "MAT_115B0001"
                                  << "MA309"
                                  << "MA309"
                                  << "" << true;
        QTest::newRow("master, provisional code") << "MAT_"
                                                  << "MAT_115M0001"
                                                  << "MA@501"
                                                  << ""
                                                  << "M" << false;
        QTest::newRow("doctoral") << "MAT_"
                                  << "MAT_115P0001"
                                  << "MA601"
                                  << "MA601"
                                  << "P" << false;
        QTest::newRow("group") << "CSI_"
                               << "CSI_115G0101"
                               << "CS@9"
                               << ""
                               << "" << false;
    }
    void doubleClickTakesTheSubject() {
        QFETCH(QString, department);
        QFETCH(QString, depyr);
        QFETCH(QString, code);
        QFETCH(QString, shownCode);
        QFETCH(QString, mp);
        QFETCH(bool, keepsSysno);
        Browser b;
        QString sysno;
        QString pre;
        QString name = realAnalysis;
        // The bachelor case uses the existing MA309 with its prerequisites. The others create
        // subject 1159999001 (credit 3) kept by the tested class, plus program 1159000001 in that
        // class holding it, so the query lists it.
        if (keepsSysno) {
            sysno = b.fx.scalar(QStringLiteral("select subject_sysno from tavo_dbase..rule_subject "
                                               "where rule_year=115 and subject_id='MA309'"));
            pre = QStringLiteral("*高等微積分(二)/#拓樸學");
        } else {
            sysno = QStringLiteral("1159999001");
            name = QStringLiteral("專題討論");
            makeSubject(b.fx, sysno, department, depyr, code, name, QStringLiteral("3"));
            b.useIn(department, depyr, QStringLiteral("1159000001"), sysno,
                    QStringLiteral("研究學程"));
        }
        // A program must be chosen on the sheet first; without one the add is refused with a
        // message, as doubleClickOnTheHeader shows.
        b.chooseProgram(coreMath);
        b.query(department, depyr);
        const int row = Browser::rowOf(b.page->adg_desg, 3, name);
        QVERIFY(row > 0);
        b.fx.prompt().clear();
        // Arguments are row then column; any column works, as doubleClickCopiesTheNote uses column
        // 0.
        act([&] { emit b.page->adg_desg->dblClickCell(row, 3); });

        SubjectDetailPage* d = b.detail;
        QVERIFY(b.fx.prompt().texts().isEmpty());
        // Mode 1 is the add the confirm button later completes; a refused add leaves 0.
        QCOMPARE(d->det_mode(), 1);
        QCOMPARE(d->picked_from_browser, QStringLiteral("true"));
        QCOMPARE(d->e_subject_id->text(), shownCode);
        QCOMPARE(d->e_subject_name->text(), name);
        // The English name is compared with the row's own column 4, since the created subjects use
        // 'Seminar'.
        QCOMPARE(d->e_subject_engname->text(), b.page->adg_desg->cell(4, row));
        QCOMPARE(d->e_subject_credit->text(), QStringLiteral("3"));
        QCOMPARE(d->e_pre_name->text(), pre);
        // A non-empty prerequisite text gives one entry in the second prerequisite list.
        QCOMPARE(d->list_pre_subj2->count(), pre.isEmpty() ? 0 : 1);
        QCOMPARE(d->lab_mp->text(), mp);
        // Only the bachelor case keeps the serial number, in both the sheet's field and the
        // e_subjsysno field; otherwise both are empty.
        QCOMPARE(d->e_subject_sysno->text(), keepsSysno ? sysno : QString());
        QCOMPARE(b.fx.find<QLineEdit>(QStringLiteral("e_subjsysno"))->text(),
                 keepsSysno ? sysno : QString());
        for (QLineEdit* locked : {d->e_subject_id, d->e_subject_name, d->e_subject_credit}) {
            QVERIFY(locked->isReadOnly());
            // Code, name and credits are read-only and tinted 255,255,210; the English name stays
            // editable.
            QCOMPARE(base(locked), QColor(255, 255, 210));
        }
        QVERIFY(!d->e_subject_engname->isReadOnly());
        // Level, term and required/elective stay unchosen, so the user must set them before
        // confirming, as pickedSubjectIsJoined does.
        for (QComboBox* choice : {d->e_subject_level, d->e_subject_seme, d->e_subject_must})
            QCOMPARE(choice->currentIndex(), -1);
    }

    // The note goes across untrimmed.
    void doubleClickCopiesTheNote() {
        Browser b;
        b.chooseProgram(coreMath);
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"),
                QStringLiteral("1150000003"));
        const int row = Browser::rowOf(b.page->adg_desg, 3, QStringLiteral("數學專題研究"));
        QVERIFY(row > 0);
        // Clicking the department column (0) still takes the subject, and the note arrives as
        // stored.
        act([&] { emit b.page->adg_desg->dblClickCell(row, 0); });
        QCOMPARE(b.detail->e_subject_note->text(), QStringLiteral("分組進行"));
    }

    // The header row starts the add (when it is allowed) and copies nothing;
    // the picked flag is set even when the add is refused.
    void doubleClickOnTheHeader_data() {
        QTest::addColumn<bool>("programChosen");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("program chosen") << true << 1 << QStringList();
        QTest::newRow("no program") << false << 0 << QStringList({"請點選學程!!"});
    }
    void doubleClickOnTheHeader() {
        QFETCH(bool, programChosen);
        QFETCH(int, mode);
        QFETCH(QStringList, messages);
        Browser b;
        if (programChosen)
            b.chooseProgram(coreMath);
        else
            b.detail->cmb_program_id->setEditText(QString());
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"));
        // Kept to show that a refused add leaves the name field alone.
        const QString shownName = b.detail->e_subject_name->text();
        // Row 0 is the header; with a program chosen the add still starts but copies nothing, so
        // the name field is emptied.
        act([&] { emit b.page->adg_desg->dblClickCell(0, 3); });
        QCOMPARE(b.fx.prompt().texts(), messages);
        QCOMPARE(b.detail->det_mode(), mode);
        // The flag is a string, set to "true" even when the add is refused.
        QCOMPARE(b.detail->picked_from_browser, QStringLiteral("true"));
        QCOMPARE(b.detail->e_subject_name->text(), programChosen ? QString() : shownName);
        QCOMPARE(b.detail->e_subject_id->text(), QString());
    }

    // Picked, completed and confirmed: the subject is joined to the chosen
    // program under its own serial number.
    void pickedSubjectIsJoined() {
        Browser b;
        b.chooseProgram(coreMath);
        // The subject comes from pure mathematics while coreMath is chosen on the sheet, so the
        // join goes to coreMath.
        b.query(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"), pureMath);
        const int row = Browser::rowOf(b.page->adg_desg, 3, QStringLiteral("拓樸學"));
        QVERIFY(row > 0);
        // Column 9 holds the serial number, used below to find the new relation.
        const QString sysno = b.page->adg_desg->cell(9, row);
        act([&] { emit b.page->adg_desg->dblClickCell(row, 3); });
        SubjectDetailPage* d = b.detail;
        // Index 2 of the level list is stored as 三, checked below.
        d->e_subject_level->setCurrentIndex(2);
        d->e_subject_seme->setCurrentIndex(0);
        d->e_subject_must->setCurrentIndex(1);
        b.fx.prompt().clear();
        click(d->det_btn_sure);
        QCOMPARE(b.fx.prompt().texts(), QStringList({"新增完成!!"}));
        QCOMPARE(b.fx.scalar(QStringLiteral("select subject_level from "
                                            "tavo_dbase..rule_program_relation where "
                                            "program_id=%1 and subject_sysno=%2")
                                 .arg(coreMath, sysno)),
                 QStringLiteral("三"));
        // Confirming sets the flag back to the string "false".
        QCOMPARE(d->picked_from_browser, QStringLiteral("false"));
    }

    // 查詢同課同名科目 lists every use in a bachelor class (or its group) of
    // a subject with the panel's name and credits, whatever its code; the
    // unit that keeps the subject shows in red.
    void overlapListsSameNameAndCredits() {
        Browser b;
        // The existing 近代物理 (code PH202). Below it is added to a CHE bachelor class, a CSI group
        // and a MAT master class; an ECO subject of the same name and credits and an HIS one with
        // 2 credits are also added.
        const QString physics = b.fx.scalar(QStringLiteral(
            "select subject_sysno from tavo_dbase..rule_subject where rule_year=115 and "
            "subject_name='近代物理'"));
        b.useIn(QStringLiteral("CHE_"), QStringLiteral("CHE_115B0001"),
                QStringLiteral("1159000001"), physics, QStringLiteral("化學物理學程"));
        b.useIn(QStringLiteral("CSI_"), QStringLiteral("CSI_115G0101"),
                QStringLiteral("1159000002"), physics, QStringLiteral("資工物理學程"));
        b.useIn(QStringLiteral("MAT_"), QStringLiteral("MAT_115M0001"),
                QStringLiteral("1159000003"), physics, QStringLiteral("碩士物理學程"));
        makeSubject(b.fx, QStringLiteral("1159999001"), QStringLiteral("ECO_"),
                    QStringLiteral("ECO_115B0001"), QStringLiteral("EC999"),
                    QStringLiteral("近代物理"), QStringLiteral("3"));
        b.useIn(QStringLiteral("ECO_"), QStringLiteral("ECO_115B0001"),
                QStringLiteral("1159000004"), QStringLiteral("1159999001"),
                QStringLiteral("經濟物理學程"));
        makeSubject(b.fx, QStringLiteral("1159999002"), QStringLiteral("HIS_"),
                    QStringLiteral("HIS_115B0001"), QStringLiteral("HI999"),
                    QStringLiteral("近代物理"), QStringLiteral("2"));
        b.useIn(QStringLiteral("HIS_"), QStringLiteral("HIS_115B0001"),
                QStringLiteral("1159000005"), QStringLiteral("1159999002"),
                QStringLiteral("歷史物理學程"));

        // Spaces around name and credits are trimmed before they are sent, as the statement below
        // shows with '近代物理' and '3'.
        b.detail->e_subject_name->setText(QStringLiteral(" 近代物理 "));
        b.detail->e_subject_credit->setText(QStringLiteral("3 "));
        b.fx.dm().clearStatementLog();
        // The overlap button switches the tab widget to the overlap page and shows its tab.
        click(b.detail->btn_voerlap);
        QVERIFY(b.fx.prompt().texts().isEmpty());
        QTabWidget* tabs = b.fx.window().desg_bs_page;
        QCOMPARE(tabs->currentWidget(), b.page);
        QVERIFY(isTabShown(b.page));
        // The listing statement is the first one logged after the click.
        QVERIFY(!b.fx.dm().statementLog().isEmpty());
        QCOMPARE(
            folded(b.fx.dm().statementLog().first()),
            QStringLiteral(
                "select a.rule_year,a.program_id,a.dep_id,a.depyr_code,e.dep_name, "
                "a.program_credit, b.general_id, b.program_type_id,b.program_name , c.ident, "
                "c.subject_sysno,c.subject_level,c.subject_seme,c.subject_must_sele, "
                "c.subject_seq,c.subject_note, d.dep_id as priv_dep, d.subject_id, "
                "d.subject_name,d.subject_engname, d.subject_credit,b.program_must_sele, "
                "b.program_memo,b.program_seq,b.program_note,b.unit_level from( select "
                "rule_year,program_id,dep_id ,depyr_code,program_credit from "
                "tavo_dbase..rule_program_basic union select "
                "rule_year,program_id,class_id,depyr_code,program_credit from "
                "tavo_dbase..rule_college_use r) as a left outer join "
                "tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and "
                "a.program_id=b.program_id LEFT JOIN tavo_dbase..rule_program_relation as c on "
                "a.rule_year=c.rule_year and a.dep_id=c.dep_id and a.depyr_code=c.depyr_code "
                "and a.program_id = c.program_id and a.dep_id=c.dep_id lEFT JOIN "
                "tavo_dbase..rule_subject AS d ON c.rule_year=d.rule_year and c.subject_sysno = "
                "d.subject_sysno left join academic..tbzt_depyear as e on "
                "a.depyr_code=e.depyr_code join academic..tbzt_depyear as f on "
                "e.parent=f.depyr_id where a.rule_year='115' and ((e.D_TYPE='B' ) OR "
                "(e.D_TYPE='G' AND f.D_TYPE='B')) and d.subject_name='近代物理' and "
                "d.subject_credit='3' order by e.dep_level,a.dep_id, a.depyr_code, "
                "b.program_seq , c.subject_seq,c.subject_must_sele"));

        StringGrid* grid = b.page->adg_overlap;
        QCOMPARE(grid->cell(0, 0), QStringLiteral("科目系統號"));
        QCOMPARE(grid->cell(10, 0), QStringLiteral("流水號"));
        QStringList units;
        for (int row = 1; row < grid->rowCount(); ++row) {
            const QString dep = grid->cell(1, row);
            units << dep + QLatin1Char('/') + grid->cell(3, row);
            // Red marks the unit that keeps the subject: PHY_ on the row of the existing subject
            // and ECO_ on its own; only column 1 is coloured, never the serial number column.
            const bool keeper = (dep == QLatin1String("PHY_") && grid->cell(0, row) == physics) ||
                                dep == QLatin1String("ECO_");
            QCOMPARE(grid->item(row, 1)->foreground().color() == QColor(Qt::red), keeper);
            QCOMPARE(grid->item(row, 0)->foreground().color() == QColor(Qt::red), false);
            QCOMPARE(grid->cell(5, row), QStringLiteral("3"));
        }
        units.sort();
        // The MAT master use falls outside the bachelor and group types, and the HIS subject
        // differs in credits, so neither is listed.
        QCOMPARE(units, QStringList({"CHE_/PH202", "CSI_/PH202", "ECO_/EC999", "PHY_/PH202"}));
        const int che = Browser::rowOf(grid, 1, QStringLiteral("CHE_"));
        QCOMPARE(grid->cell(2, che), QStringLiteral("化學物理學程"));
        QCOMPARE(grid->cell(4, che), QStringLiteral("近代物理"));
        QCOMPARE(grid->cell(6, che), QStringLiteral("一"));
        QCOMPARE(grid->cell(7, che), QStringLiteral("上"));
        QCOMPARE(grid->cell(8, che), QStringLiteral("選"));
        // Column 10 holds the relation's ident.
        QCOMPARE(grid->cell(10, che),
                 b.fx.scalar(QStringLiteral("select ident from tavo_dbase..rule_program_relation "
                                            "where program_id=1159000001")));

        // ColorButton22 returns to the detail sheet and hides the overlap tab.
        click(b.page->ColorButton22);
        QCOMPARE(tabs->currentWidget(), b.detail);
        QVERIFY(!isTabShown(b.page));
    }

    // A credit stored as 0 shows an empty cell; no match leaves the header
    // row alone; a quote in the name is sent doubled.
    void overlapEdges_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<int>("rows");
        // A 0 credit is sent as '0', matches, and its cell shows empty; a row count of 1 means
        // only the header, unlike the browser's two-row empty grid.
        QTest::newRow("credit 0") << "服務學習"
                                  << "0" << 2;
        QTest::newRow("no match") << "不存在的科目"
                                  << "3" << 1;
        QTest::newRow("quote") << "O'Brien 講座"
                               << "3" << 2;
    }
    void overlapEdges() {
        QFETCH(QString, name);
        QFETCH(QString, credit);
        QFETCH(int, rows);
        Browser b;
        makeSubject(b.fx, QStringLiteral("1159999001"), QStringLiteral("MAT_"),
                    QStringLiteral("MAT_115B0001"), QString(), QStringLiteral("服務學習"),
                    QStringLiteral("0"));
        // The doubled quote is SQL escaping, so the stored name is "O'Brien 講座"; the name typed
        // with one quote must be sent doubled to match it.
        makeSubject(b.fx, QStringLiteral("1159999002"), QStringLiteral("MAT_"),
                    QStringLiteral("MAT_115B0001"), QString(), QStringLiteral("O''Brien 講座"),
                    QStringLiteral("3"));
        // Both subjects are joined to coreMath in the bachelor class, with only the key columns
        // and sequences 90 and 100.
        b.fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                                "depyr_code, program_id, subject_sysno, subject_seq) values (115, "
                                "'MAT_', 'MAT_115B0001', %1, 1159999001, 90), (115, 'MAT_', "
                                "'MAT_115B0001', %1, 1159999002, 100)")
                     .arg(coreMath));
        b.detail->e_subject_name->setText(name);
        b.detail->e_subject_credit->setText(credit);
        click(b.detail->btn_voerlap);
        QVERIFY(b.fx.prompt().texts().isEmpty());
        StringGrid* grid = b.page->adg_overlap;
        QCOMPARE(grid->rowCount(), rows);
        if (rows > 1) {
            // The first data row shows the name as typed and the credit, except that 0 shows as an
            // empty cell.
            QCOMPARE(grid->cell(4, 1), name);
            QCOMPARE(grid->cell(5, 1), credit == QLatin1String("0") ? QString() : credit);
        }
    }
};

KEGUI_TEST_MAIN(OverlapTest)
#include "tst_overlap.moc"
