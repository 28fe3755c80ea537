// The required-subject sheet of a college: opening it for the subject in the
// subject panel, the program's classes and the subject's designations, saving
// the ticked classes, deleting ticked designations and leaving, on a copy of
// the demo data.
#include "data/session.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectusepage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/page.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// The college entered by every Sheet. The queries below spell the same code out in their text
// rather than reading this constant.
const QString college = QStringLiteral("SE__115B0001");

// 理工學院 with its foundation program 基礎科學學程 chosen in the subject
// sheet. The program applies to 數學系, 物理系, 化學系 and 資工系's
// 資訊工程組; 普通物理(一) is required of 物理系 only.
class Sheet {
public:
    AppFixture fx;
    // The subject panel the sheet is opened from; open() drives its grid and its button.
    SubjectDetailPage* subjects = nullptr;
    // The required-subject sheet under test, taken from the main window.
    SubjectUsePage* page = nullptr;
    // Program id looked up in the constructor. It keys every designation query, every expected
    // insert and the check of the sheet's program field.
    QString programId;

    // Enters the college, looks up the program of the given type for year 115, and selects it in
    // the panel's program combo. The default is type 1; programWithoutClasses passes 4.
    explicit Sheet(int programType = 1) {
        subjects = fx.window().subjectDetailPage;
        page = fx.window().subjectUsePage;
        enterUnit(fx, college);
        // The type is formatted into the query as text, so type 1 gives program_type_id='1'.
        programId =
            fx.scalar(QStringLiteral("select program_id from tavo_dbase..rule_program_basic "
                                     "where rule_year=115 and depyr_code='SE__115B0001' "
                                     "and program_type_id='%1'")
                          .arg(programType));
        QVERIFY(!programId.isEmpty());
        QComboBox* box = subjects->cmb_program_id;
        // The combo entry only has to start with the id, so an entry with more text after the id
        // still matches.
        const int index = box->findText(programId, Qt::MatchStartsWith);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice.
        // Emitting it by hand runs the panel's handling of a chosen program, and the next line
        // checks that the sheet received the id.
        act([box, index] { emit box->activated(index); });
        QCOMPARE(page->use_program_id->text(), programId);
        // Prompts raised while entering the unit and choosing the program are dropped, so each
        // test sees only its own.
        fx.prompt().clear();
    }

    // Shows the subject named `name` in the subject panel and opens the sheet
    // with the panel's button.
    void open(const QString& name) {
        // Row 0 of the grid is its header, so the search starts at 1 and 0 means not found. When
        // names repeat, the last matching row wins.
        int row = 0;
        for (int r = 1; r < subjects->adg_bs_det->rowCount(); ++r)
            if (subjects->adg_bs_det->cell(2, r) == name)
                row = r;
        QVERIFY2(row > 0, qPrintable(name));
        // Clicking column 2 of the found row makes that subject the panel's current one before the
        // button is pressed.
        act([this, row] { emit subjects->adg_bs_det->clickCell(row, 2); });
        fx.prompt().clear();
        // The log is emptied here so that it holds only the statements sent by opening the sheet,
        // which openingListsClassesAndDesignations counts.
        fx.dm().clearStatementLog();
        click(subjects->btn_subject_use);
    }

    // Looks the subject up by name for year 115 only; the query does not restrict it to the
    // college.
    QString sysnoOf(const QString& name) {
        return fx.scalar(QStringLiteral("select subject_sysno from tavo_dbase..rule_subject where "
                                        "rule_year=115 and subject_name='%1'")
                             .arg(name));
    }

    // The row of `list` whose sub-item `index` is `text`; -1 when none.
    static int rowOf(const CheckList* list, int index, const QString& text) {
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->subItem(row, index) == text)
                return row;
        return -1;
    }

    // Every sub-item at `index`, top to bottom, so a whole column can be compared against an
    // expected order.
    static QStringList column(const CheckList* list, int index) {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row)
            texts << list->subItem(row, index);
        return texts;
    }

    // The class codes for which the subject is designated, in key order.
    QStringList designated(const QString& sysno) {
        // This reads the table directly, so designations of the same program and subject made in
        // other years or colleges are included.
        const ResultSet rows = fx.sql(
            QStringLiteral("select use_depyr_code from tavo_dbase..rule_program_subject_use where "
                           "subject_sysno='%1' and program_id='%2' order by use_depyr_code")
                .arg(sysno, programId));
        QStringList codes;
        for (const auto& r : rows.rows)
            codes << r.value(0).toString();
        return codes;
    }

    // Keeps only logged inserts and deletes, in their folded form so they compare with folded
    // expectations. A log holding only selects gives an empty list.
    QStringList writes() {
        QStringList found;
        for (const QString& text : fx.dm().statementLog()) {
            const QString sql = folded(text);
            if (sql.startsWith(QLatin1String("insert")) || sql.startsWith(QLatin1String("delete")))
                found << sql;
        }
        return found;
    }

    // Each column becomes "header/width", for example 序號 at width 50 gives "序號/50", so one
    // comparison covers both the text and the size.
    static QStringList headers(const CheckList* list) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->header(c) + QLatin1Char('/') +
                         QString::number(list->horizontalHeader()->sectionSize(c));
        return texts;
    }
};

} // namespace

// Each slot builds its own Sheet, so every test starts with the college entered and the program
// chosen.
class SubjectUseTest : public QObject {
    Q_OBJECT

private slots:
    // Opening the sheet shows its tab, makes it current and sends exactly two selects: first the
    // program's classes, then the subject's designations.
    void openingListsClassesAndDesignations() {
        Sheet sheet;
        SubjectUsePage& page = *sheet.page;
        // The tab stays hidden until the panel's button is pressed.
        QVERIFY(!isTabShown(&page));
        sheet.open(QStringLiteral("普通物理(一)"));
        QVERIFY(isTabShown(&page));
        QCOMPARE(sheet.fx.window().desg_bs_page->currentWidget(), &page);
        const QString sysno = sheet.sysnoOf(QStringLiteral("普通物理(一)"));
        QCOMPARE(page.use_subject_sysno->text(), sysno);
        QCOMPARE(page.use_subject_name->text(), QStringLiteral("普通物理(一)"));
        QVERIFY(sheet.fx.prompt().texts().isEmpty());

        const QStringList log = sheet.fx.dm().statementLog();
        // Exactly two statements in this order; any extra query during opening fails here.
        QCOMPARE(log.size(), 2);
        // Both sides are passed through folded, so the folded forms of the texts are compared.
        QCOMPARE(
            folded(log[0]),
            folded(QStringLiteral(
                       "select b.ident,a.rule_year , c.short_name, c.dep_name, a.program_id, "
                       "a.program_name,  b.class_id,c.depyr_code as depyr_code  from "
                       "tavo_dbase..rule_program_basic as a  (nolock)  join "
                       "tavo_dbase..rule_college_use as b  (nolock)   on a.dep_id=b.college_id   "
                       "and a.rule_year=b.rule_year and  a.depyr_code=b.college_depyr_code   and "
                       "a.program_id=b.program_id join  ( select "
                       "depa.year,depa.dep_code,depa.depyr_code,depa.dep_name, depb.short_name  "
                       "from  academic..tbzt_depyear as depa    (nolock)  join "
                       "tavo_dbase..sub_class depb   (nolock)  on   depa.year='115' and  "
                       "depa.dep_code=depb.class_id) as c   on b.rule_year=c.year and  "
                       "b.depyr_code=c.depyr_code   where a.program_type_id=1 and   "
                       "a.rule_year='115' and   a.dep_id='SE__' and   "
                       "a.depyr_code='SE__115B0001' and   a.program_id='") +
                   sheet.programId +
                   QStringLiteral("' order by a.program_id,a.dep_id,b.class_id")));
        QCOMPARE(
            folded(log[1]),
            folded(QStringLiteral(
                       "SELECT a.ident,a.rule_year,e.short_name,d.dep_name  ,a.subject_sysno "
                       ",c.subject_name, must_sele,a.program_id ,b.program_name ,  "
                       "a.use_dep_id,a.use_depyr_code,a.ident as d_ident   FROM "
                       "[TAVO_DBASE].[dbo].[rule_program_subject_use] as a join   "
                       "tavo_dbase..rule_program_basic as b on a.program_id=b.program_id  join "
                       "tavo_dbase..rule_subject  as c on a.subject_sysno=c.subject_sysno   join "
                       "academic..tbZT_DEPYEAR as d on a.use_depyr_code=d.depyr_code   join "
                       "tavo_dbase..SUB_CLASS as e on a.use_dep_id=e.CLASS_ID  where    "
                       "a.rule_year='115' and   a.college_id='SE__' and   "
                       "a.college_depyr_code='SE__115B0001' and   a.program_id='") +
                   sheet.programId + QStringLiteral("' and   a.subject_sysno='") + sysno +
                   QStringLiteral("' order by a.program_id,a.use_dep_id,a.use_depyr_code")));

        // The program's four classes, none ticked.
        CheckList& classes = *page.advl3;
        QCOMPARE(Sheet::headers(&classes),
                 QStringList({"序號/50", "年度/55", "適用系所/100", "班別/100", "學程代碼/100",
                              "學程名稱/200", "系所碼/80", "適用班別碼/100"}));
        QCOMPARE(classes.rowCount(), 4);
        // Sub-item 5 holds the class code. The rows come in code order, which matches the query's
        // order by b.class_id.
        QCOMPARE(Sheet::column(&classes, 5), QStringList({"CHE_", "CSI_", "MAT_", "PHY_"}));
        // The checks show that sub-item k sits under header k+1: sub-item 0 is the year, 3 the
        // program id, 4 its name, 5 the class code and 6 the depyr code. The caption fills the
        // first column.
        const int physics = Sheet::rowOf(&classes, 5, QStringLiteral("PHY_"));
        QCOMPARE(classes.subItem(physics, 0), QStringLiteral("115"));
        QCOMPARE(classes.subItem(physics, 3), sheet.programId);
        QCOMPARE(classes.subItem(physics, 4), QStringLiteral("基礎科學學程"));
        // The class's depyr code begins with its class code and the year 115.
        QVERIFY(classes.subItem(physics, 6).startsWith(QLatin1String("PHY_115")));
        QVERIFY(!classes.caption(physics).isEmpty());
        for (int row = 0; row < classes.rowCount(); ++row)
            QVERIFY(!classes.isTicked(row));

        // The one designation; its key again in a last column of width 0.
        CheckList& uses = *page.adv;
        QCOMPARE(Sheet::headers(&uses),
                 QStringList({"序號/50", "年度/50", "系所/100", "適用班/組別/100", "科目系統號/100",
                              "科目名稱/150", "必修/50", "學程代碼/100", "學程名稱/200",
                              "系所碼/80", "適用班別碼/100", "序號/0"}));
        QCOMPARE(uses.rowCount(), 1);
        // With the same one-column shift, sub-item 3 is the system number, 5 the 必修 mark and 8 the
        // class code.
        QCOMPARE(uses.subItem(0, 3), sysno);
        QCOMPARE(uses.subItem(0, 5), QStringLiteral("必"));
        QCOMPARE(uses.subItem(0, 8), QStringLiteral("PHY_"));
        // The zero-width column repeats the caption. deleting reads this ident from sub-item 10
        // and puts it in its delete statements.
        QCOMPARE(uses.subItem(0, 10), uses.caption(0));
    }

    // With no subject in the panel the sheet comes up as it was left.
    void openingWithoutSubject() {
        Sheet sheet;
        sheet.open(QStringLiteral("普通物理(一)"));
        const QString sysno = sheet.page->use_subject_sysno->text();
        turnTo(sheet.subjects);
        // A system number of only spaces counts as no subject, even though a subject name is
        // filled in.
        sheet.subjects->e_subject_sysno->setText(QStringLiteral("  "));
        sheet.subjects->e_subject_name->setText(QStringLiteral("微積分(一)"));
        sheet.fx.dm().clearStatementLog();
        click(sheet.subjects->btn_subject_use);
        QCOMPARE(sheet.fx.window().desg_bs_page->currentWidget(), sheet.page);
        // No statement at all is sent; the tab is only brought forward.
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        QCOMPARE(sheet.page->use_subject_sysno->text(), sysno);
        QCOMPARE(sheet.page->use_subject_name->text(), QStringLiteral("普通物理(一)"));
        // Both lists keep what the earlier opening loaded.
        QCOMPARE(sheet.page->advl3->rowCount(), 4);
        QCOMPARE(sheet.page->adv->rowCount(), 1);
    }

    // The type-4 program of this college has no classes. Both lists come up empty but keep their
    // full column sets, and saving with nothing to tick writes nothing.
    void programWithoutClasses() {
        Sheet sheet(4);
        sheet.open(QStringLiteral("程式設計"));
        QCOMPARE(sheet.page->advl3->rowCount(), 0);
        QCOMPARE(sheet.page->advl3->columnCount(), 8);
        QCOMPARE(sheet.page->adv->rowCount(), 0);
        // The hidden key column is present even when no rows are listed.
        QCOMPARE(sheet.page->adv->header(11), QStringLiteral("序號"));
        click(sheet.page->ColorButton6);
        QVERIFY(sheet.writes().isEmpty());
    }

    void saving_data() {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("elsewhere"); // a designation made in another year or college
        QTest::addColumn<QStringList>("inserted");
        QTest::newRow("two new classes")
            << QStringList({"MAT_", "CHE_"}) << QString() << QStringList({"MAT_", "CHE_"});
        // PHY_ already holds the only designation, so ticking it inserts nothing.
        QTest::newRow("already required") << QStringList({"PHY_"}) << QString() << QStringList();
        // A MAT_ designation is seeded under year 114 and college XX__. The test still expects
        // only CSI_ to be inserted.
        QTest::newRow("required elsewhere")
            << QStringList({"MAT_", "CSI_"}) << QStringLiteral("MAT_") << QStringList({"CSI_"});
        // With nothing ticked, no insert is sent and no class is looked up.
        QTest::newRow("nothing ticked") << QStringList() << QString() << QStringList();
    }

    void saving() {
        QFETCH(QStringList, ticked);
        QFETCH(QString, elsewhere);
        QFETCH(QStringList, inserted);
        Sheet sheet;
        sheet.open(QStringLiteral("普通物理(一)"));
        SubjectUsePage& page = *sheet.page;
        const QString sysno = page.use_subject_sysno->text();
        CheckList& classes = *page.advl3;
        // Maps each class code to its depyr code, read from the list, so the expected inserts
        // carry the same values the page shows.
        QHash<QString, QString> codes;
        for (int row = 0; row < classes.rowCount(); ++row)
            codes.insert(classes.subItem(row, 5), classes.subItem(row, 6));
        // The seeded row uses the same program, subject and depyr code as the page would, and
        // differs only in year and college.
        if (!elsewhere.isEmpty())
            sheet.fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_subject_use "
                                        "(rule_year, college_id, college_depyr_code, use_dep_id, "
                                        "use_depyr_code, program_id, subject_sysno, must_sele) "
                                        "values (114, 'XX__', 'XX__114B0001', '%1', '%2', '%3', "
                                        "'%4', '必')")
                             .arg(elsewhere, codes.value(elsewhere), sheet.programId, sysno));
        // Taken after seeding, so `before` includes the row of the other year or college.
        const QStringList before = sheet.designated(sysno);
        for (const QString& dep : ticked)
            classes.setTicked(Sheet::rowOf(&classes, 5, dep), true);
        sheet.fx.dm().clearStatementLog();
        click(page.ColorButton6);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());

        // Sent in list order.
        QStringList expected;
        // The expected inserts follow the list's row order, not the order of ticking. Ticking MAT_
        // then CHE_ still expects CHE_ first, because CHE_ comes first in the list.
        for (int row = 0; row < classes.rowCount(); ++row)
            if (const QString dep = classes.subItem(row, 5); inserted.contains(dep))
                expected << folded(
                    QStringLiteral(
                        "insert  tavo_dbase..rule_program_subject_use  "
                        "(rule_year,college_id,college_depyr_code,use_dep_id,use_depyr_code,"
                        "program_id,subject_sysno,must_sele,create_date,update_date)  values  "
                        "('115','SE__','SE__115B0001','%1','%2','%3','%4','必', getdate(), "
                        "getdate())")
                        .arg(dep, codes.value(dep), sheet.programId, sysno));
        QCOMPARE(sheet.writes(), expected);
        // Every ticked class is looked up once, in list order.
        QCOMPARE(sheet.fx.dm()
                     .statementLog()
                     .filter(QStringLiteral("select * from tavo_dbase..rule_program_subject_use"))
                     .size(),
                 ticked.size());

        // The earlier codes plus the depyr code of each inserted class, sorted to match order by
        // use_depyr_code. "two new classes" therefore expects three codes.
        QStringList after = before;
        for (const QString& dep : inserted)
            after << codes.value(dep);
        after.sort();
        QCOMPARE(sheet.designated(sysno), after);
        // The designations are listed again, the classes keep their ticks.
        QCOMPARE(page.adv->rowCount(), int(1 + inserted.size()));
        for (const QString& dep : ticked)
            QVERIFY(classes.isTicked(Sheet::rowOf(&classes, 5, dep)));
        // The subject panel names the classes now required.
        const QString shown = sheet.subjects->e_subj_use->text();
        // The panel's field joins the required classes with '/'. Two inserts give three parts.
        QCOMPARE(shown.split(QLatin1Char('/')).size(), int(1 + inserted.size()));
        QVERIFY(shown.contains(QStringLiteral("物理")));
    }

    // Every ticked designation goes at once, without a question.
    void deleting() {
        Sheet sheet;
        sheet.open(QStringLiteral("普通物理(一)"));
        SubjectUsePage& page = *sheet.page;
        const QString sysno = page.use_subject_sysno->text();
        // Saving MAT_ and CHE_ first leaves three designations to choose from.
        for (const QString& dep : {QStringLiteral("MAT_"), QStringLiteral("CHE_")})
            page.advl3->setTicked(Sheet::rowOf(page.advl3, 5, dep), true);
        click(page.ColorButton6);
        QCOMPARE(page.adv->rowCount(), 3);
        // The CHE_ row is left unticked; every other row is ticked and its hidden ident collected.
        const int kept = Sheet::rowOf(page.adv, 8, QStringLiteral("CHE_"));
        QStringList idents;
        for (int row = 0; row < page.adv->rowCount(); ++row)
            if (row != kept) {
                page.adv->setTicked(row, true);
                idents << page.adv->subItem(row, 10);
            }
        // Sub-item 9 is the depyr code, the value designated() returns for the row that survives.
        const QString keptCode = page.adv->subItem(kept, 9);
        sheet.fx.dm().clearStatementLog();
        click(page.ColorButton14);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QStringList expected;
        for (const QString& ident : idents)
            expected << folded(
                QStringLiteral("delete   tavo_dbase..rule_program_subject_use  where ident= '") +
                ident + QStringLiteral("'"));
        QCOMPARE(sheet.writes(), expected);
        QCOMPARE(sheet.designated(sysno), QStringList({keptCode}));
        QCOMPARE(page.adv->rowCount(), 1);
        // After the deletes the list is read again, and the row that remains has lost its tick.
        QVERIFY(!page.adv->isTicked(0));
        QVERIFY(sheet.subjects->e_subj_use->text().contains(QStringLiteral("化學")));
        // Only one class is left, so the field has no separator.
        QVERIFY(!sheet.subjects->e_subj_use->text().contains(QLatin1Char('/')));

        // Nothing ticked: nothing sent, the list is read again.
        sheet.fx.dm().clearStatementLog();
        click(page.ColorButton14);
        // The button still re-reads the list, but nothing is deleted.
        QVERIFY(sheet.writes().isEmpty());
        QCOMPARE(page.adv->rowCount(), 1);
    }

    void leaving() {
        Sheet sheet;
        sheet.open(QStringLiteral("普通物理(一)"));
        SubjectUsePage& page = *sheet.page;
        page.advl3->setTicked(Sheet::rowOf(page.advl3, 5, QStringLiteral("MAT_")), true);
        click(page.ColorButton6);
        // Leaving hides the sheet's tab and makes the subject panel current again.
        click(page.ColorButton11);
        QVERIFY(!isTabShown(&page));
        QCOMPARE(sheet.fx.window().desg_bs_page->currentWidget(), sheet.subjects);
        // The grid is read again and shows the new class in its last text column.
        StringGrid& grid = *sheet.subjects->adg_bs_det;
        // The same search as in open(): the header row is skipped, and 0 means not found.
        int row = 0;
        for (int r = 1; r < grid.rowCount(); ++r)
            if (grid.cell(2, r) == QStringLiteral("普通物理(一)"))
                row = r;
        QVERIFY(row > 0);
        // Column 11 now names two classes, PHY_'s and the newly saved MAT_'s.
        QCOMPARE(grid.cell(11, row).split(QLatin1Char('/')).size(), 2);
        // The panel's field and the refreshed grid cell show the same text.
        QCOMPARE(sheet.subjects->e_subj_use->text(), grid.cell(11, row));
    }

    // Keys read from the panel and the lists go between quotes doubled.
    void quotesDoubled() {
        Sheet sheet;
        sheet.open(QStringLiteral("普通物理(一)"));
        SubjectUsePage& page = *sheet.page;
        // The program id is typed by hand with a quote inside it.
        page.use_program_id->setText(QStringLiteral("1'2"));
        sheet.fx.dm().clearStatementLog();
        // The query carries the doubled quote inside one literal, so the statement parses, and the
        // only failure is the server's conversion of that text.
        click(page.btn_subj_use);
        // One text literal: the server only fails to read it as a number.
        QCOMPARE(sheet.fx.prompt().errors().size(), 1);
        QVERIFY(sheet.fx.prompt().errors().value(0).startsWith(
            QStringLiteral("Conversion failed when converting the varchar value '1'2'")));
        // The first logged statement is the class query; its program_id literal comes just before
        // "order by".
        QVERIFY(sheet.fx.dm().statementLog().value(0).contains(
            QLatin1String("a.program_id='1''2' order by")));
    }
};

// The slots run through the project's test main, with the moc output included below.
KEGUI_TEST_MAIN(SubjectUseTest)
#include "tst_subjectuse.moc"
