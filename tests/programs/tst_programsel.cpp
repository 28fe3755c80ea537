// The program N-choose-M sheet: its load, adding and removing members, the
// checks of N and M and the statements of a save, driven through the real
// widgets on a copy of the demo data.
#include "programs/programbasicpage.h"
#include "programs/programselpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/page.h"
#include "widgets/stringgrid.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

using namespace kegui;
using namespace kegui::test;

namespace {

// Every row the tests insert and every expected statement is built from these two unit
// identifiers. choose() selects the unit by depyr with year "115".
const QString dep = QStringLiteral("MAT_");
const QString depyr = QStringLiteral("MAT_115B0001");

// One client logged in as an administrator, with the unit's programs and
// program group replaced by the rows each test arranges.
class Sheet {
public:
    // Each Sheet owns its own fixture, which provides the window, the SQL helpers, the prompt
    // recorder and the statement log. Across tests, only database rows carry over, and the
    // constructor deletes those for this unit and year.
    AppFixture fx;
    ProgramSelPage* page = nullptr;

    // page is taken from the window before login. The deletes then clear this unit's year-115
    // rows, so each test starts from only the rows it inserts.
    Sheet() {
        page = fx.window().programSelPage;
        QVERIFY(fx.loginAsAdmin());
        const QString where =
            QStringLiteral(" where rule_year=115 and depyr_code='") + depyr + QStringLiteral("'");
        // Member rows go first because they are found through a subquery on their group rows.
        // Deleting the groups first would leave the subquery nothing to match, and the member rows
        // would stay behind.
        fx.sql(QStringLiteral("delete tavo_dbase..rule_program_seldet where program_selmas_id in "
                              "(select program_selmas_id from tavo_dbase..rule_program_selmas") +
               where + QStringLiteral(")"));
        fx.sql(QStringLiteral("delete tavo_dbase..rule_program_selmas") + where);
        fx.sql(QStringLiteral("delete tavo_dbase..rule_program_basic") + where);
        fx.sql(QStringLiteral("delete tavo_dbase..rule_college_use") + where);
    }

    // The counter is bumped, read back, and added to 1150000000. For example, last_key 41 becomes
    // 42 and yields "1150000042". That is a 10-character key with the "115" prefix, the same shape
    // the page's own insert batch makes as 115*10000000 + key.
    QString nextKey(int tableCode) {
        const QString counter =
            QStringLiteral(" where key_family=710 and table_code=") + QString::number(tableCode);
        fx.sql(QStringLiteral("update academic..key_counter set last_key=last_key+1") + counter);
        return QString::number(
            1150000000LL +
            fx.scalar(QStringLiteral("select last_key from academic..key_counter") + counter)
                .toLongLong());
    }

    // A program of the unit; returns its key.
    QString program(const QString& name, const QString& mark = QStringLiteral("選")) {
        // program_dna is written with the same value as program_id. mark goes into
        // program_must_sele, and only the default mark appears in List_sele, as the first test
        // shows by leaving out the program marked "必".
        const QString id = nextKey(4);
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_basic (program_id, rule_year, "
                              "dep_id, depyr_code, program_type_id, program_must_sele, "
                              "program_credit, program_name, program_engname, unit_level, "
                              "program_seq, create_date, update_date, program_dna) values (") +
               id + QStringLiteral(", 115, '") + dep + QStringLiteral("', '") + depyr +
               QStringLiteral("', 3, '") + mark + QStringLiteral("', 20, '") + name +
               QStringLiteral("', 'Eng', '系', 10, getdate(), getdate(), ") + id +
               QStringLiteral(")"));
        return id;
    }

    // The unit's group with N, M and its member programs; returns its key.
    QString group(int n, int m, const QStringList& members) {
        // N and M are written as given, even when they disagree with the member count (the first
        // test stores 5 and 3 with two members). Then one member row is inserted per key, in the
        // given order. An empty list leaves the group with no member rows.
        const QString id = nextKey(6);
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_selmas (program_selmas_id, "
                              "rule_year, dep_id, depyr_code, program_n, program_m) values (") +
               id + QStringLiteral(", 115, '") + dep + QStringLiteral("', '") + depyr +
               QStringLiteral("', ") + QString::number(n) + QStringLiteral(", ") +
               QString::number(m) + QStringLiteral(")"));
        // Each member row carries the group key and year 115, which are the columns the page's
        // join matches on.
        for (const QString& member : members)
            fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_seldet (rule_year, "
                                  "program_selmas_id, program_id) values (115, ") +
                   id + QStringLiteral(", ") + member + QStringLiteral(")"));
        return id;
    }

    // Clicks the unit in the tree: the fetch loads the sheet.
    void choose() {
        // Selecting the unit runs the page's fetch. The unit kind check confirms the session took
        // the unit as "系". Clearing the prompts and the log afterwards means each test sees only
        // what its own actions produce, not the load's queries.
        QVERIFY(fx.chooseUnit(depyr, QStringLiteral("115")));
        QCOMPARE(fx.session().cur_unit_kind, QStringLiteral("系"));
        fx.prompt().clear();
        fx.dm().clearStatementLog();
    }

    // The row indexes List_sele in its shown order, which the first test shows is ascending key.
    // Emitting itemDoubleClicked inside act() runs the page's own handler as a real double click
    // would.
    void doubleClick(int row) {
        page->List_sele->setCurrentRow(row);
        act([this] { emit page->List_sele->itemDoubleClicked(page->List_sele->currentItem()); });
    }

    // The answer is queued before the key press so the confirmation prompt the Delete raises
    // receives it.
    void pressDelete(int row, bool yes) {
        page->List_sele_nm->setCurrentRow(row);
        fx.prompt().answer(yes);
        QTest::keyClick(page->List_sele_nm, Qt::Key_Delete);
    }

    // Each logged statement passes through folded(), the same treatment every expected string
    // gets, so both sides compare alike.
    QStringList sent() {
        QStringList texts;
        for (const QString& text : fx.dm().statementLog())
            texts << folded(text);
        return texts;
    }

    // This reads one column of the unit's year-115 group row. The tests keep at most one such row,
    // and the insert-then-update test checks exactly that.
    QString stored(const QString& column) {
        return fx.scalar(QStringLiteral("select ") + column +
                         QStringLiteral(" from tavo_dbase..rule_program_selmas where "
                                        "rule_year=115 and depyr_code='") +
                         depyr + QStringLiteral("'"));
    }

    // The count comes back as text, so callers compare it against strings such as "2".
    QString memberCount(const QString& selmasId) {
        return fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_program_seldet "
                                        "where program_selmas_id=") +
                         selmasId);
    }
};

// The prefix qualifies every column. For example, unit("a.") gives "a.rule_year='115' and
// a.dep_id='MAT_' and a.depyr_code='MAT_115B0001'", matching the join query's where clause.
QString unit(const QString& prefix = QString()) {
    return prefix + QStringLiteral("rule_year='115' and ") + prefix + QStringLiteral("dep_id='") +
           dep + QStringLiteral("' and ") + prefix + QStringLiteral("depyr_code='") + depyr +
           QStringLiteral("'");
}

} // namespace

// Each slot builds its own Sheet, so the constructor's deletes remove whatever rows an earlier
// slot left for this unit.
class ProgramSelTest : public QObject {
    Q_OBJECT

private slots:
    // Electives only, by key; members of the group by key; N and M as stored.
    void loadShowsElectivesMembersAndTheStoredValues() {
        Sheet sheet;
        const QString a = sheet.program(QStringLiteral("甲"));
        // This program's key lies between a and c, yet it is left out of List_sele because of its
        // "必" mark.
        sheet.program(QStringLiteral("乙"), QStringLiteral("必"));
        const QString c = sheet.program(QStringLiteral("丙"));
        const QString d = sheet.program(QStringLiteral("丁"));
        // Members are given as c then a, but List_sele_nm shows a first because the load orders by
        // b.program_id.
        const QString selmas = sheet.group(5, 3, {c, a});
        sheet.choose();
        ProgramSelPage& page = *sheet.page;
        QCOMPARE(itemTexts(page.List_sele),
                 QStringList({a + QStringLiteral(":甲"), c + QStringLiteral(":丙"),
                              d + QStringLiteral(":丁")}));
        QCOMPARE(itemTexts(page.List_sele_nm),
                 QStringList({a + QStringLiteral(":甲"), c + QStringLiteral(":丙")}));
        QCOMPARE(page.e_selmas_id->text(), selmas);
        // N shows the stored 5, not the member count 2, and the field cannot be edited directly.
        QCOMPARE(page.e_prgsel_n->text(), QStringLiteral("5"));
        QCOMPARE(page.e_prgsel_m->text(), QStringLiteral("3"));
        QVERIFY(!page.e_prgsel_n->isEnabled());
        // The "&S" gives the save button its Alt+S mnemonic.
        QCOMPARE(page.btn_prgsel_save->text(), QStringLiteral("確定&S"));

        // Turning to the sheet loads it again.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_program_seldet where program_id=") +
                     c);
        // Turning to the basic page and back to this sheet triggers the reload, and the join query
        // is the last statement sent.
        turnTo(sheet.fx.window().programBasicPage);
        sheet.fx.window().Page_prg->setCurrentWidget(sheet.page);
        QCOMPARE(itemTexts(page.List_sele_nm), QStringList({a + QStringLiteral(":甲")}));
        QCOMPARE(sheet.sent().last(),
                 folded(QStringLiteral("select * from tavo_dbase..rule_program_selmas as a join "
                                       "tavo_dbase..rule_program_seldet as b on "
                                       "a.rule_year=b.rule_year and "
                                       "a.program_selmas_id=b.program_selmas_id join "
                                       "tavo_dbase..rule_program_basic as c on "
                                       "b.rule_year=c.rule_year and b.program_id=c.program_id "
                                       "where ") +
                        unit(QStringLiteral("a.")) + QStringLiteral(" order by b.program_id")));
    }

    // A group without members loads empty boxes but keeps its key, so the
    // next save updates it.
    void groupWithoutMembersSavesThroughTheUpdate() {
        Sheet sheet;
        const QString a = sheet.program(QStringLiteral("甲"));
        const QString b = sheet.program(QStringLiteral("乙"));
        // Stored N and M are 4 and 2, but the fields load empty, since no member rows exist for
        // the join to return. The key still reaches e_selmas_id.
        const QString selmas = sheet.group(4, 2, {});
        sheet.choose();
        ProgramSelPage& page = *sheet.page;
        QCOMPARE(page.e_selmas_id->text(), selmas);
        QVERIFY(page.e_prgsel_n->text().isEmpty());
        QVERIFY(page.e_prgsel_m->text().isEmpty());
        QCOMPARE(page.List_sele_nm->count(), 0);

        // Each double click appends the program, and N follows the member count. Adding b then a
        // leaves N at "2".
        sheet.doubleClick(1);
        sheet.doubleClick(0);
        QCOMPARE(page.e_prgsel_n->text(), QStringLiteral("2"));
        // Spaces around M are accepted. The update writes program_m=1, so the value is trimmed
        // before use.
        page.e_prgsel_m->setText(QStringLiteral(" 1 "));
        // The log is cleared so that sent() starts at the save's first statement.
        sheet.fx.dm().clearStatementLog();
        click(page.btn_prgsel_save);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));
        // For each member, the update path sends an existence select and then an insert, both
        // quoting the group key and program key as strings.
        const auto member = [&](const QString& id) {
            return QStringList(
                {folded(QStringLiteral("select * from tavo_dbase..rule_program_seldet where "
                                       "program_selmas_id='") +
                        selmas + QStringLiteral("' and program_id='") + id + QStringLiteral("'")),
                 folded(QStringLiteral("insert tavo_dbase..rule_program_seldet "
                                       "(rule_year,program_selmas_id,program_id,create_date,"
                                       "update_date) values('115','") +
                        selmas + QStringLiteral("','") + id +
                        QStringLiteral("',getdate(),getdate())"))});
        };
        // The unit select finds the group, so it is updated with rowlock. Then members follow in
        // list order, b before a.
        QCOMPARE(
            sheet.sent().mid(0, 6),
            QStringList({folded(QStringLiteral("select * from "
                                               "tavo_dbase..rule_program_selmas where ") +
                                unit()),
                         folded(QStringLiteral("update tavo_dbase..rule_program_selmas with "
                                               "(rowlock) set program_n=2, program_m=1 where ") +
                                unit())}) +
                member(b) + member(a));
        QCOMPARE(sheet.stored(QStringLiteral("program_n")), QStringLiteral("2"));
        QCOMPARE(sheet.stored(QStringLiteral("program_m")), QStringLiteral("1"));
        QCOMPARE(sheet.memberCount(selmas), QStringLiteral("2"));
        // After the save, e_program_nm spells N and M in Chinese numerals.
        QCOMPARE(page.e_program_nm->text(), QStringLiteral("二選一"));
    }

    // The first save draws a key and writes the group and its members; a
    // second save finds the members stored and adds none.
    void firstSaveInsertsThenUpdatesWithoutDuplicates() {
        Sheet sheet;
        const QString a = sheet.program(QStringLiteral("甲"));
        const QString b = sheet.program(QStringLiteral("乙"));
        sheet.program(QStringLiteral("丙"));
        sheet.choose();
        ProgramSelPage& page = *sheet.page;
        // With no group stored the key field is empty, which sends this save down the insert path.
        QVERIFY(page.e_selmas_id->text().isEmpty());
        sheet.doubleClick(0);
        sheet.doubleClick(1);
        page.e_prgsel_m->setText(QStringLiteral("1"));
        click(page.btn_prgsel_save);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));

        const QString pkey = sheet.stored(QStringLiteral("program_selmas_id"));
        QVERIFY(pkey.startsWith(QStringLiteral("115")));
        QCOMPARE(pkey.size(), 10);
        QCOMPARE(page.e_selmas_id->text(), pkey);
        const QStringList sent = sheet.sent();
        // The batch is found by its leading "declare", skipping any statements before it.
        // Requiring an index above 0 proves at least one statement preceded it.
        const qsizetype batch = sent.indexOf(QRegularExpression(QStringLiteral("^declare.*")));
        QVERIFY(batch > 0);
        // The batch draws the key, prefixes the year as 115*10000000 + key, and returns pkey. The
        // member inserts then use that key literally. Their text has spaces after the commas,
        // unlike the update path's member inserts, so each expectation has to match its own path.
        QCOMPARE(
            sent.mid(batch, 3),
            QStringList(
                {folded(QStringLiteral(
                            "declare @pkey int, @s1 int exec ACADEMIC..pGetUniqueKey 710,6, 1, "
                            "@pkey output select @s1='115' select @pkey=@s1*10000000+@pkey insert "
                            "tavo_dbase..rule_program_selmas (program_selmas_id, rule_year, "
                            "dep_id, depyr_code, program_n, program_m ,create_date, update_date) "
                            "values(@pkey,'115','") +
                        dep + QStringLiteral("','") + depyr +
                        QStringLiteral("',2,1,getdate(),getdate()) select pkey=@pkey")),
                 folded(QStringLiteral("insert tavo_dbase..rule_program_seldet "
                                       "(rule_year,program_selmas_id, program_id, create_date, "
                                       "update_date) values('115','") +
                        pkey + QStringLiteral("','") + a +
                        QStringLiteral("',getdate(),getdate())")),
                 folded(QStringLiteral("insert tavo_dbase..rule_program_seldet "
                                       "(rule_year,program_selmas_id, program_id, create_date, "
                                       "update_date) values('115','") +
                        pkey + QStringLiteral("','") + b +
                        QStringLiteral("',getdate(),getdate())"))}));
        QCOMPARE(sheet.memberCount(pkey), QStringLiteral("2"));
        QCOMPARE(page.e_program_nm->text(), QStringLiteral("二選一"));

        // The program list shows the group beside its members.
        StringGrid* grid = sheet.fx.window().programBasicPage->adg_program;
        QStringList column;
        for (int row = 1; row < grid->rowCount(); ++row)
            column << grid->cell(1, row) + QLatin1Char('=') + grid->cell(7, row);
        // All keys have ten digits, so a text sort is a key sort. a and b, drawn before the third
        // program, land in the first two places.
        column.sort();
        QCOMPARE(column.mid(0, 2),
                 QStringList({a + QStringLiteral("=2選1"), b + QStringLiteral("=2選1")}));

        // The key field now holds pkey, so this save updates. The existence selects find both
        // members, so no insert repeats them, and only one group row exists.
        sheet.fx.prompt().clear();
        click(page.btn_prgsel_save);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));
        QCOMPARE(sheet.memberCount(pkey), QStringLiteral("2"));
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select count(*) from "
                                                "tavo_dbase..rule_program_selmas where "
                                                "depyr_code='") +
                                 depyr + QStringLiteral("'")),
                 QStringLiteral("1"));
    }

    void doubleClickRefusesAMemberTwice() {
        Sheet sheet;
        const QString a = sheet.program(QStringLiteral("甲"));
        // a is already stored as a member, so the double click only raises the duplicate prompt.
        sheet.group(1, 1, {a});
        sheet.choose();
        sheet.doubleClick(0);
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList(
                     {a + QStringLiteral(":甲 已列入『專業選修N選M學程』，重複選項，請確認!!")}));
        QCOMPARE(sheet.page->List_sele_nm->count(), 1);
        QCOMPARE(sheet.page->e_prgsel_n->text(), QStringLiteral("1"));
        // No statement is sent: the duplicate is caught against List_sele_nm without touching the
        // database.
        QVERIFY(sheet.sent().isEmpty());
    }

    // Refusals of the save: nothing reaches the database.
    void saveChecks_data() {
        // m is typed into M. shown is the single prompt expected. The group stores N 2 and M 1, so
        // "3" exceeds N.
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty M") << QString() << QStringLiteral("請填寫『選M』!!");
        QTest::newRow("M above N") << QStringLiteral("3") << QStringLiteral("選M不可大於科目N選!!");
        // "1 --" is refused with the data layer's msg_unsafe_input text before any conversion.
        QTest::newRow("unsafe") << QStringLiteral("1 --") << TDM::msg_unsafe_input;
        // Both a stray ")" and a full-width digit fail integer conversion, and the message quotes
        // the typed text.
        QTest::newRow("not a number")
            << QStringLiteral("1)x") << QStringLiteral("'1)x' is not a valid integer value");
        QTest::newRow("full-width digit")
            << QStringLiteral("１") << QStringLiteral("'１' is not a valid integer value");
    }
    void saveChecks() {
        QFETCH(QString, m);
        QFETCH(QString, shown);
        Sheet sheet;
        const QString a = sheet.program(QStringLiteral("甲"));
        const QString b = sheet.program(QStringLiteral("乙"));
        // Stored M is 1, so an unchanged column after each refusal shows that nothing was written.
        sheet.group(2, 1, {a, b});
        sheet.choose();
        sheet.page->e_prgsel_m->setText(m);
        click(sheet.page->btn_prgsel_save);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({shown}));
        // An empty log shows that every check runs before the first query.
        QVERIFY(sheet.sent().isEmpty());
        QCOMPARE(sheet.stored(QStringLiteral("program_m")), QStringLiteral("1"));
    }

    // M equal to N, 0 and below 0 pass; N "0" overrides whatever M says.
    void saveWritesTheValues_data() {
        // members is how many programs are double-clicked, which sets N. written is the M expected
        // both in the field and in the table.
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("M equals N")
            << 2 << QStringLiteral("2") << QStringLiteral("2") << QStringLiteral("二選二");
        QTest::newRow("M zero") << 2 << QStringLiteral("0") << QStringLiteral("0")
                                << QStringLiteral("二選零");
        QTest::newRow("M negative")
            << 2 << QStringLiteral("-1") << QStringLiteral("-1") << QStringLiteral("二選負一");
        // With N 0, the typed M of 5 is replaced by 0 in the field, the table and the Chinese
        // label.
        QTest::newRow("N zero") << 0 << QStringLiteral("5") << QStringLiteral("0")
                                << QStringLiteral("零選零");
    }
    void saveWritesTheValues() {
        QFETCH(int, members);
        QFETCH(QString, m);
        QFETCH(QString, written);
        QFETCH(QString, chinese);
        Sheet sheet;
        sheet.program(QStringLiteral("甲"));
        sheet.program(QStringLiteral("乙"));
        sheet.choose();
        for (int row = 0; row < members; ++row)
            sheet.doubleClick(row);
        // Without members the N field stays empty after the load, so the test types "0" itself.
        if (members == 0)
            sheet.page->e_prgsel_n->setText(QStringLiteral("0"));
        sheet.page->e_prgsel_m->setText(m);
        click(sheet.page->btn_prgsel_save);
        // No group exists for the unit, so every row goes through the insert path.
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        QCOMPARE(sheet.page->e_prgsel_m->text(), written);
        QCOMPARE(sheet.stored(QStringLiteral("program_n")), QString::number(members));
        QCOMPARE(sheet.stored(QStringLiteral("program_m")), written);
        QCOMPARE(sheet.page->e_program_nm->text(), chinese);
    }

    // Delete takes a stored member out at once; the last one leaves N and M
    // at 0, which the next save writes.
    void deleteKeyRemovesAStoredMember() {
        Sheet sheet;
        const QString a = sheet.program(QStringLiteral("甲"));
        const QString selmas = sheet.group(1, 1, {a});
        sheet.choose();
        ProgramSelPage& page = *sheet.page;

        // The answer is No. The Backspace that follows raises no second prompt, since only one
        // prompt text is recorded, and nothing is sent.
        sheet.pressDelete(0, false);
        QTest::keyClick(page.List_sele_nm, Qt::Key_Backspace);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({QStringLiteral("確定取消『") + a +
                                                         QStringLiteral(":甲』之學程N選M設定?")}));
        QVERIFY(sheet.sent().isEmpty());
        QCOMPARE(page.List_sele_nm->count(), 1);

        // The answer is Yes: an existence select by group key and program key, then a delete with
        // the same condition.
        sheet.pressDelete(0, true);
        const QString member = QStringLiteral("program_selmas_id='") + selmas +
                               QStringLiteral("' and program_id='") + a + QStringLiteral("'");
        QCOMPARE(sheet.sent(),
                 QStringList({folded(QStringLiteral("select * from "
                                                    "tavo_dbase..rule_program_seldet where ") +
                                     member),
                              folded(QStringLiteral("delete tavo_dbase..rule_program_seldet "
                                                    "where ") +
                                     member)}));
        QCOMPARE(sheet.memberCount(selmas), QStringLiteral("0"));
        QCOMPARE(page.List_sele_nm->count(), 0);
        // Removing the last member sets both fields to 0, while the stored N stays at 1.
        QCOMPARE(page.e_prgsel_n->text(), QStringLiteral("0"));
        QCOMPARE(page.e_prgsel_m->text(), QStringLiteral("0"));
        // The group keeps its values until the next save.
        QCOMPARE(sheet.stored(QStringLiteral("program_n")), QStringLiteral("1"));

        // M typed as 3 is overridden by N 0, as in the "N zero" row of the values test.
        // prompt().last() is used because the earlier confirmation is still recorded.
        page.e_prgsel_m->setText(QStringLiteral("3"));
        click(page.btn_prgsel_save);
        QCOMPARE(sheet.fx.prompt().last(), QStringLiteral("修改完成!!"));
        QCOMPARE(sheet.stored(QStringLiteral("program_n")), QStringLiteral("0"));
        QCOMPARE(sheet.stored(QStringLiteral("program_m")), QStringLiteral("0"));
        QCOMPARE(sheet.memberCount(selmas), QStringLiteral("0"));
    }

    // A member only in the list, before the first save: the existence query
    // runs with the empty key and nothing is deleted.
    void deleteKeyOnAnUnsavedMemberDeletesNothing() {
        Sheet sheet;
        const QString a = sheet.program(QStringLiteral("甲"));
        const QString b = sheet.program(QStringLiteral("乙"));
        sheet.choose();
        sheet.doubleClick(0);
        sheet.doubleClick(1);
        // The log is cleared after the double clicks so that sent() holds only what the Delete
        // produces.
        sheet.fx.dm().clearStatementLog();
        sheet.pressDelete(0, true);
        // The key field is still empty, so the select matches program_selmas_id='' and finds
        // nothing, and no delete follows.
        QCOMPARE(sheet.sent(),
                 QStringList({folded(QStringLiteral("select * from tavo_dbase..rule_program_seldet "
                                                    "where program_selmas_id='' and program_id='") +
                                     a + QStringLiteral("'"))}));
        // a leaves the list anyway. N drops to 1 and M stays empty, unlike the last-member case,
        // which sets both to 0.
        QCOMPARE(itemTexts(sheet.page->List_sele_nm), QStringList({b + QStringLiteral(":乙")}));
        QCOMPARE(sheet.page->e_prgsel_n->text(), QStringLiteral("1"));
        QVERIFY(sheet.page->e_prgsel_m->text().isEmpty());
    }
};

// The moc include supplies the Q_OBJECT meta-code for a test class declared in this .cpp file.
KEGUI_TEST_MAIN(ProgramSelTest)
#include "tst_programsel.moc"
