// The rule check on the page 課規工具: a clean unit has no findings; a 114
// changed to hold one case of each finding lists them with their numbers, and
// a double-click on each turns the real window to the page and row where it
// is mended.
#include "app/mainwindow.h"
#include "programs/programbasicpage.h"
#include "programs/programselpage.h"
#include "rules/rulebasicpage.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectgrouppage.h"
#include "rules/subjectselpage.h"
#include "support/fixture.h"
#include "widgets/colorbutton.h"
#include "widgets/stringgrid.h"
#include "yeartools/yeartoolspage.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <memory>

using namespace kegui;
using namespace kegui::test;

namespace {

// The class that breakRules changes. The clean test uses MAT_115B0001.
const QString unit114 = QStringLiteral("MAT_114B0001");

using F = RuleFinding;

} // namespace

// init builds a fresh fixture for every test, so the changes made by breakRules never reach
// another test.
class TestRuleCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> fx;

    QString scalar(const QString& sql) { return fx->scalar(sql); }

    // This is not filtered by unit, so PH202 of another department is found too.
    QString sysno(const QString& code) {
        return scalar(QStringLiteral("select subject_sysno from tavo_dbase..rule_subject where "
                                     "rule_year=114 and subject_id='%1'")
                          .arg(code));
    }

    // The program is looked up by name among the MAT_ programs of 114.
    QString program(const QString& name) {
        return scalar(QStringLiteral("select program_id from tavo_dbase..rule_program_basic "
                                     "where rule_year=114 and dep_id='MAT_' and program_name='%1'")
                          .arg(name));
    }

    // Looks up a subject choice group by its seq within unit114.
    QString selmas(int seq) {
        return scalar(QStringLiteral("select subject_selmas_id from "
                                     "tavo_dbase..rule_subject_selmas where depyr_code='%1' and "
                                     "seq=%2")
                          .arg(unit114)
                          .arg(seq));
    }

    // One case of each finding in the mathematics bachelor class of 114.
    void breakRules() {
        // The year and unit filter shared by rule_basic_definition and rule_program_selmas.
        const QString unit =
            QStringLiteral(" where rule_year=114 and depyr_code='") + unit114 + QLatin1Char('\'');
        const QString core = program(QStringLiteral("數學核心學程"));
        // The core program's credit becomes 20 while its required subjects total 23, which is an
        // error.
        fx->sql(QStringLiteral("update tavo_dbase..rule_program_basic set program_credit=20 where "
                               "program_id=") +
                core);
        // A credit of 30 against subjects that total only 15.
        fx->sql(QStringLiteral("update tavo_dbase..rule_program_basic set program_credit=30 where "
                               "program_id=") +
                program(QStringLiteral("應用數學專業選修學程")));
        // M=5 in choice group 2, which holds N=3.
        fx->sql(QStringLiteral("update tavo_dbase..rule_subject_selmas set subject_m=5 where "
                               "subject_selmas_id=") +
                selmas(2));
        // A least credit of 12 in group 1, where choosing 2 subjects gives at most 6.
        fx->sql(QStringLiteral("update tavo_dbase..rule_subject_selmas set least_credit=12 where "
                               "subject_selmas_id=") +
                selmas(1));
        // MA315 is added to group 1 although it is not in that program, which gives a warning.
        fx->sql(QStringLiteral("insert tavo_dbase..rule_subject_seldet (subject_selmas_id, "
                               "rule_year, subject_sysno) values (%1, 114, %2)")
                    .arg(selmas(1), sysno(QStringLiteral("MA315"))));
        // A graduate credit of 25, below the 45 required credits and the 29 credits of the
        // required programs.
        fx->sql(QStringLiteral("update tavo_dbase..rule_basic_definition set graduate_credit=25") +
                unit);
        // A second row of MA101 in the core program, so the subject is listed twice.
        fx->sql(QStringLiteral("insert tavo_dbase..rule_program_relation (rule_year, dep_id, "
                               "depyr_code, program_id, subject_sysno, subject_level, "
                               "subject_seme, subject_must_sele, subject_seq) values (114, "
                               "'MAT_', '%1', %2, %3, '一', '上', '必', 90)")
                    .arg(unit114, core, sysno(QStringLiteral("MA101"))));
        // A prerequisite PH202, which no program of the class holds.
        fx->sql(QStringLiteral("insert tavo_dbase..rule_subject_previous (rule_year, dep_id, "
                               "depyr_code, program_id, subject_sysno, pre_type, "
                               "pre_subject_sysno) values (114, 'MAT_', '%1', %2, %3, '*', %4)")
                    .arg(unit114, program(QStringLiteral("純粹數學專業選修學程")),
                         sysno(QStringLiteral("MA309")), sysno(QStringLiteral("PH202"))));
        // A program with no subjects. Its program_dna is its own id.
        fx->sql(QStringLiteral("insert tavo_dbase..rule_program_basic (program_id, rule_year, "
                               "dep_id, depyr_code, program_type_id, program_must_sele, "
                               "program_credit, program_name, program_seq, program_dna) values "
                               "(1149999902, 114, 'MAT_', '%1', '4', '選', 12, '數學教育學程', "
                               "50, 1149999902)")
                    .arg(unit114));
        // A group with no subjects.
        fx->sql(QStringLiteral("insert tavo_dbase..rule_subject_group (subject_group_id, "
                               "rule_year, dep_id, depyr_code, subject_group_name, group_seq) "
                               "values (1149999901, 114, 'MAT_', '%1', '幾何學群', 40)")
                    .arg(unit114));
        // An application credit of 9 gives both an error (required 12 exceed 9) and a warning (9
        // differs from 12).
        fx->sql(QStringLiteral("update tavo_dbase..rule_college_use set program_credit=9 where "
                               "rule_year=114 and class_id='MAT_'"));
        // M=4 for program choices, where N=3.
        fx->sql(QStringLiteral("update tavo_dbase..rule_program_selmas set program_m=4") + unit);
    }

    // The log is cleared just before the click, so sentStatements then holds only the check's
    // statements.
    YearToolsPage& check(const QString& depyrCode, const QString& year) {
        YearToolsPage& page = *fx->window().yearToolsPage;
        if (!fx->chooseUnit(depyrCode, year))
            QTest::qFail("unit not found", __FILE__, __LINE__);
        fx->dm().clearStatementLog();
        click(page.btn_check);
        return page;
    }

private slots:
    // The old fixture is destroyed before the new one is made, so two never exist at once.
    void init() {
        fx.reset();
        fx = std::make_unique<AppFixture>();
        QVERIFY(fx->loginAsAdmin());
    }

    void cleanupTestCase() { fx.reset(); }

    // The 115 class is untouched by breakRules.
    void cleanUnitHasNoFindings() {
        YearToolsPage& page = check(QStringLiteral("MAT_115B0001"), QStringLiteral("115"));
        QCOMPARE(fx->prompt().errors(), QStringList());
        QStringList texts;
        for (const RuleFinding& finding : page.findings())
            texts.append(finding.text);
        QCOMPARE(texts, QStringList());
        QCOMPARE(page.lab_check_counts->text(), QStringLiteral("沒有發現問題"));
    }

    void oneOfEachFinding() {
        breakRules();
        YearToolsPage& page = check(unit114, QStringLiteral("114"));
        QCOMPARE(fx->prompt().errors(), QStringList());
        // The check only reads.
        for (const QString& sent : sentStatements(fx->dm()))
            QVERIFY2(sent.startsWith(QStringLiteral("select"), Qt::CaseInsensitive),
                     qPrintable(sent));

        // Eight errors and six warnings, matching the counts label checked below.
        const QStringList expected = {
            "錯誤|必修學分 45 學分超過最低畢業學分 25 學分。",
            "錯誤|必修學程「數學核心學程」、「基礎科學學程」共 29 學分，超過最低畢業學分 25 學分。",
            "錯誤|學程「數學核心學程」的必修科目共 23 學分，超過學程學分 20 學分。",
            "錯誤|學程「應用數學專業選修學程」的科目合計只有 15 學分，達不到學程學分 30 學分。",
            "錯誤|學程「基礎科學學程」的必修科目共 12 學分，超過學程學分 9 學分。",
            "錯誤|學程「純粹數學專業選修學程」的科目N選M（第 1 組）的最低學分 12 學分，任選 2 "
            "科最多只有 6 學分。",
            "錯誤|學程「應用數學專業選修學程」的科目N選M（第 2 組）的 M=5 大於 N=3。",
            "錯誤|學程N選M的 M=4 大於 N=3。",
            "警告|科目「線性代數(一)」在學程「數學核心學程」中列了兩次以上。",
            "警告|學程「數學教育學程」沒有任何科目。",
            "警告|學程「純粹數學專業選修學程」的科目N選M（第 1 組）的科目「數值分析 "
            "(MA315)」已不在該學程中。",
            "警告|科目「實變函數論 (MA309)」的先修科目「近代物理 (PH202)」不在本學制任何學程中。",
            "警告|課群或學群「幾何學群」沒有任何科目。",
            "警告|基礎學程「基礎科學學程」適用於「數學系」的應修學分 9 學分，與學程學分 12 "
            "學分不同。",
        };
        QStringList got;
        // Row 0 is the header. Each row becomes severity|text from columns 0 and 1.
        for (int row = 1; row < page.adg_check->rowCount(); ++row)
            got.append(page.adg_check->cell(0, row) + QLatin1Char('|') +
                       page.adg_check->cell(1, row));
        // Compared sorted, so order is checked only by severity: errors before warnings.
        QStringList sortedGot = got;
        QStringList sortedWant = expected;
        sortedGot.sort();
        sortedWant.sort();
        QCOMPARE(sortedGot, sortedWant);
        // Errors first.
        QVERIFY(got.first().startsWith(QStringLiteral("錯誤")));
        QVERIFY(got.last().startsWith(QStringLiteral("警告")));
        QCOMPARE(page.lab_check_counts->text(), QStringLiteral("錯誤 8　警告 6"));
    }

    // A double-click on a finding turns the window to the page and row
    // where it is mended.
    void doubleClickOpensThePage() {
        breakRules();
        YearToolsPage& page = check(unit114, QStringLiteral("114"));
        Tf_rule_bs& window = fx->window();
        const QList<RuleFinding> findings = page.findings();
        QVERIFY(!findings.isEmpty());
        QSet<int> placesSeen;
        for (int i = 0; i < findings.size(); ++i) {
            const RuleFinding& finding = findings[i];
            // The previous double-click turned the window away, so the check page is shown again
            // first.
            turnTo(&page);
            fx->prompt().clear();
            // Row i+1 skips the header, which relies on the grid listing the findings in
            // findings() order.
            emit page.adg_check->cellDoubleClicked(i + 1, 1);
            const QString where = QStringLiteral("finding %1: %2").arg(i + 1).arg(finding.text);
            QVERIFY2(fx->prompt().errors().isEmpty(), qPrintable(where));
            placesSeen.insert(finding.place);
            const QString program = QString::number(finding.program);
            switch (finding.place) {
            case F::RuleBasics:
                QCOMPARE(window.Page_bs->currentWidget(), window.tabBs);
                QCOMPARE(window.desg_bs_page->currentWidget(), window.ruleBasicPage);
                break;
            case F::Program:
            case F::Application: {
                QCOMPARE(window.Page_bs->currentWidget(), window.tabProgram);
                // A department keeps no applications: its program list instead.
                QCOMPARE(window.Page_prg->currentWidget(), window.programBasicPage);
                StringGrid* grid = window.programBasicPage->adg_program;
                // Findings naming 基礎科學學程, and those with program 0, are checked only for the page,
                // not the selected row.
                if (finding.place == F::Program && finding.program != 0 &&
                    !finding.text.contains(QStringLiteral("基礎科學學程")))
                    QCOMPARE(grid->cell(1, grid->currentRow()), program);
                break;
            }
            case F::ProgramSubject: {
                QCOMPARE(window.Page_bs->currentWidget(), window.tabBs);
                QCOMPARE(window.desg_bs_page->currentWidget(), window.subjectDetailPage);
                QVERIFY2(window.subjectDetailPage->cmb_program_id->currentText().startsWith(
                             program + QLatin1Char(':')),
                         qPrintable(where));
                if (finding.subject) {
                    StringGrid* grid = window.subjectDetailPage->adg_bs_det;
                    // Column 16 of the detail grid is compared with the finding's subject number.
                    QCOMPARE(grid->cell(16, grid->currentRow()), QString::number(finding.subject));
                }
                break;
            }
            case F::SubjectChoice: {
                QCOMPARE(window.desg_bs_page->currentWidget(), window.subjectSelPage);
                StringGrid* grid = window.subjectSelPage->adg_subjsel;
                QCOMPARE(grid->cell(3, grid->currentRow()), QString::number(finding.id));
                break;
            }
            case F::SubjectGroup: {
                QCOMPARE(window.desg_bs_page->currentWidget(), window.subjectGroupPage);
                StringGrid* grid = window.subjectGroupPage->adg_group;
                QCOMPARE(grid->cell(1, grid->currentRow()), QString::number(finding.id));
                break;
            }
            case F::ProgramChoice:
                QCOMPARE(window.Page_prg->currentWidget(), window.programSelPage);
                break;
            }
        }
        // Seven places, one per case of the switch, so every place is reached by at least one
        // finding.
        QCOMPARE(placesSeen.size(), 7);
    }
};

KEGUI_TEST_MAIN(TestRuleCheck)
#include "tst_rulecheck.moc"
