// The lineage sheet: the unit's programs of every traced year with the program
// each continues, the pick of a row and the correction of its link, driven
// through the real widgets on a copy of the demo data.
#include "app/mainwindow.h"
#include "programs/lineagepage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// Depyr code of the class every test picks unless it names another. The expected lineage query
// filters the trace table by it as depyr_codea.
const QString unitCode = QStringLiteral("MAT_115B0001");

// Expected text of the lineage query. Each program is inner-joined to the program its program_dna
// names, so a null link or a link to a deleted row drops that program. The query also adds its
// class name after its parent's name and keeps only classes the trace table lists for the year.
// Rows are sorted by program name and then year, so one line's years sit together.
QString lineageQuery(const QString& year, const QString& depyrCode) {
    return folded(
        QStringLiteral(
            "select a.ident,a.rule_year,a.dep_id,a.depyr_code,d.dep_name+c.dep_name as dep_name, "
            "a.program_id,a.program_name,a.program_credit, a.program_dna,b.program_name as "
            "dna_name, a.create_date,a.update_date from TAVO_DBASE..rule_program_basic as a join "
            "TAVO_DBASE..rule_program_basic as b on a.program_dna=b.program_id join "
            "ACADEMIC..tbZT_DEPYEAR as c on a.depyr_code =c.depyr_code join "
            "ACADEMIC..tbZT_DEPYEAR as d on c.parent =d.depyr_id jOIN ( select depyr_codeb from "
            "academic..tbZT_depyr_year_trace where yeara='") +
        year + QStringLiteral("' and depyr_codea='") + depyrCode +
        QStringLiteral("') as e on a.depyr_code=e.depyr_codeb ORDER BY A.PROGRAM_NAME "
                       ",a.rule_year"));
}

// Expected correction statement, which sets program_dna on the row whose ident matches. Both parts
// are spliced in as given, so callers pass any quote already doubled. An empty ident gives
// ident='', and the test at 231 shows that this changes no link.
QString correction(const QString& dna, const QString& ident) {
    return QStringLiteral(
               "update TAVO_DBASE..rule_program_basic with (rowlock) set program_dna='") +
           dna + QStringLiteral("' where ident='") + ident + QStringLiteral("'");
}

// One client logged in as an administrator with the mathematics bachelor
// class of 115 chosen and the lineage sheet in front.
class Sheet {
public:
    // Every helper reaches the window, the session, the statement log, the prompts and direct SQL
    // through this one fixture.
    AppFixture fx;
    // Taken from the fixture's window, so it is valid only while fx lives.
    LineagePage* page = nullptr;

    // A failing QVERIFY here returns only from the constructor, not from the test slot that built
    // the Sheet.
    Sheet() {
        page = fx.window().lineagePage;
        QVERIFY(fx.loginAsAdmin());
    }

    void choose(const QString& depyrCode = unitCode) {
        QVERIFY2(fx.chooseUnit(depyrCode, QStringLiteral("115")), qPrintable(depyrCode));
        QCOMPARE(fx.session().cur_depyr_code, depyrCode);
        // Turning to the sheet alone must not query; the first test checks this.
        fx.window().Page_prg->setCurrentWidget(page);
        fx.prompt().clear();
        fx.dm().clearStatementLog();
    }

    // Clicking btn_dna is the only step that sends the lineage query.
    void query() { click(page->btn_dna); }

    // Data rows only, as the first test shows: 17 grid rows give four years in column(0).mid(0,
    // 4).
    QStringList column(int column) const { return gridColumn(page->adg_dna, column); }

    // The +1 turns a list index into a grid row below the header, so the first data row is 1. An
    // absent id gives -1 + 1 = 0, the header row.
    int rowOf(const QString& programId) const { return int(column(2).indexOf(programId)) + 1; }

    // Sets the current cell as a click would leave it, then raises clickCell inside act, which
    // fills the panel from that row.
    void pick(int row) {
        page->adg_dna->setCurrentCell(row, 1);
        act([this, row] { emit page->adg_dna->clickCell(row, 1); });
    }

    // Matching "id:" rather than the bare id keeps an id from matching a longer id that starts
    // with it. QFAIL here returns only from this helper.
    void chooseDna(const QString& programId) {
        QComboBox* box = page->CmdDna;
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(programId + QLatin1Char(':'))) {
                box->setCurrentIndex(i);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no item for ") + programId));
    }

    // Folds each logged statement the same way lineageQuery and correction fold theirs, so whole
    // statements compare.
    QStringList sent() {
        QStringList texts;
        for (const QString& text : fx.dm().statementLog())
            texts << folded(text);
        return texts;
    }

    // The program_id is spliced in unquoted, as a number.
    QString dnaOf(const QString& programId) {
        return fx.scalar(
            QStringLiteral("select program_dna from tavo_dbase..rule_program_basic where "
                           "program_id=") +
            programId);
    }

    // Every link of the unit's line, to show that nothing changed.
    QString allLinks() {
        // Each program of MAT_ becomes "id>dna@update_date", in id order. A changed link or a
        // touched update stamp changes the joined string.
        QStringList links;
        for (const QVariantList& row :
             fx.sql(QStringLiteral("select program_id, program_dna, update_date from "
                                   "tavo_dbase..rule_program_basic where dep_id='MAT_' order by "
                                   "program_id"))
                 .rows)
            links << row[0].toString() + QLatin1Char('>') + row[1].toString() + QLatin1Char('@') +
                         row[2].toString();
        return links.join(QLatin1Char(' '));
    }
};

} // namespace

// Each slot builds its own Sheet, so no test sees another's database changes or logs.
class LineageTest : public QObject {
    Q_OBJECT

private slots:
    void queryListsTheLinesOfEveryTracedYear() {
        Sheet sheet;
        sheet.choose();
        // Turning to the sheet runs no query.
        QVERIFY(sheet.sent().isEmpty());
        // StringGrid::cell takes the column first and the row second. Here that is the program id
        // of the first data row, still empty.
        QCOMPARE(sheet.page->adg_dna->cell(2, 1), QString());

        sheet.query();
        // Exactly one statement, for year 115 and the chosen class.
        QCOMPARE(sheet.sent(), QStringList({lineageQuery(QStringLiteral("115"), unitCode)}));
        StringGrid* grid = sheet.page->adg_dna;
        QCOMPARE(grid->columnCount(), 8);
        // One header row plus 16 data rows.
        QCOMPARE(grid->rowCount(), 17); // four programs in each of 112..115
        QStringList headers;
        for (int column = 0; column < 8; ++column)
            headers << grid->cell(column, 0);
        // Column 2 holds the program id, column 5 the id it continues and column 7 the ident that
        // a correction targets.
        QCOMPARE(headers, QStringList({"學年", "系班別", "學程代號", "學程名稱", "學程學分",
                                       "繼承學程號", "繼承學程名稱", "序號"}));

        // One program's line stands together, year after year.
        QStringList first;
        for (int column = 0; column < 8; ++column)
            first << grid->cell(column, 1);
        // The earliest year's program continues itself: its link is its own id.
        QCOMPARE(first, QStringList({"112", "數學系學士班", "1120000005", "應用數學專業選修學程",
                                     "15", "1120000005", "應用數學專業選修學程", "5"}));
        QCOMPARE(sheet.column(0).mid(0, 4), QStringList({"112", "113", "114", "115"}));
        // Each later year continues the previous year's program, except the 113 row, which still
        // points at the 112 program.
        QCOMPARE(sheet.column(5).mid(0, 4),
                 QStringList({"1120000005", "1120000005", "1130000005", "1140000005"}));
        // A renamed program shows the earlier name it continues.
        const int renamed = sheet.rowOf(QStringLiteral("1140000006"));
        // Column 3 is the row's own name and column 6 is the name of the program it continues, so
        // a rename shows up as two different names.
        QCOMPARE(grid->cell(3, renamed), QStringLiteral("統計專業選修學程"));
        QCOMPARE(grid->cell(6, renamed), QStringLiteral("統計與資料分析專業選修學程"));

        QComboBox* box = sheet.page->CmdDna;
        // One "id:name" item per listed row, so the combo count follows the grid's data rows.
        QCOMPARE(box->count(), 16);
        QCOMPARE(box->itemText(0), QStringLiteral("1120000005:應用數學專業選修學程"));
        QCOMPARE(box->currentText(), QString());
        // A successful query shows no prompt.
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
    }

    // Each row gives the SQL run before the unit is chosen, the number of data rows left and one
    // id that must not be listed.
    void onlyTracedYearsAndExistingLinksAreListed_data() {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no trace rows")
            << "delete academic..tbZT_depyr_year_trace where depyr_codea='MAT_115B0001'" << 0 << "";
        // A null program_dna fails the join to the continued program, so only that row drops: 16 -
        // 1 = 15.
        QTest::newRow("empty link")
            << "update tavo_dbase..rule_program_basic set program_dna=NULL where "
               "program_id=1140000004"
            << 15 << "1140000004";
        // Deleting 1120000003 loses its own row and also 1130000003, whose link now finds no row:
        // 16 - 2 = 14.
        QTest::newRow("link to a deleted program")
            << "delete tavo_dbase..rule_program_basic where program_id=1120000003" << 14
            << "1130000003"; // and 1120000003 itself
        // Without the 113 trace row all four 113 programs drop, giving 12. The 114 rows stay,
        // because the join to the continued program ignores the trace.
        QTest::newRow("a year left out of the trace")
            << "delete academic..tbZT_depyr_year_trace where depyr_codea='MAT_115B0001' and "
               "depyr_codeb='MAT_113B0001'"
            << 12 << "1130000005";
    }

    void onlyTracedYearsAndExistingLinksAreListed() {
        QFETCH(QString, arrange);
        QFETCH(int, rows);
        QFETCH(QString, missing);
        Sheet sheet;
        sheet.fx.sql(arrange);
        sheet.choose();
        sheet.query();
        // Data rows plus the header row.
        QCOMPARE(sheet.page->adg_dna->rowCount(), rows + 1);
        // The combo is filled from the same result, so it holds exactly the listed rows.
        QCOMPARE(sheet.page->CmdDna->count(), rows);
        // The first data row names no missing id, so the check is skipped for it.
        if (!missing.isEmpty())
            QVERIFY(!sheet.column(2).contains(missing));
    }

    void correctionRelinksThePickedRowAndListsAgain() {
        Sheet sheet;
        sheet.choose();
        sheet.query();
        // Kept to show that a correction leaves update_date as it was.
        const QString updated = sheet.fx.scalar(QStringLiteral(
            "select update_date from tavo_dbase..rule_program_basic where program_id=1150000006"));

        const int row = sheet.rowOf(QStringLiteral("1150000006"));
        // Picks the row for 1150000006, which continues 1140000006 with ident 93.
        sheet.pick(row);
        LineagePage* page = sheet.page;
        QCOMPARE(page->prg_id->text(), QStringLiteral("1150000006"));
        QCOMPARE(page->prg_name->text(), QStringLiteral("統計專業選修學程"));
        QCOMPARE(page->prg_dna->text(), QStringLiteral("1140000006"));
        QCOMPARE(page->prg_dnaname->text(), QStringLiteral("統計專業選修學程"));
        // The ident of the picked row is what the correction's where clause uses.
        QCOMPARE(page->Edtident->text(), QStringLiteral("93"));

        // Any listed program may be chosen, one of the same year included.
        sheet.chooseDna(QStringLiteral("1150000005"));
        // Cleared after the pick so that only the button's statements are compared.
        sheet.fx.dm().clearStatementLog();
        click(page->Button2);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        // The correction goes first and then the same lineage query is sent again.
        QCOMPARE(sheet.sent(),
                 QStringList({correction(QStringLiteral("1150000005"), QStringLiteral("93")),
                              lineageQuery(QStringLiteral("115"), unitCode)}));
        QCOMPARE(sheet.dnaOf(QStringLiteral("1150000006")), QStringLiteral("1150000005"));
        // The correction sets only program_dna, so update_date still equals the value read before.
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select update_date from "
                                                "tavo_dbase..rule_program_basic where "
                                                "program_id=1150000006")),
                 updated);

        // The list shows the new link; the panel keeps the row picked before.
        const int after = sheet.rowOf(QStringLiteral("1150000006"));
        // The row is looked up again after the relisting before its new link is read.
        QCOMPARE(page->adg_dna->cell(5, after), QStringLiteral("1150000005"));
        QCOMPARE(page->adg_dna->cell(6, after), QStringLiteral("應用數學專業選修學程"));
        // The panel is not refilled from the new list, so it still shows the old link and ident.
        QCOMPARE(page->prg_dna->text(), QStringLiteral("1140000006"));
        QCOMPARE(page->Edtident->text(), QStringLiteral("93"));
        // The choice is cleared after a correction while the combo keeps all 16 items.
        QCOMPARE(page->CmdDna->currentText(), QString());
        QCOMPARE(page->CmdDna->count(), 16);
    }

    // Without a pick the ident is empty. The statement is still sent with ident='' and the list is
    // queried again, yet no link changes.
    void correctionWithoutPickChangesNoRow() {
        Sheet sheet;
        sheet.choose();
        sheet.query();
        // Taken before choosing so that any change to any MAT_ link would show.
        const QString before = sheet.allLinks();
        sheet.chooseDna(QStringLiteral("1120000003"));
        sheet.fx.dm().clearStatementLog();
        click(sheet.page->Button2);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QCOMPARE(sheet.sent(), QStringList({correction(QStringLiteral("1120000003"), QString()),
                                            lineageQuery(QStringLiteral("115"), unitCode)}));
        QCOMPARE(sheet.allLinks(), before);
    }

    // Each row gives the text typed into the combo, a replacement for the panel name if any, and
    // the one message expected.
    void refusalsSendNothing_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("panelName");
        QTest::addColumn<QString>("message");
        const QString choose = QStringLiteral("請選擇更正後繼承學程代號!!");
        // An empty choice, blanks only, a code without a colon and a colon with nothing before it
        // all get the same message.
        QTest::newRow("nothing chosen") << ""
                                        << "" << choose;
        QTest::newRow("blanks only") << "   "
                                     << "" << choose;
        // Without "code:" the link would be emptied and the program lost from the list.
        QTest::newRow("typed without colon") << "1150000005"
                                             << "" << choose;
        QTest::newRow("colon first") << ":應用數學專業選修學程"
                                     << "" << choose;
        // A valid choice combined with a quote in the panel's program name is refused with a
        // different message before anything is sent.
        QTest::newRow("unsafe text in the panel") << "1150000005:應用數學專業選修學程"
                                                  << "x' or 1=1"
                                                  << "中斷執行!輸入資料有安全疑慮!!";
    }

    void refusalsSendNothing() {
        QFETCH(QString, chosen);
        QFETCH(QString, panelName);
        QFETCH(QString, message);
        Sheet sheet;
        sheet.choose();
        sheet.query();
        sheet.pick(1);
        // An empty panelName leaves the name taken from the picked row.
        if (!panelName.isEmpty())
            sheet.page->prg_name->setText(panelName);
        if (!chosen.isNull())
            sheet.page->CmdDna->setEditText(chosen);
        // Read before the click so that the comparison at the end proves no link moved.
        const QString before = sheet.allLinks();
        sheet.fx.dm().clearStatementLog();
        click(sheet.page->Button2);
        // Exactly one prompt, so a refusal shows one message and stops.
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({message}));
        QVERIFY(sheet.sent().isEmpty());
        QCOMPARE(sheet.allLinks(), before);
    }

    // The query itself checks the panel's text fields. A ";" in the ident is refused before the
    // statement is built.
    void queryRefusesUnsafePanelText() {
        Sheet sheet;
        sheet.choose();
        sheet.page->Edtident->setText(QStringLiteral("1; drop table x"));
        sheet.query();
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"中斷執行!輸入資料有安全疑慮!!"}));
        QVERIFY(sheet.sent().isEmpty());
        // The grid stays empty because no query ran.
        QCOMPARE(sheet.page->adg_dna->cell(2, 1), QString());
    }

    void typedQuoteStaysInsideTheText() {
        Sheet sheet;
        sheet.choose();
        sheet.query();
        sheet.pick(sheet.rowOf(QStringLiteral("1150000006")));
        const QString before = sheet.allLinks();
        // The code is the text before the colon, here "1' or '1'='1", and it carries quotes.
        sheet.page->CmdDna->setEditText(QStringLiteral("1' or '1'='1:x"));
        sheet.fx.dm().clearStatementLog();
        // Each quote in the code is doubled: "1' or '1'='1" becomes "1'' or ''1''=''1", so the
        // whole code stays one literal.
        click(sheet.page->Button2);
        // value(0) gives an empty string if nothing was sent, so this fails rather than indexing
        // past the end.
        QCOMPARE(sheet.sent().value(0),
                 correction(QStringLiteral("1'' or ''1''=''1"), QStringLiteral("93")));
        // Not a program number: the server refuses it and nothing changes.
        QCOMPARE(sheet.fx.prompt().errors().size(), 1);
        // The server's refusal leaves every link and update stamp as it was.
        QCOMPARE(sheet.allLinks(), before);
    }

    void contextChangeEmptiesTheSheet() {
        Sheet sheet;
        sheet.choose();
        sheet.query();
        sheet.pick(2);
        // Gives the combo a current text so the test can check that the unit change clears it.
        sheet.page->CmdDna->setCurrentIndex(3);
        // Switching to the college's class empties the panel, the combo and the listed ids.
        sheet.choose(QStringLiteral("SE__115B0001"));
        LineagePage* page = sheet.page;
        for (QLineEdit* edit :
             {page->prg_id, page->prg_name, page->prg_dna, page->prg_dnaname, page->Edtident})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        // The combo of the old unit's programs is emptied, not kept.
        QCOMPARE(page->CmdDna->count(), 0);
        QCOMPARE(page->CmdDna->currentText(), QString());
        // The grid may keep its rows, but no data row may still hold a program id.
        QCOMPARE(sheet.column(2).join(QString()), QString());
    }
};

KEGUI_TEST_MAIN(LineageTest)
#include "tst_lineage.moc"
