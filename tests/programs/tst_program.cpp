// The program sheet: list, panel checks, add/update/delete statements and the
// ordering strip, driven through the real widgets on a copy of the demo data.
#include "programs/programbasicpage.h"
#include "reports/reportpage.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectselpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/page.h"
#include "widgets/stringgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kegui;
using namespace kegui::test;

namespace {

// A unit the tests act as. dep and depyr fill the program's keys, and kind is both the session's
// expected unit kind and the stored unit_level.
struct Unit {
    QString dep;
    QString depyr;
    QString kind;
};

// A department unit, whose kind may not keep foundation programs.
const Unit department{QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"), QStringLiteral("系")};
// A college unit; its programs can be applied to a department through rule_college_use.
const Unit college{QStringLiteral("SE__"), QStringLiteral("SE__115B0001"), QStringLiteral("院")};

// Line break pair in the order the expected delete refusals use: newline first, then carriage
// return.
const QString lfcr = QStringLiteral("\n\r");

// Quotes the text as an SQL literal with each quote doubled, so O'Neil becomes 'O''Neil'. The copy
// is needed because replace changes the string in place and text is const.
QString lit(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// One client logged in as an administrator, with the unit's programs
// replaced by the rows each test arranges.
class Sheet {
public:
    AppFixture fx;
    ProgramBasicPage* page = nullptr;
    // Not const: otherUnitKindIsRefused swaps it to insert a college program and then sets it
    // back.
    Unit unit;

    // Logs in, then deletes the unit's 115 programs and college uses, so each test starts from
    // only the rows it inserts.
    explicit Sheet(const Unit& chosen)
        : unit(chosen) {
        page = fx.window().programBasicPage;
        QVERIFY(fx.loginAsAdmin());
        const QString where =
            QStringLiteral(" where rule_year=115 and depyr_code=") + lit(unit.depyr);
        fx.sql(QStringLiteral("delete tavo_dbase..rule_program_basic") + where);
        fx.sql(QStringLiteral("delete tavo_dbase..rule_college_use") + where);
    }

    // Inserts a program of the unit with a key from the same counter the
    // client uses; returns the key.
    QString program(const QString& name, int seq, const QString& type = QStringLiteral("3")) {
        // Bumps the same counter, family 710 and table 4, that the add batch draws from through
        // pGetUniqueKey. A later add by the client therefore gets a fresh key instead of one these
        // inserts already used.
        fx.sql(QStringLiteral("update academic..key_counter set last_key=last_key+1 "
                              "where key_family=710 and table_code=4"));
        // Builds the id as 115 * 10000000 + key, as the add batch does: key 37 gives 1150000037.
        const QString id = QString::number(
            1150000000LL + fx.scalar(QStringLiteral("select last_key from academic..key_counter "
                                                    "where key_family=710 and table_code=4"))
                               .toLongLong());
        // The inserted program continues itself (program_dna = id), has credit 20 and mark '選',
        // and stores the unit's kind as unit_level.
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_basic (program_id, rule_year, "
                              "dep_id, depyr_code, program_type_id, program_must_sele, "
                              "program_credit, program_name, program_engname, program_memo, "
                              "program_engmemo, program_note, unit_level, program_dep_id, "
                              "program_seq, create_date, update_date, program_dna) values (") +
               id + QStringLiteral(", 115, ") + lit(unit.dep) + QStringLiteral(", ") +
               lit(unit.depyr) + QStringLiteral(", ") + lit(type) + QStringLiteral(", '選', 20, ") +
               lit(name) + QStringLiteral(", 'Eng ") + name + QStringLiteral("', '', '', '', ") +
               lit(unit.kind) + QStringLiteral(", '', ") + QString::number(seq) +
               QStringLiteral(", getdate(), getdate(), ") + id + QStringLiteral(")"));
        return id;
    }

    // Programs A, B, C and D in that sequence (10 to 40); returns their keys.
    QStringList programsAToD() {
        QStringList ids;
        // ids grows by one each pass, so A to D get sequences 10, 20, 30 and 40.
        for (const char* name : {"A", "B", "C", "D"})
            ids << program(QString::fromLatin1(name), 10 * (int(ids.size()) + 1));
        return ids;
    }

    // Clicks the unit in the tree: the fetch loads the list and the newest program.
    void choose() {
        // Choosing the unit also loads the list and fills the panel, so tests must insert their
        // rows before this call.
        QVERIFY2(fx.chooseUnit(unit.depyr, QStringLiteral("115")), qPrintable(unit.depyr));
        QCOMPARE(fx.session().cur_depyr_code, unit.depyr);
        // The session's unit kind decides which program types and rows this unit may change.
        QCOMPARE(fx.session().cur_unit_kind, unit.kind);
        fx.prompt().clear();
    }

    // The column argument can be any select expression; tests also pass count(*) to check whether
    // a row exists.
    QString column(const QString& column, const QString& id) {
        return fx.scalar(QStringLiteral("select ") + column +
                         QStringLiteral(" from tavo_dbase..rule_program_basic where program_id=") +
                         id);
    }

    void chooseType(const QString& code) {
        QComboBox* box = page->e_program_type_id;
        int index = -1;
        // Matches "code:" so that a code is not matched by a longer code that starts with it. With
        // several matches the last one wins.
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(code + QLatin1Char(':')))
                index = i;
        QVERIFY2(index >= 0, qPrintable(code));
        // Setting the index does not raise activated, because QComboBox only emits it on user
        // choice. The emit below triggers what the page does when the user picks a type, such as
        // setting the mark.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // Fills the panel as the user would after 新增 or 修改.
    void type(const QString& typeCode, const QString& credit, const QString& name,
              const QString& engname) {
        // The type goes first, so that any mark it sets is already in place when the other fields
        // are filled.
        chooseType(typeCode);
        page->e_program_credit->setText(credit);
        page->e_program_name->setText(name);
        page->e_program_engname->setText(engname);
    }

    // The test:: qualifier is needed: unqualified, the name would find this member and call it
    // again.
    QStringList gridColumn(int column) const { return test::gridColumn(page->adg_program, column); }

    void clickRow(int row) {
        // Raises clickCell inside act after setting the current cell, as a user's click on the row
        // would.
        page->adg_program->setCurrentCell(row, 1);
        act([this, row] { emit page->adg_program->clickCell(row, 1); });
    }

    // The statements sent since the log was last cleared that start with `head`.
    QStringList sent(const QString& head) { return sentStartingWith(fx.dm(), head); }

    AppFixture& fixture() { return fx; }
};

// Opening words of the add batch, which draws a key from counter 710, 4.
const QString addHead =
    QStringLiteral("declare @pkey int ,@s1 int exec ACADEMIC..pGetUniqueKey 710,4");
// Opening words of the single-row update; the order-saving updates set program_seq instead and do
// not match it.
const QString updateHead =
    QStringLiteral("update tavo_dbase..rule_program_basic with (rowlock) set "
                   "program_type_id=");

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    // 乙學程 is inserted last with sequence 10, so it is listed first and, as the newest, fills the
    // panel.
    void listShowsTheUnitsProgramsAndTheNewest() {
        Sheet sheet(department);
        sheet.program(QStringLiteral("甲學程"), 20);
        const QString newest = sheet.program(QStringLiteral("乙學程"), 10, QStringLiteral("2"));
        sheet.choose();
        StringGrid* grid = sheet.page->adg_program;
        // Eleven columns, whose headers the next lines check in order.
        QCOMPARE(grid->columnCount(), 11);
        // The header row plus the two programs.
        QCOMPARE(grid->rowCount(), 3);
        QStringList headers;
        for (int column = 0; column < 11; ++column)
            headers << grid->cell(column, 0);
        QCOMPARE(headers, QStringList({"學程序號", "學程代碼", "學程類別", "學程名稱",
                                       "學程英文名稱", "學分數", "必選修", "學程選修N選M",
                                       "學程重要相關規定", "學程備註", "院系學程"}));
        QCOMPARE(sheet.gridColumn(3), QStringList({"乙學程", "甲學程"}));
        // The type column shows the type's name, not its code.
        QCOMPARE(sheet.gridColumn(2), QStringList({"核心學程", "專業選修學程"}));
        QCOMPARE(sheet.gridColumn(5), QStringList({"20", "20"}));
        QCOMPARE(sheet.page->e_program_id->text(), newest);
        QCOMPARE(sheet.page->e_program_type_id->currentText(), QStringLiteral("2:核心學程"));
        // prg_found is the text "true", not a bool. Mode 0 is idle; the later tests show 1 for
        // add, 2 for update and 3 for delete.
        QCOMPARE(sheet.page->prg_found(), QStringLiteral("true"));
        QCOMPARE(sheet.page->prg_mode(), 0);
        // The four program choosers list the same programs as id:name.
        Tf_rule_bs& window = sheet.fixture().window();
        // All four choosers on other sheets are refilled in the grid's order, with the newest
        // listed first.
        for (QComboBox* chooser :
             {window.subjectDetailPage->cmb_program_id, window.subjectDetailPage->cmb_desg_program,
              window.subjectSelPage->cmb_program_sel, window.reportPage->cmb_bs_prt}) {
            QCOMPARE(chooser->count(), 2);
            QCOMPARE(chooser->itemText(0), newest + QStringLiteral(":乙學程"));
        }
    }

    void unitWithoutProgramsRefusesUpdateAndDelete() {
        Sheet sheet(department);
        sheet.choose();
        // Only the header row.
        QCOMPARE(sheet.page->adg_program->rowCount(), 1);
        QVERIFY(sheet.page->e_program_id->text().isEmpty());
        QVERIFY(sheet.page->e_program_name->text().isEmpty());
        // Update, delete and move each refuse with their own message, in the order clicked.
        click(sheet.page->btn_upd);
        click(sheet.page->btn_del);
        click(sheet.page->btn_program_up);
        QCOMPARE(sheet.fixture().prompt().texts(),
                 QStringList({"目前無修改資料!!", "目前無刪除資料!!", "目前無移動科目!!"}));
        QCOMPARE(sheet.page->prg_mode(), 0);
        // Refusals leave the sheet idle: add stays usable and confirm stays off.
        QVERIFY(sheet.page->btn_add->isEnabled());
        QVERIFY(!sheet.page->btn_sure->isEnabled());
    }

    void markFollowsTheTypeText() {
        Sheet sheet(college);
        // The college unit, because a department is refused type 1 on confirm.
        sheet.choose();
        click(sheet.page->btn_add);
        QComboBox* mark = sheet.page->e_program_must_sele;
        // act wraps the type choice; the mark is read after it has run.
        const auto pick = [&](const QString& code) {
            act([&] { sheet.chooseType(code); });
            return mark->currentText();
        };
        // Types 3 and 1 set the mark; a type whose text holds none of the words leaves the
        // previous one.
        QCOMPARE(pick(QStringLiteral("3")), QStringLiteral("選")); // 專業選修學程
        QCOMPARE(pick(QStringLiteral("1")), QStringLiteral("必")); // 基礎學程
        // 跨領域學程 holds none of the four words: the mark stays.
        QCOMPARE(pick(QStringLiteral("4")), QStringLiteral("必"));
    }

    void enterMovesTheFocus() {
        Sheet sheet(department);
        sheet.choose();
        // The window must be the active window, or QApplication::focusWidget and the Return key
        // cannot be checked.
        Tf_rule_bs& window = sheet.fixture().window();
        turnTo(window.tabProgram);
        turnTo(sheet.page);
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(sheet.page->isVisible());
        click(sheet.page->btn_add);
        // Add puts focus on the type chooser first.
        QCOMPARE(QApplication::focusWidget(), sheet.page->e_program_type_id);
        sheet.page->e_program_name->setFocus();
        sheet.page->e_program_name->setText(QStringLiteral("名"));
        // Return in the name field moves focus to the English name and leaves the text as typed.
        QTest::keyClick(sheet.page->e_program_name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), sheet.page->e_program_engname);
        QCOMPARE(sheet.page->e_program_name->text(), QStringLiteral("名"));
    }

    void sequenceStartsAtTenThenMaxPlusTen() {
        Sheet sheet(department);
        sheet.choose();
        // The first add in the empty unit gets 10. The loop then sets that row to 35, so the
        // second add gets 35 + 10 = 45.
        for (const int expected : {10, 45}) {
            click(sheet.page->btn_add);
            sheet.type(QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("新學程"),
                       QStringLiteral("New"));
            click(sheet.page->btn_sure);
            QCOMPARE(sheet.fixture().prompt().last(), QStringLiteral("新增完成!!"));
            const QString id = sheet.page->e_program_id->text();
            QCOMPARE(sheet.column(QStringLiteral("program_seq"), id), QString::number(expected));
            // A new program continues itself.
            QCOMPARE(sheet.column(QStringLiteral("program_dna"), id), id);
            sheet.fixture().sql(QStringLiteral("update tavo_dbase..rule_program_basic set "
                                               "program_seq=35 where program_id=") +
                                id);
        }
    }

    // Add: credit in full-width digits, the English name's colon kept, memo
    // and note with single quotes stored and shown back exactly.
    void addSendsTheBatchAndStoresAsTyped() {
        // The existing program has sequence 30, so the new one gets 30 + 10 = 40.
        Sheet sheet(department);
        sheet.program(QStringLiteral("舊學程"), 30);
        sheet.choose();
        sheet.fixture().dm().clearStatementLog();
        click(sheet.page->btn_add);
        QCOMPARE(sheet.page->prg_mode(), 1);
        // The credit is typed in full-width digits and is sent as 12.
        sheet.type(QStringLiteral("3"), QStringLiteral("１２"), QStringLiteral("資料學程"),
                   QStringLiteral("Data: Science"));
        // The memo holds quotes, a colon and a newline; the batch doubles the quotes and keeps the
        // rest.
        const QString memo = QStringLiteral("修畢 'A' 類:\n二、學生's");
        // In the batch this colon becomes a full-width colon, while the English name keeps its
        // plain colon.
        const QString engmemo = QStringLiteral("Rule: it's");
        sheet.page->e_program_memo->setPlainText(memo);
        sheet.page->e_program_engmemo->setPlainText(engmemo);
        sheet.page->e_program_note->setText(QStringLiteral("O'Neil 註:"));
        click(sheet.page->btn_sure);

        // Only the success message, so no check refused the quotes in memo or note.
        QCOMPARE(sheet.fixture().prompt().texts(), QStringList({"新增完成!!"}));
        const QString id = sheet.page->e_program_id->text();
        // The client's key also starts with the year, through @s1*10000000.
        QVERIFY(id.startsWith(QStringLiteral("115")));
        const QStringList batches = sheet.sent(addHead);
        QCOMPARE(batches.size(), 1);
        // The values follow the column list. The department's unit_level is '系', program_dep_id is
        // empty, the sequence is quoted '40' and program_dna reuses @pkey.
        QCOMPARE(
            batches.first(),
            folded(QStringLiteral(
                "declare @pkey int  ,@s1 int  exec ACADEMIC..pGetUniqueKey 710,4, 1, @pkey "
                "output  select @s1='115' select @pkey=@s1*10000000+@pkey insert into "
                "tavo_dbase..rule_program_basic  (program_id, rule_year, dep_id, depyr_code, "
                "program_type_id,  program_must_sele,  program_credit, program_name, "
                "program_engname,  program_memo,program_engmemo, program_note,unit_level,  "
                "program_dep_id,  program_seq,  create_date, update_date,program_dna)  values( "
                "@pkey,115,'MAT_','MAT_115B0001',3,'選',12,'資料學程','Data: Science',"
                "'修畢 ''A'' 類:\n二、學生''s','Rule： it''s','O''Neil 註:','系','','40',"
                "getdate(),getdate(),@pkey)")));

        QCOMPARE(sheet.column(QStringLiteral("program_credit"), id), QStringLiteral("12"));
        QCOMPARE(sheet.column(QStringLiteral("program_engname"), id),
                 QStringLiteral("Data: Science"));
        // The memo comes back exactly as typed, so the doubling is undone by the server.
        QCOMPARE(sheet.column(QStringLiteral("program_memo"), id), memo);
        QCOMPARE(sheet.column(QStringLiteral("program_engmemo"), id),
                 QStringLiteral("Rule： it's"));
        // The panel is refilled from the stored row: the memo and note as typed, and the credit in
        // plain digits.
        QCOMPARE(sheet.page->e_program_memo->toPlainText(), memo);
        QCOMPARE(sheet.page->e_program_note->text(), QStringLiteral("O'Neil 註:"));
        QCOMPARE(sheet.page->e_program_credit->text(), QStringLiteral("12"));
        // The list is reloaded with the new row.
        QCOMPARE(sheet.page->adg_program->rowCount(), 3);
        QCOMPARE(sheet.page->prg_mode(), 0);
        // Back to idle with the edit panel closed.
        QVERIFY(EditPanel::isClosed(sheet.page->e_program_name));
    }

    void updateSendsTheStatementAndEscapesTheEnglishName() {
        Sheet sheet(department);
        const QString id = sheet.program(QStringLiteral("舊學程"), 10);
        sheet.choose();
        sheet.fixture().dm().clearStatementLog();
        click(sheet.page->btn_upd);
        // Mode 2 is update.
        QCOMPARE(sheet.page->prg_mode(), 2);
        // The credit "１２.5" is sent as the quoted text '12.5'. Type 2 sets mark '必'.
        sheet.type(QStringLiteral("2"), QStringLiteral("１２.5"), QStringLiteral("新名"),
                   QStringLiteral("Data: Science"));
        sheet.page->e_program_note->setText(QStringLiteral("it's"));
        click(sheet.page->btn_sure);

        // Only the success message.
        QCOMPARE(sheet.fixture().prompt().texts(), QStringList({"修改完成!!"}));
        // The update rewrites memo, English memo and program_dep_id as well, here as empty
        // strings. Its where clause adds year, dep and depyr to the id. Unlike add, the English
        // name's colon is turned full-width.
        QCOMPARE(sheet.sent(updateHead),
                 QStringList({folded(
                     QStringLiteral("update tavo_dbase..rule_program_basic  with (rowlock)   set "
                                    "program_type_id=2,  program_must_sele='必',  "
                                    "program_credit='12.5',  program_name='新名',  "
                                    "program_engname='Data： Science',  program_note='it''s', "
                                    "program_memo='', program_engmemo='', program_dep_id='', "
                                    "update_date=getdate() where program_id='") +
                     id +
                     QStringLiteral("' and rule_year='115' and dep_id='MAT_' and "
                                    "depyr_code='MAT_115B0001'"))}));
        QCOMPARE(sheet.column(QStringLiteral("program_engname"), id),
                 QStringLiteral("Data： Science"));
        QCOMPARE(sheet.column(QStringLiteral("program_credit"), id), QStringLiteral("12.5"));
        QCOMPARE(sheet.column(QStringLiteral("program_note"), id), QStringLiteral("it's"));
        QCOMPARE(sheet.page->e_program_id->text(), id);
        QCOMPARE(sheet.page->e_program_credit->text(), QStringLiteral("12.5"));
        QCOMPARE(sheet.page->prg_mode(), 0);
    }

    // The same refusal is checked for adding and for updating.
    void departmentRefusedFoundationProgram_data() {
        QTest::addColumn<bool>("adding");
        QTest::newRow("add") << true;
        QTest::newRow("update") << false;
    }
    void departmentRefusedFoundationProgram() {
        QFETCH(bool, adding);
        Sheet sheet(department);
        const QString id = sheet.program(QStringLiteral("舊學程"), 10);
        sheet.choose();
        // Add starts from an empty panel; update starts from the loaded program.
        click(adding ? sheet.page->btn_add : sheet.page->btn_upd);
        sheet.type(QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("基礎"),
                   QStringLiteral("Basic"));
        click(sheet.page->btn_sure);
        // A department confirming a type-1 program is refused with this one message.
        QCOMPARE(sheet.fixture().prompt().texts(),
                 QStringList({"目前『系』不需維護『基礎學程』，由『院』維護基礎學程!"}));
        // The mode stays add or update and the typed name is kept, so the user can correct the
        // type.
        QCOMPARE(sheet.page->prg_mode(), adding ? 1 : 2);
        QCOMPARE(sheet.page->e_program_name->text(), QStringLiteral("基礎"));
        // No row was added.
        QCOMPARE(sheet.fixture().scalar(
                     QStringLiteral("select count(*) from tavo_dbase..rule_program_basic where "
                                    "depyr_code='MAT_115B0001'")),
                 QStringLiteral("1"));
        // The existing row keeps type 3.
        QCOMPARE(sheet.column(QStringLiteral("program_type_id"), id), QStringLiteral("3"));
    }

    // Each row breaks one field check. The checks run before any statement is built, so each case
    // expects exactly one message.
    void confirmChecksFields_data() {
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("engname");
        QTest::addColumn<QString>("message");
        // Blanks only count as no credit.
        QTest::newRow("no credit") << "  "
                                   << "名"
                                   << "N"
                                   << "請填寫『學程學分數』!";
        QTest::newRow("no name") << "3"
                                 << ""
                                 << "N"
                                 << "請填寫 『學程名稱』!";
        QTest::newRow("no english") << "3"
                                    << "名"
                                    << " "
                                    << "請填寫 『學程英文名稱』!";
        // A quote in the name is refused, although memo and note accept quotes.
        QTest::newRow("unsafe name") << "3"
                                     << "A'B"
                                     << "N"
                                     << "中斷執行!輸入資料有安全疑慮!!";
        // "--" in the English name is refused.
        QTest::newRow("unsafe english") << "3"
                                        << "名"
                                        << "x--y"
                                        << "中斷執行!輸入資料有安全疑慮!!";
    }
    void confirmChecksFields() {
        QFETCH(QString, credit);
        QFETCH(QString, name);
        QFETCH(QString, engname);
        QFETCH(QString, message);
        Sheet sheet(department);
        sheet.choose();
        click(sheet.page->btn_add);
        sheet.type(QStringLiteral("3"), credit, name, engname);
        // Cleared after the panel was filled, so any statement from confirm would show.
        sheet.fixture().dm().clearStatementLog();
        click(sheet.page->btn_sure);
        QCOMPARE(sheet.fixture().prompt().texts(), QStringList({message}));
        // The sheet stays in add mode after a refusal.
        QCOMPARE(sheet.page->prg_mode(), 1);
        QVERIFY(sheet.fixture().dm().statementLog().isEmpty());
    }

    // Each row inserts a row that refers to the program ({id}) and gives the refusal expected for
    // that kind of reference.
    void deleteRefusedWhileReferenced_data() {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("message");
        const QString name = QStringLiteral("甲學程");
        QTest::newRow("subject rows")
            << "insert into tavo_dbase..rule_program_relation (rule_year, dep_id, depyr_code, "
               "program_id, subject_sysno, subject_seq) values (115, 'MAT_', 'MAT_115B0001', "
               "{id}, 1159999001, 10)"
            << "課規科目明細已維護『" + name + "』資料，不可刪除!!" + lfcr + "若想刪除『" + name +
                   "』，" + lfcr + "請先刪除課規『" + name + "』的相關科目明細!!";
        QTest::newRow("N-choose-M member")
            << "insert into tavo_dbase..rule_program_seldet (rule_year, program_selmas_id, "
               "program_id) values (115, 1159999001, {id})"
            << "學程n選m已維護『" + name + "』資料，不可刪除!!" + lfcr + "若想刪除『" + name +
                   "』，" + lfcr + "請先刪除學程n選m『" + name + "』的相關相關資料!!";
        QTest::newRow("prerequisite rows")
            << "insert into tavo_dbase..rule_subject_previous (rule_year, dep_id, depyr_code, "
               "program_id, subject_sysno, pre_type, pre_subject_sysno) values (115, 'MAT_', "
               "'MAT_115B0001', {id}, 1159999001, '2', 1159999002)"
            << "課規科目先修明細已維護『" + name + "』資料，不可刪除!!" + lfcr + "若想刪除『" +
                   name + "』，" + lfcr + "請先刪除課規科目先修『" + name + "』的相關資料!!";
    }
    void deleteRefusedWhileReferenced() {
        QFETCH(QString, arrange);
        QFETCH(QString, message);
        Sheet sheet(department);
        const QString id = sheet.program(QStringLiteral("甲學程"), 10);
        // {id} is replaced by the new key before the SQL runs.
        sheet.fixture().sql(QString(arrange).replace(QStringLiteral("{id}"), id));
        sheet.choose();
        // The refusal comes at the delete click itself, before any question, and the mode stays
        // idle.
        click(sheet.page->btn_del);
        QCOMPARE(sheet.fixture().prompt().texts(), QStringList({message}));
        QCOMPARE(sheet.page->prg_mode(), 0);
        QVERIFY(sheet.page->btn_del->isEnabled());
        QVERIFY(!sheet.page->btn_sure->isEnabled());
        // The program still exists.
        QCOMPARE(sheet.column(QStringLiteral("count(*)"), id), QStringLiteral("1"));
        // The referencing row also stays. Only the prerequisite case inserted one, so the count is
        // 1 there and 0 in the other cases.
        QCOMPARE(sheet.fixture().scalar(
                     QStringLiteral("select count(*) from tavo_dbase..rule_subject_previous where "
                                    "program_id=") +
                     id),
                 QString::number(message.startsWith(QStringLiteral("課規科目先修")) ? 1 : 0));
        // Idle again: a grid click shows the row.
        sheet.clickRow(1);
        // The prompt list still holds only the refusal.
        QCOMPARE(sheet.fixture().prompt().shown().size(), 1);
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksFirst() {
        QFETCH(bool, yes);
        Sheet sheet(department);
        // Two programs: after deleting the newest, the panel can move to the older one.
        const QString older = sheet.program(QStringLiteral("甲學程"), 10);
        const QString newest = sheet.program(QStringLiteral("乙學程"), 20);
        sheet.choose();
        click(sheet.page->btn_del);
        // Mode 3 is delete; the edit panel stays closed.
        QCOMPARE(sheet.page->prg_mode(), 3);
        QVERIFY(EditPanel::isClosed(sheet.page->e_program_name));
        // The answer is scripted before confirm asks.
        sheet.fixture().prompt().answer(yes);
        click(sheet.page->btn_sure);
        // The first prompt is a question naming the newest program, which the unit choice loaded.
        QCOMPARE(sheet.fixture().prompt().shown().first().kind, ScriptedPrompt::Kind::Question);
        QCOMPARE(sheet.fixture().prompt().shown().first().text,
                 QStringLiteral("確定要刪除『乙學程』資料嗎??"));
        QCOMPARE(sheet.page->prg_mode(), 0);
        QVERIFY(sheet.page->btn_del->isEnabled());
        // The row is gone only after a yes.
        QCOMPARE(sheet.column(QStringLiteral("count(*)"), newest), QString::number(yes ? 0 : 1));
        if (yes) {
            QCOMPARE(sheet.fixture().prompt().last(), QStringLiteral("刪除完成"));
            // After deleting, the list reloads and the panel shows the remaining program.
            QCOMPARE(sheet.page->e_program_id->text(), older);
            QCOMPARE(sheet.page->adg_program->rowCount(), 2);
        } else {
            // After a no, the question is the only prompt and the panel keeps the newest program.
            QCOMPARE(sheet.fixture().prompt().shown().size(), 1);
            QCOMPARE(sheet.page->e_program_id->text(), newest);
        }
    }

    void otherUnitKindIsRefused() {
        Sheet sheet(department);
        sheet.program(QStringLiteral("系學程"), 10);
        // A college program applied to the department.
        sheet.unit = college;
        // Inserted under the college's keys with type 1, as a college program would be.
        const QString applied = sheet.program(QStringLiteral("院學程"), 20, QStringLiteral("1"));
        sheet.unit = department;
        // Applies the college program to the department with credit 8.
        sheet.fixture().sql(
            QStringLiteral("insert into tavo_dbase..rule_college_use (rule_year, college_id, "
                           "college_depyr_code, program_id, class_id, depyr_code, program_credit) "
                           "values (115, 'SE__', 'SE__115B0001', ") +
            applied + QStringLiteral(", 'MAT_', 'MAT_115B0001', 8)"));
        sheet.choose();
        // The department's own program, the applied one and the header.
        QCOMPARE(sheet.page->adg_program->rowCount(), 3);
        // A -1 from indexOf gives row 0, which the next check rejects.
        const int row = sheet.gridColumn(1).indexOf(applied) + 1;
        QVERIFY(row > 0);
        // Column 10 shows the owning unit's kind for the applied row.
        QCOMPARE(sheet.page->adg_program->cell(10, row), QStringLiteral("院"));
        // The listed credit 8 comes from the college-use row, not the program's own 20.
        QCOMPARE(sheet.page->adg_program->cell(5, row), QStringLiteral("8"));
        // The row click, update and delete together raise the three refusals compared below;
        // prompts were cleared in choose.
        sheet.clickRow(row);
        click(sheet.page->btn_upd);
        click(sheet.page->btn_del);
        QCOMPARE(
            sheet.fixture().prompt().texts(),
            QStringList({"此筆資料只有『院』才有權限更改!!", "此筆資料只有『院』才有權限更改!!",
                         "此筆資料只有『院』才有權限刪除!!"}));
        // Nothing left idle mode, and the panel still shows the applied program.
        QCOMPARE(sheet.page->prg_mode(), 0);
        QCOMPARE(sheet.page->e_program_id->text(), applied);
    }

    void moveButtonsSwapAllButTheSequence() {
        Sheet sheet(department);
        const QStringList ids = sheet.programsAToD();
        sheet.choose();
        StringGrid* grid = sheet.page->adg_program;

        // The first row up and the last row down change nothing.
        grid->setCurrentCell(1, 1);
        // Moving the first data row up or the last row down changes nothing and shows no message.
        click(sheet.page->btn_program_up);
        grid->setCurrentCell(4, 1);
        click(sheet.page->btn_program_down);
        QCOMPARE(sheet.gridColumn(1), ids);
        QVERIFY(sheet.fixture().prompt().texts().isEmpty());

        // Row 3 (C) moves up to row 2 and the current row follows it.
        grid->setCurrentCell(3, 1);
        click(sheet.page->btn_program_up);
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(sheet.gridColumn(3), QStringList({"A", "C", "B", "D"}));
        // Names swap, but the sequence column stays 10, 20, 30 and 40, in row order.
        QCOMPARE(sheet.gridColumn(0), QStringList({"10", "20", "30", "40"}));
        click(sheet.page->btn_program_down);
        // Down swaps C back and follows it to row 3.
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(sheet.gridColumn(3), QStringList({"A", "B", "C", "D"}));
    }

    void saveWritesTheGridOrder() {
        Sheet sheet(department);
        const QStringList ids = sheet.programsAToD();
        sheet.choose();
        StringGrid* grid = sheet.page->adg_program;
        grid->setCurrentCell(2, 1);
        // B above A, then D above C: B, A, D, C.
        click(sheet.page->btn_program_up);
        grid->setCurrentCell(4, 1);
        click(sheet.page->btn_program_up);
        QCOMPARE(sheet.gridColumn(3), QStringList({"B", "A", "D", "C"}));

        sheet.fixture().dm().clearStatementLog();
        // Only save writes the order; the moves above sent nothing.
        click(sheet.page->btn_save);
        QCOMPARE(sheet.fixture().prompt().texts(), QStringList({"存檔成功!!"}));
        // Saving numbers the rows 10, 20, 30 and 40 in grid order, so B gets 10, A 20, D 30 and C
        // 40.
        const QStringList order = {ids[1], ids[0], ids[3], ids[2]};
        QStringList expected;
        // One update per row, each setting program_seq as quoted text.
        for (int i = 0; i < 4; ++i) {
            expected << folded(
                QStringLiteral("update tavo_dbase..rule_program_basic with "
                               "(rowlock)  set program_seq='%1' where program_id='%2'")
                    .arg((i + 1) * 10)
                    .arg(order[i]));
            QCOMPARE(sheet.column(QStringLiteral("program_seq"), order[i]),
                     QString::number((i + 1) * 10));
        }
        // Exactly these four updates are sent, in grid order.
        QCOMPARE(sheet.sent(QStringLiteral("update tavo_dbase..rule_program_basic")), expected);
        // Reloaded in the stored order.
        QCOMPARE(sheet.gridColumn(3), QStringList({"B", "A", "D", "C"}));
        // After reloading, the sequence column again runs 10 to 40 in the saved order.
        QCOMPARE(sheet.gridColumn(0), QStringList({"10", "20", "30", "40"}));
    }
};

KEGUI_TEST_MAIN(ProgramTest)
#include "tst_program.moc"
