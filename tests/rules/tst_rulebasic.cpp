// The rule basic definition sheet: what the fetch shows, the save with its
// checks and statements, and the Chinese/English switch, driven through the
// real widgets on a copy of the demo data.
#include "login/contextpanel.h"
#include "programs/programselpage.h"
#include "rules/rulebasicpage.h"
#include "support/fixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kegui;
using namespace kegui::test;

namespace {

// A unit as these tests use it: dep is matched against dep_id, depyr against depyr_code in every
// query, and kind is the value choose() expects to find in the session's cur_unit_kind after
// picking the unit.
struct Unit {
    QString dep;
    QString depyr;
    QString kind;
};

// The two demo units differ in kind. collegeSkipsTheCreditChecks runs the same input through both
// to show that only the department is held to the credit checks.
const Unit department{QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"), QStringLiteral("系")};
const Unit college{QStringLiteral("SE__"), QStringLiteral("SE__115B0001"), QStringLiteral("院")};

// sent() filters the statement log by these prefixes. An update that lacks the "with (rowlock)"
// hint, or spaces it differently, would not match updateHead.
const QString updateHead =
    QStringLiteral("update tavo_dbase..rule_basic_definition with (rowlock) set");
const QString insertHead = QStringLiteral("insert tavo_dbase..rule_basic_definition");

// One client logged in as an administrator on the unit, whose definition row
// is kept (as the demo has it) or removed.
class Sheet {
public:
    // fx is declared before page, so it is fully built when the constructor reads page out of its
    // window.
    AppFixture fx;
    RuleBasicPage* page = nullptr;
    Unit unit;

    // The row is deleted before loginAsAdmin. Everything after the login therefore already works
    // on a unit with no definition for year 115.
    Sheet(const Unit& chosen, bool withRow)
        : unit(chosen) {
        page = fx.window().ruleBasicPage;
        // Only the year-115 row of the chosen unit is removed; the other unit keeps its row.
        if (!withRow)
            fx.sql(QStringLiteral("delete tavo_dbase..rule_basic_definition where rule_year=115 "
                                  "and depyr_code='") +
                   unit.depyr + QStringLiteral("'"));
        QVERIFY(fx.loginAsAdmin());
    }

    // Picks the unit for year 115 and checks that the session took its kind. The prompt is then
    // cleared, so later checks see only what the save or the choice itself showed.
    void choose() {
        QVERIFY2(fx.chooseUnit(unit.depyr, QStringLiteral("115")), qPrintable(unit.depyr));
        QCOMPARE(fx.session().cur_unit_kind, unit.kind);
        fx.prompt().clear();
    }

    // The values come in the same order as stored(), so what the page shows and what the table
    // holds can be compared as lists.
    QStringList fields() const {
        return {page->e_graduate_credit->text(), page->e_bs_must_credit->text(),
                page->e_bs_general_credit->text(), page->e_rule_memo->toPlainText(),
                page->e_rule_engmemo->toPlainText()};
    }

    // All five fields are written. The memos default to empty, so a call with only three credits
    // also wipes memo text left over from the fetch.
    void type(const QString& graduate, const QString& must, const QString& general,
              const QString& memo = QString(), const QString& engmemo = QString()) {
        page->e_graduate_credit->setText(graduate);
        page->e_bs_must_credit->setText(must);
        page->e_bs_general_credit->setText(general);
        page->e_rule_memo->setPlainText(memo);
        page->e_rule_engmemo->setPlainText(engmemo);
    }

    // Clearing the statement log and the prompt first means sent(), statementLog() and the prompt
    // texts afterwards hold only what this one click produced.
    void save() {
        fx.dm().clearStatementLog();
        fx.prompt().clear();
        click(page->ColorButton17);
    }

    // The statements sent by the last save that start with `head`.
    QStringList sent(const QString& head) { return sentStartingWith(fx.dm(), head); }

    // Counts the unit's year-115 rows. It is 0 after a refused save, and 1 after an insert
    // followed by an update, which shows the second save did not add a duplicate.
    int rows() {
        return fx
            .scalar(QStringLiteral("select count(*) from tavo_dbase..rule_basic_definition where "
                                   "rule_year=115 and depyr_code='") +
                    unit.depyr + QStringLiteral("'"))
            .toInt();
    }

    // graduate, must, general, memo, engmemo as stored.
    QStringList stored() {
        // The columns are listed in the same order as fields().
        const ResultSet result = fx.sql(
            QStringLiteral("select graduate_credit, bs_must_credit, bs_general_credit, rule_memo, "
                           "rule_engmemo from tavo_dbase..rule_basic_definition where "
                           "rule_year=115 and depyr_code='") +
            unit.depyr + QStringLiteral("'"));
        // With no row the result is an empty list, which never equals a five-value list.
        if (result.rows.isEmpty())
            return {};
        QStringList values;
        // Doubles are printed with 'g' and 15 digits, so 130.0 reads "130" and 60.5 reads "60.5",
        // the same as the typed text.
        for (const QVariant& value : result.rows.first())
            values << (value.typeId() == QMetaType::Double
                           ? QString::number(value.toDouble(), 'g', 15)
                           : value.toString());
        return values;
    }
};

} // namespace

class RuleBasicTest : public QObject {
    Q_OBJECT

private slots:
    // Gives the department known values, including a decimal (28.5) and a doubled quote, and
    // removes the college's row, all before the unit is chosen.
    void fetchShowsTheDefinitionOrTheDefaults() {
        Sheet sheet(department, true);
        // In SQL, 'Students''s rules' stores a single quote, so the field is expected to show
        // "Students's rules".
        sheet.fx.sql(QStringLiteral(
            "update tavo_dbase..rule_basic_definition set graduate_credit=130, "
            "bs_must_credit=62, bs_general_credit=28.5, rule_memo='一、畢業學分：130', "
            "rule_engmemo='Students''s rules' where rule_year=115 and depyr_code='MAT_115B0001'"));
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_basic_definition where "
                                    "rule_year=115 and depyr_code='SE__115B0001'"));
        sheet.choose();
        QCOMPARE(sheet.fields(),
                 QStringList({"130", "62", "28.5", "一、畢業學分：130", "Students's rules"}));
        // The exact select the page sends. It converts the memos to varchar(8000) and compares
        // rule_year as the quoted string '115'.
        const QString load = QStringLiteral(
            "select rule_year, dep_id, bs_must_credit, bs_general_credit, gc_must_credit, "
            "gc_sport_credit, ep_must_credit, ep_sele_credit, graduate_credit, "
            "convert(varchar(8000),rule_memo) as rule_memo, convert(varchar(8000),rule_engmemo) "
            "as rule_engmemo, create_date, update_date from tavo_dbase..rule_basic_definition "
            "where rule_year='115' and dep_id='MAT_' and depyr_code='MAT_115B0001'");
        // sent() may return several selects. contains() only requires the exact statement to be
        // among them.
        QVERIFY(sheet.sent(QStringLiteral("select rule_year, dep_id,")).contains(load));

        // A unit without a row keeps nothing of the previous unit.
        QVERIFY(sheet.fx.chooseUnit(college.depyr));
        // The college has no row, so the page shows the defaults (128, 0, 0 and empty memos)
        // rather than the department's 130, 62 and 28.5.
        QCOMPARE(sheet.fields(), QStringList({"128", "0", "0", "", ""}));
    }

    // Each row pairs three typed credits with the single prompt text expected. The memo is always
    // set to Chinese text by the test itself.
    void departmentRefusals_data() {
        QTest::addColumn<QString>("graduate");
        QTest::addColumn<QString>("must");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("message");
        // Expected whenever a credit holds text such as "60;drop table x" or "1=1", whatever the
        // other credits are.
        const QString unsafe = QStringLiteral("中斷執行!輸入資料有安全疑慮!!");
        QTest::newRow("graduate empty") << ""
                                        << "60"
                                        << "28"
                                        << "請填寫『最低畢業學分』!!";
        // Blanks alone count as empty.
        QTest::newRow("graduate blanks") << "  "
                                         << "60"
                                         << "28"
                                         << "請填寫『最低畢業學分』!!";
        // A zero counts as not filled, just like an empty field.
        QTest::newRow("graduate 0") << "0"
                                    << "60"
                                    << "28"
                                    << "請填寫『最低畢業學分』!!";
        QTest::newRow("must 0") << "128"
                                << "0"
                                << "12"
                                << "請填寫『必修學分』!!";
        QTest::newRow("must empty") << "128"
                                    << ""
                                    << "12"
                                    << "請填寫『必修學分』!!";
        QTest::newRow("general 0") << "128"
                                   << "60"
                                   << "0"
                                   << "請填寫『通識學分』!!";
        QTest::newRow("general empty") << "128"
                                       << "60"
                                       << ""
                                       << "請填寫『通識學分』!!";
        // With all three credits at 0, only the graduate message appears. The checks run graduate,
        // must, general and stop at the first that fails.
        QTest::newRow("first failing check wins") << "0"
                                                  << "0"
                                                  << "0"
                                                  << "請填寫『最低畢業學分』!!";
        QTest::newRow("unsafe credit") << "128"
                                       << "60;drop table x"
                                       << "28" << unsafe;
        // The safety check runs before the credit checks; otherwise graduate 0 would give the
        // graduate message here.
        QTest::newRow("unsafe before checks") << "0"
                                              << "1=1"
                                              << "0" << unsafe;
    }
    // Starts from a department with no row. A refusal must show exactly one prompt and send no
    // statement at all (not even a select), so no row appears.
    void departmentRefusals() {
        QFETCH(QString, graduate);
        QFETCH(QString, must);
        QFETCH(QString, general);
        QFETCH(QString, message);
        Sheet sheet(department, false);
        sheet.choose();
        sheet.type(graduate, must, general, QStringLiteral("中文"));
        sheet.save();
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({message}));
        // save() emptied the log just before the click, so an empty log means the refusal came
        // before any database call.
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        QCOMPARE(sheet.rows(), 0);
        // What was typed stays for the user to correct.
        QCOMPARE(sheet.page->e_bs_must_credit->text(), must);
    }

    // The program N-choose-M text sits in the checked strip; the memos do not.
    void unsafeTextInTheStripOnly() {
        // Only the credits are typed; the text that trips the check is set on the program chooser
        // page.
        Sheet sheet(department, false);
        sheet.choose();
        sheet.type(QStringLiteral("128"), QStringLiteral("60"), QStringLiteral("28"));
        // "--" in the program name is enough to refuse the rule save, even though this sheet's own
        // fields are valid.
        sheet.fx.window().programSelPage->e_program_nm->setText(QStringLiteral("五選三--"));
        sheet.save();
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"中斷執行!輸入資料有安全疑慮!!"}));
        QCOMPARE(sheet.rows(), 0);

        // The program name is put back to a passing value so that only the memo differs on the
        // second save.
        sheet.fx.window().programSelPage->e_program_nm->setText(QStringLiteral("五選三"));
        sheet.page->e_rule_memo->setPlainText(QStringLiteral("drop -- '=' or 1=1"));
        sheet.save();
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增成功!!"}));
        // Index 3 is rule_memo, kept exactly as typed, quotes and all.
        QCOMPARE(sheet.stored().value(3), QStringLiteral("drop -- '=' or 1=1"));
    }

    // The first save adds the row, the next one changes it; both as SQL Server
    // receives them, with full-width digits as ASCII, colons made full-width
    // and quotes doubled.
    void firstSaveAddsThenUpdates() {
        // The row is removed first, so the first save has to insert.
        Sheet sheet(department, false);
        sheet.choose();
        // "１３２" and " 6２ " (full-width digits, surrounding blanks) are expected as 132 and 62 in
        // the insert. The colons in both memos become "：" and each quote is doubled.
        sheet.type(QStringLiteral("１３２"), QStringLiteral(" 6２ "), QStringLiteral("28"),
                   QStringLiteral("一、學生's 規定: 甲"), QStringLiteral("Note: it's 'kept'"));
        sheet.save();
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增成功!!"}));
        // The column list, including its odd spacing, is compared word for word. rule_year goes in
        // unquoted here, while the update's where clause quotes '115'.
        QCOMPARE(sheet.sent(insertHead),
                 QStringList(
                     {"insert tavo_dbase..rule_basic_definition (rule_year, dep_id,depyr_code, "
                      "bs_general_credit, graduate_credit,bs_must_credit, rule_memo , rule_engmemo "
                      ", create_date, update_date) values(115,'MAT_','MAT_115B0001',28,132,62,"
                      "'一、學生''s 規定： 甲','Note： it''s ''kept''',getdate(),getdate())"}));
        // No update is sent on the first save, because no row existed.
        QVERIFY(sheet.sent(updateHead).isEmpty());
        // Once stored, the doubled quotes are single again while the colons stay full-width.
        QCOMPARE(sheet.stored(),
                 QStringList({"132", "62", "28", "一、學生's 規定： 甲", "Note： it's 'kept'"}));
        // The fields keep what was typed.
        QCOMPARE(sheet.page->e_graduate_credit->text(), QStringLiteral("１３２"));

        // A decimal must credit and an empty English memo. The memo is expected in the update as
        // ''.
        sheet.type(QStringLiteral("130"), QStringLiteral("60.5"), QStringLiteral("30"),
                   QStringLiteral("二、規定"), QString());
        sheet.save();
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改成功!!"}));
        // The update sets update_date but leaves create_date untouched. Its where clause names
        // year, dep_id and depyr_code.
        QCOMPARE(sheet.sent(updateHead),
                 QStringList({"update tavo_dbase..rule_basic_definition with (rowlock) set "
                              "bs_general_credit=30, graduate_credit=130, bs_must_credit=60.5, "
                              "rule_memo='二、規定', rule_engmemo='', update_date=getdate() "
                              "where rule_year='115' and dep_id='MAT_' and "
                              "depyr_code='MAT_115B0001'"}));
        QVERIFY(sheet.sent(insertHead).isEmpty());
        // Still one row: the second save changed the row rather than adding a new one.
        QCOMPARE(sheet.rows(), 1);
        QCOMPARE(sheet.stored(), QStringList({"130", "60.5", "30", "二、規定", ""}));
    }

    // A college is not held to the credits: 0 is stored as typed; the same
    // credits from a department are refused.
    void collegeSkipsTheCreditChecks_data() {
        // An empty stored list means the row must come out unchanged.
        QTest::addColumn<bool>("isCollege");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        // Both units start with a row, so the college's accepted save reports a change rather than
        // an addition.
        QTest::newRow("college") << true << "修改成功!!"
                                 << QStringList({"128", "0", "12", "規定", ""});
        // The department refuses must 0, so stored() is compared with its value from before the
        // save.
        QTest::newRow("department") << false << "請填寫『必修學分』!!" << QStringList();
    }
    void collegeSkipsTheCreditChecks() {
        QFETCH(bool, isCollege);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        // withRow is true, which makes an accepted save an update.
        Sheet sheet(isCollege ? college : department, true);
        sheet.choose();
        // Captured after the fetch, so the refused case checks that the row is exactly as it was.
        const QStringList before = sheet.stored();
        sheet.type(QStringLiteral("128"), QStringLiteral("0"), QStringLiteral("12"),
                   QStringLiteral("規定"));
        sheet.save();
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({message}));
        QCOMPARE(sheet.stored(), stored.isEmpty() ? before : stored);
    }

    // A credit that is no number never reaches the statement: the save ends
    // in the error box and stores nothing.
    void creditThatIsNoNumberFails_data() {
        // Each row gives a must credit that passes the safety and filled checks but is not a
        // number. The error is read from errors(), not texts().
        QTest::addColumn<bool>("isCollege");
        QTest::addColumn<QString>("must");
        QTest::addColumn<QString>("error");
        // The letter O in place of a zero.
        QTest::newRow("letters") << false << "6O"
                                 << "必修學分『6O』不是數字";
        // A comma splits the text into two numbers, so it does not read as one.
        QTest::newRow("two numbers") << false << "60,1"
                                     << "必修學分『60,1』不是數字";
        // A college skips the filled check, so even an empty credit reaches the number conversion.
        // The message then names an empty value.
        QTest::newRow("college, empty") << true << ""
                                        << "必修學分『』不是數字";
    }
    void creditThatIsNoNumberFails() {
        QFETCH(bool, isCollege);
        QFETCH(QString, must);
        QFETCH(QString, error);
        // With no row the failed save could only have inserted, so sent(insertHead) and rows()
        // must both stay empty.
        Sheet sheet(isCollege ? college : department, false);
        sheet.choose();
        sheet.type(QStringLiteral("128"), must, QStringLiteral("28"));
        sheet.save();
        QCOMPARE(sheet.fx.prompt().errors(), QStringList({error}));
        QVERIFY(sheet.sent(insertHead).isEmpty());
        QCOMPARE(sheet.rows(), 0);
    }

    void radioGroupChoosesTheText() {
        Sheet sheet(department, true);
        sheet.choose();
        RuleBasicPage* page = sheet.page;
        // Right after a unit is chosen, index 0 is selected: GroupBox3 is shown and GroupBox14
        // hidden. Index 1 swaps them.
        QCOMPARE(page->radioGroup1Index(), 0);
        QVERIFY(!page->GroupBox3->isHidden());
        QVERIFY(page->GroupBox14->isHidden());

        // The button is looked up by object name; the QVERIFY fails if the page names it
        // otherwise.
        auto* english =
            page->RadioGroup1->findChild<QAbstractButton*>(QStringLiteral("RadioGroup1_1"));
        QVERIFY(english);
        english->click();
        QCOMPARE(page->radioGroup1Index(), 1);
        QVERIFY(page->GroupBox3->isHidden());
        QVERIFY(!page->GroupBox14->isHidden());

        // A click on the tree shows the Chinese text again.
        QVERIFY(sheet.fx.chooseUnit(college.depyr));
        QCOMPARE(page->radioGroup1Index(), 0);
        QVERIFY(!page->GroupBox3->isHidden());
        QVERIFY(page->GroupBox14->isHidden());
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in this .cpp.
KEGUI_TEST_MAIN(RuleBasicTest)
#include "tst_rulebasic.moc"
