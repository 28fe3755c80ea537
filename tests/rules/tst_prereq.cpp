// The prerequisite sheet: candidates of the unit, sorting them into the
// prerequisite and background lists, removing stored entries with the Delete
// key, storing with 確定 and leaving with 離開, and the copy when a subject is
// added, on a copy of the demo data.
#include "data/session.h"
#include "rules/prereqpage.h"
#include "rules/subjectdetailpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/page.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// The math department's pure-math program; its first subject 實變函數論 has
// the prerequisite 高等微積分(二) and the background subject 拓樸學.
const QString pureMath = QStringLiteral("1150000004");
// realAnalysis is the number the subject panel must show after the grid click. prerequisite and
// background are the exact list texts the sheet is expected to load for that subject, so the tests
// can compare whole entries rather than parts.
const QString realAnalysis = QStringLiteral("1150000022");
const QString prerequisite = QStringLiteral("純粹數學專業選修學程=1150000017:高等微積分(二)");
const QString background = QStringLiteral("純粹數學專業選修學程=1150000025:拓樸學");

// Each test builds its own Sheet. The constructor walks the window to the prerequisite sheet, and
// the helpers read the database and the statement log or drive the sheet's lists the way a user
// would.
class Sheet {
public:
    // fx owns the window, so subjects and page point into it and are only usable while this Sheet
    // lives.
    AppFixture fx;
    SubjectDetailPage* subjects = nullptr;
    PrereqPage* page = nullptr;

    // Logs in, picks the pure-math program and opens the sheet for 實變函數論.
    Sheet() {
        subjects = fx.window().subjectDetailPage;
        page = fx.window().prereqPage;
        enterUnit(fx, QStringLiteral("MAT_115B0001"));
        QComboBox* box = subjects->cmb_program_id;
        // The program box is matched by the start of its text, and the index must be found before
        // it is set.
        const int index = box->findText(pureMath, Qt::MatchStartsWith);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
        // signal is emitted by hand to make the panel load the program's subjects.
        act([box, index] { emit box->activated(index); });
        // Clicking row 1, column 2 of the subject grid selects the program's first subject, and
        // the next check confirms it is 實變函數論.
        act([this] { emit subjects->adg_bs_det->clickCell(1, 2); });
        QCOMPARE(subjects->e_subject_sysno->text(), realAnalysis);
        click(subjects->btn_pre_subj);
        // Clearing prompts and the statement log here leaves only what each test's own actions
        // produce. Without it, the loading queries would break the checks that expect an empty
        // log.
        fx.prompt().clear();
        fx.dm().clearStatementLog();
    }

    // Rows stored for `sysno` in the pure-math program, as type:number.
    QStringList stored(const QString& sysno = realAnalysis) {
        // Reads the table directly so checks see what was really stored, not what the widgets
        // show. The sort puts '#' rows before '*' rows, since '#' comes first in ASCII, so the
        // seed data reads as "#:1150000025", "*:1150000017" regardless of insertion order.
        const ResultSet rows =
            fx.sql(QStringLiteral("select pre_type, pre_subject_sysno from "
                                  "tavo_dbase..rule_subject_previous where rule_year=115 and "
                                  "depyr_code='MAT_115B0001' and program_id=1150000004 and "
                                  "subject_sysno=") +
                   sysno + QStringLiteral(" order by pre_type, pre_subject_sysno"));
        QStringList texts;
        for (const auto& row : rows.rows)
            texts << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString();
        return texts;
    }

    // Keeps the logged statements whose folded text starts with `start`, in log order. The prefix
    // is compared against folded text, so it must be written the way folding leaves it.
    QStringList statements(const QString& start) {
        QStringList found;
        for (const QString& text : fx.dm().statementLog())
            if (folded(text).startsWith(start))
                found << folded(text);
        return found;
    }

    // Sets the radio index first (0 for the prerequisite list, 1 for background) so that the
    // double-click, which does the sorting, sends the entry to the chosen list. The candidate must
    // match exactly, program name included.
    void pick(const QString& entry, int kind) {
        page->setRg_pre_subjIndex(kind);
        const QList<QListWidgetItem*> hits =
            page->list_pre_subj->findItems(entry, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(entry));
        page->list_pre_subj->setCurrentItem(hits.first());
        act([this, &hits] { emit page->list_pre_subj->itemDoubleClicked(hits.first()); });
    }

    // Selects the row, then sends a real Delete key through QTest so the list's own key handling
    // runs, confirmation prompt included.
    void pressDelete(QListWidget* list, int row) {
        list->setCurrentRow(row);
        act([list] { QTest::keyClick(list, Qt::Key_Delete); });
    }

    // Builds the where clause the sheet is expected to use for a single stored row. Unlike
    // stored(), every value is quoted, and dep_id comes from the session so it matches whatever
    // department the login set.
    QString where(const QString& type, const QString& preSysno) {
        return QStringLiteral("where rule_year='115' and dep_id='") + fx.session().cur_dep_id +
               QStringLiteral("' and depyr_code='MAT_115B0001' and program_id='1150000004' and "
                              "subject_sysno='1150000022' and pre_type='") +
               type + QStringLiteral("' and pre_subject_sysno='") + preSysno + QStringLiteral("'");
    }
};

} // namespace

class PrereqTest : public QObject {
    Q_OBJECT

private slots:
    void openingListsTheUnitsSubjects() {
        Sheet sheet;
        PrereqPage& page = *sheet.page;
        QVERIFY(isTabShown(&page));
        QCOMPARE(sheet.fx.window().desg_bs_page->currentWidget(), &page);
        QCOMPARE(page.e_programid->text(), pureMath);
        QCOMPARE(page.e_subjsysno->text(), realAnalysis);
        // The radio starts on the prerequisite list.
        QCOMPARE(page.rg_pre_subjIndex(), 0);
        // Every subject of every program of the class, own and the college's.
        const QStringList candidates = itemTexts(page.list_pre_subj);
        QVERIFY(candidates.contains(background));
        // Exactly one candidate carries the prerequisite's number and name, yet the stored text
        // itself is absent. So that candidate names a different program than the stored entry
        // does.
        QCOMPARE(candidates.filter(QStringLiteral("=1150000017:高等微積分(二)")).size(), 1);
        // A candidate names the program that holds the subject.
        QVERIFY(!candidates.contains(prerequisite));
        QVERIFY(candidates.size() > 6);
        // Each stored row is loaded into its own list, one prerequisite and one background.
        QCOMPARE(itemTexts(page.list_pre_subj2), QStringList({prerequisite}));
        QCOMPARE(itemTexts(page.list_pre_subj3), QStringList({background}));
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
    }

    // Each row gives the filter typed, the condition expected in the candidate query and the
    // prompts expected. In the second row the quote in O'Neil is doubled inside the SQL literal,
    // and since no subject matches, the no-data message appears.
    void candidateFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("part of a name")
            << QStringLiteral("微積分") << QStringLiteral(" and d.subject_name like '%微積分%'")
            << QStringList();
        QTest::newRow("quote doubled")
            << QStringLiteral("O'Neil") << QStringLiteral(" and d.subject_name like '%O''Neil%'")
            << QStringList({"目前無科目資料，請先維護科目資料!!"});
    }

    void candidateFilter() {
        QFETCH(QString, filter);
        QFETCH(QString, condition);
        QFETCH(QStringList, messages);
        Sheet sheet;
        PrereqPage& page = *sheet.page;
        page.Edit2->setText(filter);
        click(page.btn_qpre_subj);
        QCOMPARE(sheet.fx.prompt().texts(), messages);
        // The last logged statement is the candidate query. The filter's condition is appended
        // after the unit code and before the order by, for example " and d.subject_name like
        // '%微積分%'".
        const QString sql = sheet.fx.dm().statementLog().last();
        QCOMPARE(
            folded(sql),
            folded(QStringLiteral(
                       "select a.rule_year,b.program_id,a.dep_id,a.depyr_code,e.short_name, "
                       "a.program_credit, b.general_id, b.program_type_id,b.program_name , "
                       "c.subject_sysno, d.subject_name, d.subject_credit,b.program_must_sele, "
                       "b.program_memo,b.program_seq,b.program_note,b.unit_level from( "
                       "select rule_year,program_id,dep_id ,depyr_code, program_credit from "
                       "tavo_dbase..rule_program_basic union select "
                       "rule_year,program_id,class_id,depyr_code, program_credit from "
                       "tavo_dbase..rule_college_use r) as a left outer join "
                       "tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and "
                       "a.program_id=b.program_id LEFT JOIN tavo_dbase..rule_program_relation "
                       "as c on a.rule_year=c.rule_year and a.dep_id=c.dep_id and "
                       "a.depyr_code=c.depyr_code and a.program_id = c.program_id lEFT JOIN "
                       "tavo_dbase..rule_subject AS d ON c.rule_year=d.rule_year and "
                       "c.subject_sysno = d.subject_sysno left join tavo_dbase..sub_class as "
                       "e on a.dep_id=e.class_id where a.rule_year='115' and a.dep_id='") +
                   sheet.fx.session().cur_dep_id +
                   QStringLiteral("' and a.depyr_code='MAT_115B0001'") + condition +
                   QStringLiteral(" order by b.program_id,b.program_seq ,c.subject_seq")));
        const QStringList candidates = itemTexts(page.list_pre_subj);
        // The candidate list is empty exactly when a message was shown, and every remaining
        // candidate contains the filter text.
        QCOMPARE(candidates.isEmpty(), !messages.isEmpty());
        for (const QString& entry : candidates)
            QVERIFY2(entry.contains(filter), qPrintable(entry));
        // The sheet stays open either way.
        QVERIFY(isTabShown(&page));
    }

    // The tail of the refusal depends on which list already holds the entry: it names the other
    // list, or only reports a repeat when the same list is chosen twice.
    void sortingRefusesRepeats_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("tail");
        QTest::newRow("prerequisite, then background")
            << 0 << 1 << QStringLiteral(" 已列入『先修科目』，重複選項，請確認!!");
        QTest::newRow("background, then prerequisite")
            << 1 << 0 << QStringLiteral(" 已列入『背景科目』，重複選項，請確認!!");
        QTest::newRow("prerequisite twice") << 0 << 0 << QStringLiteral(" 重複選項，請確認!!");
        QTest::newRow("background twice") << 1 << 1 << QStringLiteral(" 重複選項，請確認!!");
    }

    // The whole entry is compared: a pick is refused when either list has it.
    void sortingRefusesRepeats() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, tail);
        Sheet sheet;
        // value(0) gives an empty string if the subject is missing, and pick then fails its own
        // check.
        const QString entry =
            itemTexts(sheet.page->list_pre_subj).filter(QStringLiteral("=1150000016:")).value(0);
        sheet.pick(entry, first);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        const QStringList prerequisites = itemTexts(sheet.page->list_pre_subj2);
        const QStringList backgrounds = itemTexts(sheet.page->list_pre_subj3);
        // A new pick is appended at the end of its list.
        QCOMPARE((first == 0 ? prerequisites : backgrounds).last(), entry);
        sheet.pick(entry, second);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({entry + tail}));
        QCOMPARE(itemTexts(sheet.page->list_pre_subj2), prerequisites);
        QCOMPARE(itemTexts(sheet.page->list_pre_subj3), backgrounds);
        // Sorting only touches widgets; no SQL runs until 確定.
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
    }

    // New picks land in the chosen list; 確定 inserts only what is not stored
    // yet, shows the names and returns to the subject grid.
    void savingStoresNewEntriesOnce() {
        Sheet sheet;
        PrereqPage& page = *sheet.page;
        const QStringList candidates = itemTexts(page.list_pre_subj);
        const QString calculus = candidates.filter(QStringLiteral("=1150000016:")).value(0);
        const QString algebra = candidates.filter(QStringLiteral("=1150000018:")).value(0);
        QVERIFY(!calculus.isEmpty() && !algebra.isEmpty());
        sheet.pick(calculus, 0);
        sheet.pick(algebra, 1);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QCOMPARE(itemTexts(page.list_pre_subj2), QStringList({prerequisite, calculus}));
        QCOMPARE(itemTexts(page.list_pre_subj3), QStringList({background, algebra}));

        // ColorButton1 is 確定.
        click(page.ColorButton1);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        const QString values =
            QStringLiteral(
                "insert tavo_dbase..rule_subject_previous (rule_year, "
                "dep_id,depyr_code,program_id, subject_sysno, pre_type,pre_subject_sysno, "
                "create_date, update_date) values('115','") +
            sheet.fx.session().cur_dep_id +
            QStringLiteral("','MAT_115B0001','1150000004','1150000022','%1','%2', getdate(), "
                           "getdate())");
        // Only the two new picks are inserted, prerequisites first, marked '*' for prerequisite
        // and '#' for background. The already stored 1150000017 and 1150000025 produce no insert.
        QCOMPARE(
            sheet.statements(QStringLiteral("insert")),
            QStringList({folded(values.arg(QStringLiteral("*"), QStringLiteral("1150000016"))),
                         folded(values.arg(QStringLiteral("#"), QStringLiteral("1150000018")))}));
        // The first lookup checks the first prerequisite, the stored 1150000017, which shows each
        // entry is looked up before any insert is decided.
        QCOMPARE(sheet.statements(QStringLiteral("select * from tavo_dbase..rule_subject_previous"))
                     .first(),
                 folded(QStringLiteral("select * from tavo_dbase..rule_subject_previous ") +
                        sheet.where(QStringLiteral("*"), QStringLiteral("1150000017"))));
        QCOMPARE(sheet.stored(),
                 QStringList({"#:1150000018", "#:1150000025", "*:1150000016", "*:1150000017"}));
        // The subject name is the text after the first colon, so "…=1150000016:X" yields X.
        const QString calculusName = calculus.mid(calculus.indexOf(QLatin1Char(':')) + 1);
        const QString algebraName = algebra.mid(algebra.indexOf(QLatin1Char(':')) + 1);
        // The panel text lists prerequisites, then backgrounds, each as its mark and name followed
        // by "/". The grid cell holds the same text without the final slash.
        QCOMPARE(sheet.subjects->e_pre_name->text(),
                 QStringLiteral("*高等微積分(二)/*") + calculusName + QStringLiteral("/#拓樸學/#") +
                     algebraName + QStringLiteral("/"));
        QVERIFY(!isTabShown(&page));
        QCOMPARE(sheet.fx.window().desg_bs_page->currentWidget(), sheet.subjects);
        QVERIFY(sheet.subjects->btn_pre_subj->isHidden());
        QCOMPARE(sheet.subjects->adg_bs_det->cell(9, 1),
                 QStringLiteral("*高等微積分(二)/*") + calculusName + QStringLiteral("/#拓樸學/#") +
                     algebraName);

        // The same lists again insert nothing.
        sheet.fx.dm().clearStatementLog();
        // The handler is called directly because the sheet is no longer shown; a second save of
        // the same lists finds every row stored.
        act([&page] { page.ColorButton1Click(); });
        QVERIFY(sheet.statements(QStringLiteral("insert")).isEmpty());
        QCOMPARE(sheet.stored().size(), 4);
    }

    // Clearing the lists bypasses the Delete handler, so nothing is deleted; saving then leaves an
    // empty text and returns to the subject page.
    void savingEmptyListsClearsTheText() {
        Sheet sheet;
        sheet.page->list_pre_subj2->clear();
        sheet.page->list_pre_subj3->clear();
        click(sheet.page->ColorButton1);
        QCOMPARE(sheet.subjects->e_pre_name->text(), QString());
        QVERIFY(sheet.statements(QStringLiteral("insert")).isEmpty());
        QCOMPARE(sheet.fx.window().desg_bs_page->currentWidget(), sheet.subjects);
    }

    // Entries saved without a subject would be stored under no subject.
    void savingWithoutASubjectIsRefused() {
        // With no subject number the save stops at the prompt: no SQL runs and the sheet stays
        // open.
        Sheet sheet;
        sheet.page->e_subjsysno->clear();
        click(sheet.page->ColorButton1);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請先點選科目!!"}));
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        QVERIFY(isTabShown(sheet.page));
    }

    void deleteKey_data() {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("yes");
        QTest::newRow("prerequisite, yes") << false << true;
        QTest::newRow("background, yes") << true << true;
        QTest::newRow("background, no") << true << false;
    }

    // The stored row goes at once and stays gone after leaving unsaved.
    void deleteKey() {
        QFETCH(bool, background);
        QFETCH(bool, yes);
        Sheet sheet;
        QListWidget* list = background ? sheet.page->list_pre_subj3 : sheet.page->list_pre_subj2;
        const QString entry = list->item(0)->text();
        const QString type = background ? QStringLiteral("#") : QStringLiteral("*");
        const QString preSysno =
            background ? QStringLiteral("1150000025") : QStringLiteral("1150000017");
        // The answer is queued before the key press because the question is asked while the key is
        // handled.
        sheet.fx.prompt().answer(yes);
        sheet.pressDelete(list, 0);
        QStringList texts = {QStringLiteral("確定刪除『") + entry + QStringLiteral("』之科目?")};
        // A refused deletion shows only the question, keeps the entry and runs no SQL.
        if (!yes) {
            QCOMPARE(sheet.fx.prompt().texts(), texts);
            QCOMPARE(list->count(), 1);
            QVERIFY(sheet.fx.dm().statementLog().isEmpty());
            return;
        }
        QCOMPARE(sheet.fx.prompt().texts(), texts << QStringLiteral("刪除成功!"));
        QCOMPARE(list->count(), 0);
        // One delete runs, aimed at the single row given by the entry's type and subject number.
        QCOMPARE(sheet.statements(QStringLiteral("delete")),
                 QStringList({folded(QStringLiteral("delete tavo_dbase..rule_subject_previous ") +
                                     sheet.where(type, preSysno))}));
        // ColorButton2 is 離開. Leaving unsaved does not bring the deleted row back, so only the row
        // of the other list remains stored.
        click(sheet.page->ColorButton2);
        QVERIFY(!isTabShown(sheet.page));
        QCOMPARE(sheet.stored(), QStringList({background ? "*:1150000017" : "#:1150000025"}));
    }

    // Row 1 is the fresh pick, which was never stored. It leaves the list with the success
    // message, but no delete statement runs.
    void deletingAnUnstoredEntry() {
        Sheet sheet;
        sheet.pick(
            itemTexts(sheet.page->list_pre_subj).filter(QStringLiteral("=1150000016:")).value(0),
            0);
        sheet.fx.prompt().answer(true);
        sheet.pressDelete(sheet.page->list_pre_subj2, 1);
        QCOMPARE(sheet.fx.prompt().last(), QStringLiteral("刪除成功!"));
        QCOMPARE(itemTexts(sheet.page->list_pre_subj2), QStringList({prerequisite}));
        QVERIFY(sheet.statements(QStringLiteral("delete")).isEmpty());
        // Other keys and an empty selection do nothing.
        sheet.fx.prompt().clear();
        sheet.page->list_pre_subj2->setCurrentRow(0);
        // Backspace is not handled as a deletion.
        act([&sheet] { QTest::keyClick(sheet.page->list_pre_subj2, Qt::Key_Backspace); });
        sheet.page->list_pre_subj3->clear();
        // The handler is called directly because the background list is empty and has no row to
        // select.
        act([&sheet] { sheet.page->list_pre_subj3KeyDown(Qt::Key_Delete, Qt::NoModifier); });
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        // Both seeded rows are still stored.
        QCOMPARE(sheet.stored().size(), 2);
    }

    // A subject added with prerequisites gets them under its own number, even
    // when the sheet still holds the number of the subject it was taken from.
    void addingCopiesPrerequisitesToTheNewSubject() {
        Sheet sheet;
        // Leaving first means the sheet is closed while it still holds the source subject's
        // number.
        click(sheet.page->ColorButton2);
        // The panel shows the subject the entries come from again.
        act([&sheet] { emit sheet.subjects->adg_bs_det->clickCell(1, 2); });
        const QString added = QStringLiteral("1150000023");
        QCOMPARE(sheet.stored(added), QStringList());
        // The copy stores the source rows under the new number with their types unchanged and
        // leaves the source rows in place, and the sheet switches to the new number.
        act([&sheet, &added] { sheet.subjects->copy_pre_subjects(added, QString()); });
        QCOMPARE(sheet.page->e_subjsysno->text(), added);
        QCOMPARE(sheet.stored(added), QStringList({"#:1150000025", "*:1150000017"}));
        QCOMPARE(sheet.stored(), QStringList({"#:1150000025", "*:1150000017"}));
    }
};

// QtTest runs the private slots in declaration order, calling each _data slot before its test
// function's rows.
KEGUI_TEST_MAIN(PrereqTest)
#include "tst_prereq.moc"
