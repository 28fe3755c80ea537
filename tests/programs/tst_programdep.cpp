// The applicable-department sheet of a college: the application list and the
// panel, the choosers, add with the copy of the program's subjects, update,
// delete, and the subjects copied to one class in grp_college, driven through
// the real widgets on a copy of the demo data.
#include "login/contextpanel.h"
#include "programs/programdeppage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

using namespace kegui;
using namespace kegui::test;

namespace {

// The college's own class code, chosen as the unit in choose(); the program lookup and
// newestIdent() both use it, as depyr_code and as college_depyr_code.
const QString collegeClass = QStringLiteral("SE__115B0001");
// The prompt text the confirm shows for a credit holding a single quote, as in the confirmChecks
// row with credit 3'; its wording is only compared, never built here.
const QString unsafe = QStringLiteral("中斷執行!輸入資料有安全疑慮!!");

// One client logged in as an administrator with the college 理工學院 chosen:
// its foundation program 基礎科學學程 applies to 數學系, 物理系, 化學系 and
// the 資訊工程組 of 資工系, each class holding a copy of its seven subjects.
class Sheet {
public:
    // Owns the window, session, prompt and database of one test, so setup rows written with fx.sql
    // stay inside that test.
    AppFixture fx;
    // Points into fx's window, so it is usable only while this Sheet lives.
    ProgramDepPage* page = nullptr;
    QString programId;

    // Logs in before the program id is read, so the lookup runs on a session that has logged in.
    Sheet() {
        page = fx.window().programDepPage;
        QVERIFY(fx.loginAsAdmin());
        // The foundation program (program_type_id 1) whose depyr_code is the college class itself
        // in rule year 115; its subject rows under that class are the ones an add copies.
        programId = fx.scalar(QStringLiteral(
            "select program_id from tavo_dbase..rule_program_basic where rule_year=115 and "
            "depyr_code='SE__115B0001' and program_type_id='1'"));
        // Later helpers paste programId into SQL without quotes, so an empty id would only turn
        // into broken statements further on.
        QVERIFY(!programId.isEmpty());
    }

    // Tests that change rows call fx.sql before this, so the page's load sees the change; clearing
    // the prompt and the statement log afterwards leaves only what the test's own clicks produce.
    void choose() {
        QVERIFY(fx.chooseUnit(collegeClass, QStringLiteral("115")));
        QCOMPARE(fx.session().cur_unit_kind, QStringLiteral("院"));
        fx.prompt().clear();
        fx.dm().clearStatementLog();
    }

    // Program items read "id:name", for example programId followed by :基礎科學學程.
    QString programItem() const { return programId + QStringLiteral(":基礎科學學程"); }

    // Picks the item that starts with `prefix` as the user would.
    static void pick(QComboBox* box, const QString& prefix) {
        int index = -1;
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(prefix))
                index = i;
        QVERIFY2(index >= 0, qPrintable(prefix));
        // setCurrentIndex does not emit activated, and the choosers react to activated; the
        // department items renew only after the program is picked, so the signal is sent by hand.
        box->setCurrentIndex(index);
        act([&] { emit box->activated(index); });
    }

    // 新增, then program, department, class and credit.
    void add(const QString& department, const QString& classCode, const QString& credit) {
        // 新增 has to come first, because it enables the choosers. The picks follow in this order
        // because the chosen program fills the department items and the chosen department fills
        // the class items.
        click(page->dep_btn_add);
        pick(page->e_prg_name, programId);
        pick(page->e_prg_dep, department);
        pick(page->e_prg_class, classCode);
        page->e_prg_credit->setText(credit);
    }

    // The grid row of the application to a class, 0 when none.
    int rowOf(const QString& classCode) const {
        // Row 0 holds the headers, so returning 0 can stand for "no row". Column 7 is 適用班別碼, the
        // class code of the application.
        for (int row = 1; row < page->adg_college->rowCount(); ++row)
            if (page->adg_college->cell(7, row) == classCode)
                return row;
        return 0;
    }

    void clickRow(int row) {
        // clickCell takes (row, column), while cell() takes (column, row). Column 1 is clicked
        // here, and the guard stops a 0 from rowOf from clicking the header.
        QVERIFY(row > 0);
        act([this, row] { emit page->adg_college->clickCell(row, 1); });
    }

    QString relationCount(const QString& classCode) {
        return fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_program_relation "
                                        "where rule_year=115 and depyr_code='") +
                         classCode + QStringLiteral("' and program_id=") + programId);
    }

    // Counts applications to a class over every year and program, which is why it reads 0 after a
    // delete and 1 after an add.
    QString useCount(const QString& classCode) {
        return fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_college_use "
                                        "where depyr_code='") +
                         classCode + QStringLiteral("'"));
    }

    // The largest ident among the college's applications; the tests expect the page to show this
    // row after each load, after a confirm and after cancelling an add.
    QString newestIdent() {
        return fx.scalar(QStringLiteral("select max(ident) from tavo_dbase..rule_college_use "
                                        "where college_depyr_code='SE__115B0001'"));
    }

    // The statements sent since the log was cleared that start with `head`.
    QStringList sent(const QString& head) {
        // Matches without regard to case, so a head of "delete" finds both the application delete
        // and the relation delete whatever case their keywords use.
        return sentStartingWith(fx.dm(), head, Qt::CaseInsensitive);
    }

    QStringList column(int column) const { return gridColumn(page->adg_college, column); }
};

// Reads row 0 of every column, which holds the header texts.
QStringList headers(const StringGrid* grid) {
    QStringList texts;
    for (int column = 0; column < grid->columnCount(); ++column)
        texts << grid->cell(column, 0);
    return texts;
}

} // namespace

// Each slot builds its own Sheet, so no slot depends on rows changed by another; each _data slot
// feeds its rows to the slot of the same name through QFETCH.
class ProgramDepTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the grid's layout, the program chooser and the record shown right after the college
    // is chosen.
    void loadListsApplicationsAndShowsTheNewest() {
        Sheet sheet;
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        StringGrid* grid = page.adg_college;
        QCOMPARE(headers(grid), QStringList({"序號", "學程代碼", "學程名稱", "適用系所", "班別",
                                             "學程學分", "系所碼", "適用班別碼"}));
        // One header row plus the four applications listed in the Sheet comment.
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(sheet.column(7),
                 QStringList({"CHE_115B0001", "CSI_115G0101", "MAT_115B0001", "PHY_115B0001"}));
        const int mat = sheet.rowOf(QStringLiteral("MAT_115B0001"));
        QStringList row;
        for (int column = 1; column < 8; ++column)
            row << grid->cell(column, mat);
        QCOMPARE(row, QStringList({sheet.programId, "基礎科學學程", "數學系", "學士班", "12",
                                   "MAT_", "MAT_115B0001"}));

        // Only the college's foundation programs are offered.
        QCOMPARE(page.e_prg_name->count(), 1);
        QCOMPARE(page.e_prg_name->itemText(0), sheet.programItem());

        // The newest application: the 資訊工程組 of 資工系.
        QCOMPARE(page.e_prg_ident->text(), sheet.newestIdent());
        // The newest application belongs to the CSI group class, so all of its fields differ from
        // the MAT row clicked below.
        QCOMPARE(page.e_prg_name->currentText(), sheet.programItem());
        // A group's department is the class row above it.
        QCOMPARE(page.e_prg_dep->currentText(), QStringLiteral("CSI_115B0001:學士班"));
        QCOMPARE(page.e_prg_class->currentText(), QStringLiteral("CSI_115G0101:資訊工程組"));
        QCOMPARE(page.e_prg_credit->text(), QStringLiteral("9"));
        QCOMPARE(page.e_fdep_id->text(), QStringLiteral("CSI_"));
        // dep_found is text, "true" or "false", not a bool.
        QCOMPARE(page.dep_found(), QStringLiteral("true"));
        // Across these tests, mode 0 is browsing, 1 add, 2 update and 3 delete.
        QCOMPARE(page.dep_mode(), 0);
        // While browsing, the program chooser is disabled and the credit is read-only until a
        // button changes the mode.
        QVERIFY(!page.e_prg_name->isEnabled());
        QVERIFY(page.e_prg_credit->isReadOnly());

        // A click shows the clicked row.
        sheet.clickRow(mat);
        QCOMPARE(page.e_prg_ident->text(), grid->cell(0, mat));
        // The department of a B class is the matching D0000 unit, here MAT_115D0000, unlike the
        // group case above where it is the class row.
        QCOMPARE(page.e_prg_dep->currentText(), QStringLiteral("MAT_115D0000:數學系"));
        QCOMPARE(page.e_prg_class->currentText(), QStringLiteral("MAT_115B0001:學士班"));
        QCOMPARE(page.e_prg_credit->text(), QStringLiteral("12"));
        // Showing a row prompts nothing.
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
    }

    void collegeWithoutApplicationsRefusesUpdateAndDelete() {
        Sheet sheet;
        // The college's applications are removed before choose(), so the load finds none.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_college_use where rule_year=115 and "
                                    "college_depyr_code='SE__115B0001'"));
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        // Only the header row remains, and no record is shown.
        QCOMPARE(page.adg_college->rowCount(), 1);
        QCOMPARE(page.adg_college->cell(0, 0), QStringLiteral("序號"));
        QCOMPARE(page.dep_found(), QStringLiteral("false"));
        QVERIFY(page.e_prg_ident->text().isEmpty());
        // With nothing shown, both buttons are refused with their own messages, in click order,
        // and the mode stays 0.
        click(page.dep_btn_upd);
        click(page.dep_btn_del);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"目前無修改資料!!", "目前無刪除資料!!"}));
        QCOMPARE(page.dep_mode(), 0);
    }

    // The choosers in add mode: the program lists the units under the college,
    // the department its classes and groups.
    void choosersFollowTheChoice() {
        Sheet sheet;
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        click(page.dep_btn_add);
        QVERIFY(page.e_prg_name->isEnabled());
        QVERIFY(page.e_prg_dep->isEnabled());
        // Add resets the credit to "0" and leaves the department empty until one is picked.
        QCOMPARE(page.e_prg_credit->text(), QStringLiteral("0"));
        QVERIFY(page.e_prg_dep->currentText().isEmpty());
        Sheet::pick(page.e_prg_name, sheet.programId);
        QStringList departments;
        for (int i = 0; i < page.e_prg_dep->count(); ++i)
            departments << page.e_prg_dep->itemText(i);
        // Checked with contains, because the list may hold more units than these four.
        for (const char* unit : {"MAT_115D0000:數學系", "PHY_115D0000:物理系",
                                 "CHE_115D0000:化學系", "CSI_115D0000:資工系"})
            QVERIFY2(departments.contains(QString::fromUtf8(unit)),
                     qPrintable(departments.join(',')));
        // Picking a program fills the department items without choosing one.
        QVERIFY(page.e_prg_dep->currentText().isEmpty());

        Sheet::pick(page.e_prg_dep, QStringLiteral("CSI_"));
        // e_fdep_id shows CSI_ for the chosen CSI_115D0000 item.
        QCOMPARE(page.e_fdep_id->text(), QStringLiteral("CSI_"));
        QStringList classes;
        for (int i = 0; i < page.e_prg_class->count(); ++i)
            classes << page.e_prg_class->itemText(i);
        // Sorted because the test only asserts which classes are offered, not their order.
        classes.sort();
        QCOMPARE(classes, QStringList({"CSI_115B0001:學士班", "CSI_115G0101:資訊工程組",
                                       "CSI_115G0102:網路與多媒體組"}));
        QVERIFY(page.e_prg_class->currentText().isEmpty());

        // Typed text without a colon names no department.
        page.e_prg_dep->setEditText(QStringLiteral("資工"));
        act([&] { emit page.e_prg_dep->lineEdit()->textEdited(QStringLiteral("資工")); });
        // Without a colon the department id is cleared, but the three class items stay as they
        // were.
        QVERIFY(page.e_fdep_id->text().isEmpty());
        QCOMPARE(page.e_prg_class->count(), 3);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
    }

    // Choosing another program in add mode renews the department items only:
    // the department and class already chosen stay, and 確定 stores them.
    void anotherProgramKeepsTheChosenDepartment() {
        Sheet sheet;
        // The PHY application is removed first, so the add below is not refused as already
        // applied.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_college_use where "
                                    "depyr_code='PHY_115B0001'"));
        // A second foundation program of the college, 1150009998, so the program chooser offers
        // two items.
        sheet.fx.sql(QStringLiteral(
            "insert into tavo_dbase..rule_program_basic (program_id, rule_year, dep_id, "
            "depyr_code, program_type_id, program_must_sele, program_credit, program_name, "
            "unit_level, program_seq) values (1150009998, 115, 'SE__', 'SE__115B0001', '1', "
            "'必', 10, '基礎人文學程', '院', 99)"));
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        sheet.add(QStringLiteral("PHY_"), QStringLiteral("PHY_115B0001"), QStringLiteral("10"));
        const QString department = page.e_prg_dep->currentText();
        QVERIFY(department.startsWith(QStringLiteral("PHY_115D0000:")));
        // The item count before the switch; it must match after, showing the list is refilled with
        // the same units.
        const int items = page.e_prg_dep->count();
        Sheet::pick(page.e_prg_name, QStringLiteral("1150009998"));
        QCOMPARE(page.e_prg_dep->count(), items);
        QCOMPARE(page.e_prg_dep->currentText(), department);
        QCOMPARE(page.e_fdep_id->text(), QStringLiteral("PHY_"));
        QCOMPARE(page.e_prg_class->currentText(), QStringLiteral("PHY_115B0001:學士班"));

        // The confirm stores the last chosen program, 1150009998, together with the department and
        // class kept from before the switch.
        click(page.dep_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select program_id from "
                                                "tavo_dbase..rule_college_use where "
                                                "depyr_code='PHY_115B0001'")),
                 QStringLiteral("1150009998"));
    }

    // Add: the application row, then the copy of the college's subject rows
    // unless the class already holds rows of the program.
    void addInsertsAndCopiesTheSubjects_data() {
        // ownRows is the number of the program's subject rows the PHY class keeps before the add.
        // With 0 the add must copy; with 2 it must not.
        QTest::addColumn<int>("ownRows");
        QTest::newRow("class without rows") << 0;
        QTest::newRow("class with its own rows") << 2;
    }
    void addInsertsAndCopiesTheSubjects() {
        QFETCH(int, ownRows);
        Sheet sheet;
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_college_use where "
                                    "depyr_code='PHY_115B0001'"));
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_program_relation where "
                                    "depyr_code='PHY_115B0001' and program_id=") +
                     sheet.programId + QStringLiteral(" and subject_seq>") +
                     QString::number(ownRows * 10));
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        // The credit is typed with full-width digits, １２.5, and is sent and stored as 12.5, so the
        // page converts it before use.
        sheet.add(QStringLiteral("PHY_"), QStringLiteral("PHY_115B0001"), QStringLiteral("１２.5"));
        click(page.dep_btn_sure);

        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        // The existence check quotes every value, rule_year 115 included, and it is sent before
        // the insert.
        const QString where = QStringLiteral(" where rule_year='115' and college_id='SE__' and "
                                             "college_depyr_code='SE__115B0001' and program_id='") +
                              sheet.programId +
                              QStringLiteral("' and class_id='PHY_' and depyr_code='PHY_115B0001'");
        // Exactly one existence select is sent, with this where clause.
        QCOMPARE(
            sheet.sent(QStringLiteral("select * from tavo_dbase..rule_college_use")),
            QStringList({QStringLiteral("select * from tavo_dbase..rule_college_use") + where}));
        // The insert takes class_id PHY_ from the chosen department and sends the credit as the
        // quoted text '12.5'.
        QCOMPARE(
            sheet.sent(QStringLiteral("insert into tavo_dbase..rule_college_use")),
            QStringList(
                {QStringLiteral("insert into tavo_dbase..rule_college_use (rule_year,college_id,"
                                "college_depyr_code,program_id,class_id,depyr_code, "
                                "program_credit,create_date,update_date) values(115,'SE__',"
                                "'SE__115B0001','") +
                 sheet.programId +
                 QStringLiteral("','PHY_','PHY_115B0001','12.5',getdate(),getdate())")}));
        // The copy is one insert-select that takes the college class's rows of the program and
        // writes them under PHY_ and PHY_115B0001, keeping each row's dates and seq.
        const QStringList copies =
            sheet.sent(QStringLiteral("insert into tavo_dbase..rule_program_relation"));
        // When the class already held rows of the program, nothing is copied and the count stays
        // at ownRows.
        if (ownRows) {
            QVERIFY(copies.isEmpty());
            QCOMPARE(sheet.relationCount(QStringLiteral("PHY_115B0001")), QString::number(ownRows));
        } else {
            QCOMPARE(copies,
                     QStringList({QStringLiteral(
                                      "insert into tavo_dbase..rule_program_relation (rule_year,"
                                      "dep_id,depyr_code,program_id,subject_sysno, "
                                      "subject_must_sele, subject_level, subject_seme, "
                                      "subject_note, subject_seq ,create_date,update_date) select "
                                      "rule_year ,'PHY_' , 'PHY_115B0001' ,program_id,"
                                      "subject_sysno, subject_must_sele, subject_level, "
                                      "subject_seme, subject_note, subject_seq ,create_date,"
                                      "update_date from tavo_dbase..rule_program_relation WHERE "
                                      "dep_id='SE__' and depyr_code='SE__115B0001' AND "
                                      "program_id = '") +
                                  sheet.programId + QStringLiteral("'")}));
            // 7 is the number of subjects the college class holds for the program.
            QCOMPARE(sheet.relationCount(QStringLiteral("PHY_115B0001")), QStringLiteral("7"));
        }
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select program_credit from "
                                                "tavo_dbase..rule_college_use where "
                                                "depyr_code='PHY_115B0001'")),
                 QStringLiteral("12.5"));
        // The list is loaded again and the newest row, the new one, is shown.
        QCOMPARE(page.adg_college->rowCount(), 5);
        QCOMPARE(page.e_prg_ident->text(), sheet.newestIdent());
        QCOMPARE(page.e_prg_class->currentText(), QStringLiteral("PHY_115B0001:學士班"));
        QCOMPARE(page.e_prg_credit->text(), QStringLiteral("12.5"));
        QCOMPARE(page.dep_mode(), 0);
        // After the confirm, the buttons and choosers return to their browsing state.
        QVERIFY(page.dep_btn_add->isEnabled());
        QVERIFY(!page.dep_btn_sure->isEnabled());
        QVERIFY(!page.e_prg_name->isEnabled());
    }

    // The demo data already holds an application of the MAT class, so the existence check refuses
    // this add.
    void addOfAnAppliedClassIsRefused() {
        Sheet sheet;
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        sheet.add(QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"), QStringLiteral("6"));
        click(page.dep_btn_sure);
        // The refusal begins with the college text shown in the context panel's login_college,
        // trimmed.
        const QString college =
            sheet.fx.window().contextPanel->login_college->currentText().trimmed();
        QVERIFY(!college.isEmpty());
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList({college + QStringLiteral("-基礎科學學程的數學系已新增；請確認!!")}));
        // No insert of any kind is sent. The mode stays 1 and the typed credit 6 stays, so the
        // user can change the choice and confirm again.
        QVERIFY(sheet.sent(QStringLiteral("insert")).isEmpty());
        QCOMPARE(page.dep_mode(), 1);
        QCOMPARE(page.e_prg_credit->text(), QStringLiteral("6"));
        QVERIFY(page.dep_btn_sure->isEnabled());
    }

    // Refusals in their order; nothing is sent and the panel stays in add mode.
    void confirmChecks_data() {
        // emptied is the object name of a combo to blank through fx.find; an empty name blanks
        // nothing.
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("message");
        // The rows reflect the order of the checks: the quote test on the credit comes before the
        // empty fields, and the program check comes before the credit check even when the credit
        // is also 0.
        QTest::newRow("unsafe credit") << ""
                                       << "3'" << unsafe;
        QTest::newRow("no program") << "e_prg_name"
                                    << "3"
                                    << "請填寫『學程名稱』!";
        QTest::newRow("no department") << "e_prg_dep"
                                       << "3"
                                       << "請填寫『適用系所』!";
        QTest::newRow("no class") << "e_prg_class"
                                  << "3"
                                  << "請填寫『適用學制』!";
        // Zero and negative credits get the same message.
        QTest::newRow("zero credit") << ""
                                     << "0"
                                     << "請填寫『學程學分數』!";
        QTest::newRow("negative credit") << ""
                                         << "-2"
                                         << "請填寫『學程學分數』!";
        QTest::newRow("program before credit") << "e_prg_name"
                                               << "0"
                                               << "請填寫『學程名稱』!";
    }
    void confirmChecks() {
        QFETCH(QString, emptied);
        QFETCH(QString, credit);
        QFETCH(QString, message);
        Sheet sheet;
        sheet.choose();
        // This delete runs after choose(), so the grid still lists PHY while the database no
        // longer holds it, and the add is not refused as already applied.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_college_use where "
                                    "depyr_code='PHY_115B0001'"));
        sheet.add(QStringLiteral("PHY_"), QStringLiteral("PHY_115B0001"), credit);
        if (!emptied.isEmpty())
            sheet.fx.find<QComboBox>(emptied)->setEditText(QString());
        sheet.fx.dm().clearStatementLog();
        click(sheet.page->dep_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({message}));
        // The empty log shows that every refusal comes before any SQL, the existence select
        // included.
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        QCOMPARE(sheet.page->dep_mode(), 1);
        QCOMPARE(sheet.useCount(QStringLiteral("PHY_115B0001")), QStringLiteral("0"));
    }

    // A credit that is no number stops the confirm with the conversion error.
    void creditThatIsNoNumberStops() {
        // The PHY application still exists here, yet the conversion error comes first, because
        // nothing at all is sent.
        Sheet sheet;
        sheet.choose();
        sheet.add(QStringLiteral("PHY_"), QStringLiteral("PHY_115B0001"), QStringLiteral("12學分"));
        sheet.fx.dm().clearStatementLog();
        click(sheet.page->dep_btn_sure);
        // Exactly one error is shown, and its text contains the credit as typed.
        QCOMPARE(sheet.fx.prompt().errors().size(), 1);
        QVERIFY(sheet.fx.prompt().errors().first().contains(QStringLiteral("12學分")));
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        QCOMPARE(sheet.page->dep_mode(), 1);
    }

    // Typed texts between quotes have their single quotes doubled and are
    // stored exactly as typed.
    void typedClassCodeIsQuoted() {
        // The PHY_115B0001 application is kept here; the add still succeeds, because the typed
        // class code is a different one.
        Sheet sheet;
        sheet.choose();
        sheet.add(QStringLiteral("PHY_"), QStringLiteral("PHY_115B0001"), QStringLiteral("3"));
        // The class text up to the colon becomes depyr_code; the quotes inside it must not end the
        // SQL literal.
        sheet.page->e_prg_class->setEditText(QStringLiteral("PHY_1' or '1'='1:學士班"));
        click(sheet.page->dep_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        const QStringList inserts =
            sheet.sent(QStringLiteral("insert into tavo_dbase..rule_college_use"));
        QCOMPARE(inserts.size(), 1);
        // In the statement each single quote is doubled, class_id still comes from the department,
        // and the credit follows as '3'.
        QVERIFY(inserts.first().contains(QStringLiteral("'PHY_','PHY_1'' or ''1''=''1','3'")));
        // The helpers paste codes between quotes as given, so they take the doubled form to match
        // the stored code, which holds single quotes as typed. The seven subjects are copied to it
        // as well.
        QCOMPARE(sheet.useCount(QStringLiteral("PHY_1'' or ''1''=''1")), QStringLiteral("1"));
        QCOMPARE(sheet.relationCount(QStringLiteral("PHY_1'' or ''1''=''1")), QStringLiteral("7"));
    }

    // Update moves the application to another class with new credits; the
    // copied subject rows stay under the old class and none are copied.
    void updateChangesClassAndCredit() {
        Sheet sheet;
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        const int row = sheet.rowOf(QStringLiteral("MAT_115B0001"));
        // The MAT row is shown first, because update edits the shown row.
        sheet.clickRow(row);
        const QString ident = page.adg_college->cell(0, row);
        click(page.dep_btn_upd);
        QCOMPARE(page.dep_mode(), 2);
        // dep_edit_ident keeps the ident of the row being edited; the update statement is keyed by
        // it.
        QCOMPARE(page.dep_edit_ident(), ident);
        // In update mode only the class and the credit can be changed; the program and department
        // stay locked.
        QVERIFY(!page.e_prg_name->isEnabled());
        QVERIFY(!page.e_prg_dep->isEnabled());
        QVERIFY(page.e_prg_class->isEnabled());
        QVERIFY(!page.e_prg_credit->isReadOnly());
        // Only edit text is set, with no activation, so the confirm reads the class from the edit
        // text.
        page.e_prg_class->setEditText(QStringLiteral("MAT_115M0001:碩士班"));
        // The spaces around the credit are trimmed, so the statement carries '10.5'.
        page.e_prg_credit->setText(QStringLiteral(" 10.5 "));
        click(page.dep_btn_sure);

        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));
        // The update is keyed by ident together with program, year and college, and it takes
        // class_id MAT_ from the unchanged department.
        QCOMPARE(sheet.sent(QStringLiteral("update")),
                 QStringList({QStringLiteral("update tavo_dbase..rule_college_use with (rowlock) "
                                             "set class_id='MAT_', depyr_code='MAT_115M0001', "
                                             "program_credit='10.5', update_date=getdate() where "
                                             "ident='") +
                              ident + QStringLiteral("' and program_id='") + sheet.programId +
                              QStringLiteral("' and rule_year='115' and college_id='SE__' and "
                                             "college_depyr_code='SE__115B0001'")}));
        const QString stored =
            QStringLiteral(" from tavo_dbase..rule_college_use where ident=") + ident;
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select depyr_code") + stored),
                 QStringLiteral("MAT_115M0001"));
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select program_credit") + stored),
                 QStringLiteral("10.5"));
        // The old class keeps its 7 subject rows and the new class gets none, because an update
        // copies and moves nothing.
        QCOMPARE(sheet.relationCount(QStringLiteral("MAT_115B0001")), QStringLiteral("7"));
        QCOMPARE(sheet.relationCount(QStringLiteral("MAT_115M0001")), QStringLiteral("0"));
        // Afterwards the newest application is shown, not the one changed.
        QCOMPARE(page.e_prg_ident->text(), sheet.newestIdent());
        // The changed row is not the newest one, so after the reload the shown record differs from
        // the one edited.
        QVERIFY(page.e_prg_ident->text() != ident);
        QCOMPARE(page.dep_mode(), 0);
    }

    void cancelGoesBackToTheShownRow() {
        Sheet sheet;
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        sheet.clickRow(sheet.rowOf(QStringLiteral("MAT_115B0001")));
        const QString ident = page.e_prg_ident->text();
        click(page.dep_btn_upd);
        page.e_prg_credit->setText(QStringLiteral("3"));
        // Cancelling an update shows the row that was shown before, with its stored credit 12 in
        // place of the typed 3.
        click(page.dep_btn_cls);
        QCOMPARE(page.e_prg_ident->text(), ident);
        QCOMPARE(page.e_prg_credit->text(), QStringLiteral("12"));
        click(page.dep_btn_add);
        // Cancelling an add instead shows the newest application, the CSI group, not the MAT row
        // clicked earlier.
        click(page.dep_btn_cls);
        QCOMPARE(page.e_prg_ident->text(), sheet.newestIdent());
        QCOMPARE(page.e_prg_class->currentText(), QStringLiteral("CSI_115G0101:資訊工程組"));
        QCOMPARE(page.dep_mode(), 0);
        // Neither cancel sends an update.
        QVERIFY(sheet.sent(QStringLiteral("update")).isEmpty());
    }

    // Delete asks first; Yes removes the application and every subject row of
    // the program in that class, also rows edited after the copy.
    void deleteAsksThenRemoves_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void deleteAsksThenRemoves() {
        QFETCH(bool, yes);
        Sheet sheet;
        // Changes the note of the CHE class's copied rows before the load, so the check below
        // proves the delete also removes rows that differ from the college's copy.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_program_relation set "
                                    "subject_note='改過' where depyr_code='CHE_115B0001'"));
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        const int row = sheet.rowOf(QStringLiteral("CHE_115B0001"));
        sheet.clickRow(row);
        const QString ident = page.e_prg_ident->text();
        click(page.dep_btn_del);
        // Delete mode keeps the credit read-only; the actual removal waits for 確定.
        QCOMPARE(page.dep_mode(), 3);
        QVERIFY(page.e_prg_credit->isReadOnly());
        // The scripted answer the prompt gives to the question that 確定 asks.
        sheet.fx.prompt().answer(yes);
        click(page.dep_btn_sure);

        // The question, naming program and department, comes first for either answer.
        QCOMPARE(sheet.fx.prompt().texts().first(),
                 QStringLiteral("確定要刪除基礎科學學程化學系資料嗎??"));
        // Both answers return the panel to browsing, with 刪除 enabled and 確定 disabled.
        QCOMPARE(page.dep_mode(), 0);
        QVERIFY(page.dep_btn_del->isEnabled());
        QVERIFY(!page.dep_btn_sure->isEnabled());
        // On No only the question is shown, nothing is sent and the same row stays shown.
        if (!yes) {
            QCOMPARE(sheet.fx.prompt().texts().size(), 1);
            QVERIFY(sheet.sent(QStringLiteral("delete")).isEmpty());
            QCOMPARE(sheet.useCount(QStringLiteral("CHE_115B0001")), QStringLiteral("1"));
            QCOMPARE(page.e_prg_ident->text(), ident);
            return;
        }
        // The last prompt is an Info message, 刪除完成, with no trailing marks.
        QCOMPARE(sheet.fx.prompt().shown().last().kind, ScriptedPrompt::Kind::Info);
        QCOMPARE(sheet.fx.prompt().last(), QStringLiteral("刪除完成"));
        // Two deletes in this order: the application by ident and its keys, then every relation
        // row of the program for that dep_id and depyr_code in year 115.
        QCOMPARE(sheet.sent(QStringLiteral("delete")),
                 QStringList({QStringLiteral("delete tavo_dbase..rule_college_use where ident='") +
                                  ident + QStringLiteral("' and rule_year='115' and program_id='") +
                                  sheet.programId +
                                  QStringLiteral("' and college_id='SE__' and "
                                                 "college_depyr_code='SE__115B0001' and "
                                                 "class_id='CHE_' and depyr_code='CHE_115B0001'"),
                              QStringLiteral("delete tavo_dbase..rule_program_relation WHERE "
                                             "rule_year='115' and dep_id='CHE_' and "
                                             "depyr_code='CHE_115B0001' AND program_id = '") +
                                  sheet.programId + QStringLiteral("'")}));
        QCOMPARE(sheet.useCount(QStringLiteral("CHE_115B0001")), QStringLiteral("0"));
        QCOMPARE(sheet.relationCount(QStringLiteral("CHE_115B0001")), QStringLiteral("0"));
        // The other classes keep their copies; only CHE's rows go.
        QCOMPARE(sheet.relationCount(QStringLiteral("MAT_115B0001")), QStringLiteral("7"));
        // The header plus the three applications that remain.
        QCOMPARE(page.adg_college->rowCount(), 4);
        QCOMPARE(page.e_prg_ident->text(), sheet.newestIdent());
    }

    // A stored class the unit tree no longer places under its department
    // shows no department, and its delete stops at the department check.
    void rowWithoutDepartmentCannotBeDeleted() {
        Sheet sheet;
        // Gives the MAT application the class_id of another department, so its stored department
        // no longer matches its class.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_college_use set class_id='PHY_' "
                                    "where depyr_code='MAT_115B0001'"));
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        sheet.clickRow(sheet.rowOf(QStringLiteral("MAT_115B0001")));
        // The department chooser shows nothing, while the class still shows its own item.
        QVERIFY(page.e_prg_dep->currentText().isEmpty());
        QCOMPARE(page.e_prg_class->currentText(), QStringLiteral("MAT_115B0001:學士班"));
        click(page.dep_btn_del);
        click(page.dep_btn_sure);
        // The delete confirm runs the department check and stops there, so the row stays and the
        // mode stays 3.
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請填寫『適用系所』!"}));
        QCOMPARE(page.dep_mode(), 3);
        QCOMPARE(sheet.useCount(QStringLiteral("MAT_115B0001")), QStringLiteral("1"));
    }

    // ---- grp_college -----------------------------------------------------

    void subjectBoxOnlyForTheBasicSciencesOfTheCollege_data() {
        // unitText, when not empty, replaces the text of login_dep; programName renames the
        // college's program before the load; shown is whether grp_college should appear.
        QTest::addColumn<QString>("unitText");
        QTest::addColumn<QString>("programName");
        QTest::addColumn<bool>("shown");
        QTest::newRow("理工學院, 基礎科學學程") << ""
                                                << "基礎科學學程" << true;
        QTest::newRow("another program") << ""
                                         << "基礎人文學程" << false;
        QTest::newRow("another college") << "文學院"
                                         << "基礎科學學程" << false;
    }
    void subjectBoxOnlyForTheBasicSciencesOfTheCollege() {
        QFETCH(QString, unitText);
        QFETCH(QString, programName);
        QFETCH(bool, shown);
        Sheet sheet;
        // The rename is done before choose(), so the program named on the page is the renamed one.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_program_basic set program_name='") +
                     programName + QStringLiteral("' where program_id=") + sheet.programId);
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        // The box stays hidden after the load until an application is clicked.
        QVERIFY(page.grp_college->isHidden());
        if (!unitText.isEmpty())
            sheet.fx.window().contextPanel->login_dep->setEditText(unitText);
        sheet.clickRow(sheet.rowOf(QStringLiteral("MAT_115B0001")));
        QCOMPARE(!page.grp_college->isHidden(), shown);
        // 8 is the header plus the class's 7 subjects; when hidden the grid keeps only its header
        // row.
        QCOMPARE(page.adg_csubj->rowCount(), shown ? 8 : 1);
        if (!shown)
            return;
        QCOMPARE(headers(page.adg_csubj),
                 QStringList({"科目序號", "科目代碼", "科目名稱", "科目英文名稱", "學分數", "年級",
                              "學期", "必選修", "先修科目", "課程分類", "備註", "rel流水號",
                              "sub流水號"}));
        // Column 2 holds the subject name, column 9 the program id and column 11 the relation
        // ident; in the demo data the first row carries the smallest ident of the class's rows.
        QCOMPARE(page.adg_csubj->cell(2, 1), QStringLiteral("微積分(一)"));
        QCOMPARE(page.adg_csubj->cell(9, 1), sheet.programId);
        QCOMPARE(page.adg_csubj->cell(11, 1),
                 sheet.fx.scalar(QStringLiteral("select min(ident) from "
                                                "tavo_dbase..rule_program_relation where "
                                                "depyr_code='MAT_115B0001' and program_id=") +
                                 sheet.programId));

        // Another row hides the box again and empties its grid.
        sheet.fx.window().contextPanel->login_dep->setEditText(QStringLiteral("文學院"));
        // With 文學院 in login_dep, clicking a row hides the box and empties its first data row.
        sheet.clickRow(sheet.rowOf(QStringLiteral("PHY_115B0001")));
        QVERIFY(page.grp_college->isHidden());
        QVERIFY(page.adg_csubj->cell(2, 1).isEmpty());

        // A new unit hides it as well.
        sheet.fx.window().contextPanel->login_dep->setEditText(QStringLiteral("理工學院"));
        // With 理工學院 back in place a click shows the box again; choosing the MAT class as the unit
        // then hides it without any click.
        sheet.clickRow(sheet.rowOf(QStringLiteral("PHY_115B0001")));
        QVERIFY(!page.grp_college->isHidden());
        QVERIFY(sheet.fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        QVERIFY(page.grp_college->isHidden());
    }

    void subjectCreditsAndPrerequisites() {
        Sheet sheet;
        // An unfinished subquery: appending a seq and ")" completes it. For example, sysnos +
        // "10)" selects the subject_sysno of the MAT row with seq 10.
        const QString sysnos =
            QStringLiteral("(select subject_sysno from tavo_dbase..rule_program_relation where "
                           "depyr_code='MAT_115B0001' and subject_seq=");
        // rule_subject is keyed by year and sysno, so these credits show in every class that holds
        // the subject.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_subject set subject_credit=0 where "
                                    "rule_year=115 and subject_sysno in ") +
                     sysnos + QStringLiteral("10)"));
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_subject set subject_credit=2.5 "
                                    "where rule_year=115 and subject_sysno in ") +
                     sysnos + QStringLiteral("20)"));
        // Makes the seq 20 subject require the seq 10 subject, with pre_type '*'.
        sheet.fx.sql(QStringLiteral("insert into tavo_dbase..rule_subject_previous (rule_year, "
                                    "dep_id, depyr_code, program_id, subject_sysno, pre_type, "
                                    "pre_subject_sysno) select 115, 'MAT_', 'MAT_115B0001', "
                                    "program_id, subject_sysno, '*', ") +
                     sysnos +
                     QStringLiteral("10) from tavo_dbase..rule_program_relation where "
                                    "depyr_code='MAT_115B0001' and subject_seq=20"));
        sheet.choose();
        sheet.clickRow(sheet.rowOf(QStringLiteral("MAT_115B0001")));
        StringGrid* grid = sheet.page->adg_csubj;
        QCOMPARE(grid->cell(0, 1), QStringLiteral("10"));
        // A credit of 0 shows as an empty cell, 2.5 shows as written, and the untouched third
        // subject shows 3.
        QCOMPARE(grid->cell(4, 1), QString());
        QCOMPARE(grid->cell(4, 2), QStringLiteral("2.5"));
        QCOMPARE(grid->cell(4, 3), QStringLiteral("3"));
        // The prerequisite column joins the pre_type and the required subject's name; the first
        // subject requires none.
        QCOMPARE(grid->cell(8, 2), QStringLiteral("*微積分(一)"));
        QCOMPARE(grid->cell(8, 1), QString());
    }

    // An application whose class holds no subject rows keeps one row with the
    // program and no relation key: nothing to remove.
    void applicationWithoutSubjects() {
        Sheet sheet;
        // All of the MAT class's relation rows are removed before the load.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_program_relation where "
                                    "depyr_code='MAT_115B0001'"));
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        sheet.clickRow(sheet.rowOf(QStringLiteral("MAT_115B0001")));
        // Even with no subjects, the grid keeps one data row with the program id, an empty name
        // and an empty relation key.
        QCOMPARE(page.adg_csubj->rowCount(), 2);
        QVERIFY(page.adg_csubj->cell(2, 1).isEmpty());
        QCOMPARE(page.adg_csubj->cell(9, 1), sheet.programId);
        QVERIFY(page.adg_csubj->cell(11, 1).isEmpty());
        // A click on that row picks nothing, because it has no key; only the button prompts, and
        // the double click on a keyless row asks nothing.
        act([&] { emit page.adg_csubj->clickCell(1, 2); });
        click(page.ColorButton5);
        act([&] { emit page.adg_csubj->dblClickCell(1, 2); });
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請點選欲刪除的資料!!"}));
        QVERIFY(sheet.sent(QStringLiteral("delete")).isEmpty());
    }

    // 刪除 removes the picked row after the question; the grid keeps it until
    // the application is clicked again. Yes or No, the pick is emptied.
    void removePickedSubject_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void removePickedSubject() {
        QFETCH(bool, yes);
        Sheet sheet;
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        const int application = sheet.rowOf(QStringLiteral("MAT_115B0001"));
        sheet.clickRow(application);
        // 刪除 before any pick only asks for a pick.
        click(page.ColorButton5);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請點選欲刪除的資料!!"}));
        act([&] { emit page.adg_csubj->clickCell(0, 2); }); // the header is no row
        QVERIFY(page.e_college_relid->text().isEmpty());
        // A data row puts its relation key into e_college_relid and its name into e_csubj_name.
        act([&] { emit page.adg_csubj->clickCell(2, 2); });
        const QString rel = page.adg_csubj->cell(11, 2);
        QCOMPARE(page.e_college_relid->text(), rel);
        QCOMPARE(page.e_csubj_name->text(), QStringLiteral("微積分(二)"));
        // Cleared so that the expected texts start with the question.
        sheet.fx.prompt().clear();
        sheet.fx.prompt().answer(yes);
        click(page.ColorButton5);

        // The question names the picked subject; only Yes adds the success message.
        QStringList expected({"確定要刪除『微積分(二)』資料嗎??"});
        if (yes)
            expected << QStringLiteral("移除成功!!");
        QCOMPARE(sheet.fx.prompt().texts(), expected);
        // The subject row is removed by its ident alone.
        QCOMPARE(sheet.sent(QStringLiteral("delete")),
                 yes ? QStringList({QStringLiteral(
                                        "delete tavo_dbase..rule_program_relation where ident='") +
                                    rel + QStringLiteral("'")})
                     : QStringList());
        QCOMPARE(sheet.relationCount(QStringLiteral("MAT_115B0001")),
                 yes ? QStringLiteral("6") : QStringLiteral("7"));
        // Either way the pick is emptied, while the grid is not reloaded: it still has 8 rows and
        // row 2 still carries the removed key.
        QVERIFY(page.e_college_relid->text().isEmpty());
        QVERIFY(page.e_csubj_name->text().isEmpty());
        QCOMPARE(page.adg_csubj->rowCount(), 8);
        QCOMPARE(page.adg_csubj->cell(11, 2), rel);
        QCOMPARE(sheet.useCount(QStringLiteral("MAT_115B0001")), QStringLiteral("1"));

        // Clicking the application again reloads the subjects: 7 rows remain after Yes.
        sheet.clickRow(application);
        QCOMPARE(page.adg_csubj->rowCount(), yes ? 7 : 8);
    }

    // A double click removes the row after the question and lists the
    // remaining rows of the same application.
    void doubleClickRemovesAndReloads_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void doubleClickRemovesAndReloads() {
        QFETCH(bool, yes);
        Sheet sheet;
        sheet.choose();
        ProgramDepPage& page = *sheet.page;
        sheet.clickRow(sheet.rowOf(QStringLiteral("PHY_115B0001")));
        // The key of row 3 is read before the removal, because on Yes the grid is reloaded without
        // that row.
        const QString rel = page.adg_csubj->cell(11, 3);
        act([&] { emit page.adg_csubj->dblClickCell(0, 3); }); // the header asks nothing
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        sheet.fx.prompt().answer(yes);
        // Row 3, column 1: double-click takes (row, column) like clickCell; this row is 普通物理(一).
        act([&] { emit page.adg_csubj->dblClickCell(3, 1); });
        QStringList expected({"確定要刪除『普通物理(一)』資料嗎??"});
        if (yes)
            expected << QStringLiteral("移除成功!!");
        QCOMPARE(sheet.fx.prompt().texts(), expected);
        QCOMPARE(sheet.relationCount(QStringLiteral("PHY_115B0001")),
                 yes ? QStringLiteral("6") : QStringLiteral("7"));
        // Unlike 刪除, a double click reloads the grid at once, so the row count and names already
        // reflect the answer.
        QCOMPARE(page.adg_csubj->rowCount(), yes ? 7 : 8);
        QStringList names;
        for (int row = 1; row < page.adg_csubj->rowCount(); ++row)
            names << page.adg_csubj->cell(2, row);
        QCOMPARE(names.contains(QStringLiteral("普通物理(一)")), !yes);
        QCOMPARE(names.contains(QStringLiteral("微積分(一)")), true);
        // On Yes the row with that ident no longer exists.
        if (yes)
            QCOMPARE(sheet.fx.scalar(QStringLiteral("select count(*) from "
                                                    "tavo_dbase..rule_program_relation where "
                                                    "ident=") +
                                     rel),
                     QStringLiteral("0"));
    }
};

// Provides the entry point that runs ProgramDepTest; the moc include below supplies the Q_OBJECT
// code for a class declared in a .cpp file.
KEGUI_TEST_MAIN(ProgramDepTest)
#include "tst_programdep.moc"
