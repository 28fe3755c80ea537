// Taking a grid's contents out: Ctrl+C and the context menu's copy, CSV and
// Excel exports of the string grid and the check list, read back as a
// spreadsheet program reads them.
#include "support/fixture.h"
#include "support/tablefiles.h"
#include "widgets/checklist.h"
#include "widgets/stringgrid.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace kegui;
using namespace kegui::test;

namespace {

// Five captions; the last one belongs to the key column that fillGrid hides, so every expected
// output stops at the fourth.
const QStringList captions = {QStringLiteral("科目名稱"), QStringLiteral("學分"),
                              QStringLiteral("代碼"), QStringLiteral("說明"), QStringLiteral("鍵")};
// Pixel widths per column; the xlsx test turns them back from Excel units, e.g. 150 px is written
// as about 21.43 and 21.43 × 7 rounds to 150.
const QList<int> widths = {150, 60, 80, 200, 40};

// The grid's data rows (column 4 is hidden; row 3 shows nothing).
const QList<QStringList> rows = {
    {QStringLiteral("微積分(一)"), QStringLiteral("3"), QStringLiteral("007"),
     QStringLiteral("含\"引號\", 逗號"), QStringLiteral("k1")},
    {QStringLiteral("線性代數\n第二行"), QStringLiteral("2.5"), QStringLiteral("0"),
     QStringLiteral("a\tb"), QStringLiteral("k2")},
    {QString(), QString(), QString(), QString(), QStringLiteral("k3")},
    {QStringLiteral("1.50"), QStringLiteral("-4"), QStringLiteral("12345678901234567"),
     QStringLiteral(" 前後空白 "), QStringLiteral("k4")},
};

// Cells go to row + 1 because model row 0 holds the captions; so data row 0 lands on model row 1,
// which the selection test relies on.
void fillGrid(StringGrid& grid) {
    // Sizes the grid for the four data rows and sets the five captions.
    grid.reset(int(rows.size()), captions);
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            grid.setCell(column, row + 1, rows[row][column]);
    for (int column = 0; column < widths.size(); ++column)
        grid.setColumnWidth(column, widths[column]);
    // The hidden column must be left out of every copy and export checked below.
    grid.setColumnHidden(4, true);
}

// What the grid shows: the captions and the rows with text, hidden column out.
QList<QStringList> shownLines() {
    // mid(0, 4) drops the hidden column's caption.
    QList<QStringList> lines{captions.mid(0, 4)};
    // Only rows with a first cell are kept, so the empty third row drops out and three data lines
    // remain.
    for (const QStringList& row : rows)
        if (!row[0].isEmpty())
            lines << row.mid(0, 4);
    return lines;
}

// Looks the action up by object name among the grid's children, then requires it in the grid's own
// action list; QVERIFY here only returns from this helper, but QTest still marks the test failed.
void trigger(QWidget* grid, const char* action) {
    QAction* found = grid->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(found, action);
    QVERIFY(grid->actions().contains(found)); // in the context menu
    found->trigger();
}

// An empty array on a failed open makes a missing export fail the byte comparison instead of
// stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// m_dir is created once with the test object and shared by every test function; files written into
// it stay until that object is destroyed.
class GridOutTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // The expectation shows the clipboard format: tab between cells, \n between lines and none at
    // the end; a cell holding a quote, tab or line break is wrapped in quotes with inner quotes
    // doubled; spaces at the ends are kept unquoted.
    void ctrlCCopiesTheWholeGridWhenNothingIsSelected() {
        StringGrid grid(QStringLiteral("adg_test"), 5);
        fillGrid(grid);
        grid.clearSelection();
        // Clearing first keeps stale clipboard text from matching by chance.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("科目名稱\t學分\t代碼\t說明\n"
                                "微積分(一)\t3\t007\t\"含\"\"引號\"\", 逗號\"\n"
                                "\"線性代數\n第二行\"\t2.5\t0\t\"a\tb\"\n"
                                "1.50\t-4\t12345678901234567\t 前後空白 "));
    }

    // Model rows 1 and 4 are the first and fourth data rows; the copy holds just those two, with
    // no caption line.
    void copyTakesTheSelectedRows() {
        StringGrid grid(QStringLiteral("adg_test"), 5);
        fillGrid(grid);
        grid.selectRow(1);
        grid.selectionModel()->select(grid.model()->index(4, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        trigger(&grid, "gridCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("微積分(一)\t3\t007\t\"含\"\"引號\"\", 逗號\"\n"
                                "1.50\t-4\t12345678901234567\t 前後空白 "));
    }

    // Unlike the clipboard, the CSV starts with U+FEFF, separates cells with commas, ends every
    // line with \r\n including the last, and quotes only cells with a quote, comma or line break,
    // so "a\tb" stays bare.
    void csvIsUtf8WithAByteOrderMarkAndQuoted() {
        ScriptedPrompt prompt;
        StringGrid grid(QStringLiteral("adg_test"), 5);
        fillGrid(grid);
        prompt.answerFileName(path(QStringLiteral("grid.csv")));
        trigger(&grid, "gridExportCsv");
        const QByteArray bytes = fileBytes(path(QStringLiteral("grid.csv")));
        QCOMPARE(bytes, QStringLiteral("\uFEFF科目名稱,學分,代碼,說明\r\n"
                                       "微積分(一),3,007,\"含\"\"引號\"\", 逗號\"\r\n"
                                       "\"線性代數\n第二行\",2.5,0,a\tb\r\n"
                                       "1.50,-4,12345678901234567, 前後空白 \r\n")
                            .toUtf8());
        // Reading the file back as CSV must give exactly the shown captions and rows.
        QCOMPARE(parseCsv(bytes), shownLines());
        // The only prompt shown is the file-name request with this caption.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("匯出 CSV")});
    }

    // Reads the written workbook back and checks its shape: the shown lines in order, four cells
    // each, a bold caption row, column widths, a frozen header, and which cells are stored as
    // numbers.
    void xlsxKeepsTextsAndNumbersApart() {
        ScriptedPrompt prompt;
        StringGrid grid(QStringLiteral("adg_test"), 5);
        fillGrid(grid);
        const QString file = path(QStringLiteral("grid.xlsx"));
        prompt.answerFileName(file);
        trigger(&grid, "gridExportXlsx");
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("匯出 Excel")});
        const XlsxSheet sheet = readXlsx(file);

        const QList<QStringList> lines = shownLines();
        QCOMPARE(sheet.rows.size(), lines.size());
        for (int row = 0; row < lines.size(); ++row) {
            QCOMPARE(sheet.rows[row].size(), 4); // the hidden column is left out
            for (int column = 0; column < 4; ++column)
                QCOMPARE(sheet.text(row, column), lines[row][column]);
        }
        for (int column = 0; column < 4; ++column) {
            QVERIFY(sheet.rows[0][column].bold);
            QVERIFY(!sheet.rows[1][column].bold);
            // Excel's width unit: 7 pixels of a character of the default font.
            QCOMPARE(qRound(sheet.widths.value(column) * 7), widths[column]);
        }
        QVERIFY(sheet.headerFrozen);
        QCOMPARE(sheet.widths.size(), 4);

        // Numbers are numbers; leading zeros, a trailing zero and a number
        // too long for a double stay text.
        const QList<std::pair<QString, bool>> kinds = {
            {QStringLiteral("3"), true},
            {QStringLiteral("007"), false},
            {QStringLiteral("2.5"), true},
            {QStringLiteral("0"), true},
            {QStringLiteral("1.50"), false},
            {QStringLiteral("-4"), true},
            {QStringLiteral("12345678901234567"), false}};
        // Only cells whose text is listed in kinds are checked for their kind here; the Chinese
        // texts are covered by the two checks after the loop.
        for (const QList<XlsxCell>& row : sheet.rows.mid(1))
            for (const XlsxCell& cell : row)
                for (const auto& [text, number] : kinds)
                    if (cell.text == text)
                        QVERIFY2(cell.number == number, qPrintable(text));
        // The first data row's name and its quoted description must be stored as text.
        QVERIFY(!sheet.rows[1][0].number);
        QVERIFY(!sheet.rows[1][3].number);
    }

    // With no file name queued, the export stops after the file dialog and writes no file named
    // after the grid.
    void exportsEndQuietlyOnCancelAndSayWhenTheyCannotWrite() {
        ScriptedPrompt prompt;
        StringGrid grid(QStringLiteral("adg_test"), 5);
        fillGrid(grid);
        trigger(&grid, "gridExportXlsx"); // no file chosen
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("匯出 Excel")});
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(QStringLiteral("adg_test")),
                 QStringList());

        // Clearing the recorded prompts lets the two prompts below be counted from zero.
        prompt.clear();
        const QString missing = path(QStringLiteral("no such folder/grid.xlsx"));
        prompt.answerFileName(missing);
        trigger(&grid, "gridExportXlsx");
        // Two prompts: the file-name request, then a warning that starts with the fixed message
        // followed by the path that failed.
        QCOMPARE(prompt.shown().size(), 2);
        QCOMPARE(prompt.shown()[1].kind, ScriptedPrompt::Kind::Warning);
        QVERIFY(prompt.last().startsWith(QStringLiteral("無法寫入檔案：") + missing));

        // A name without an extension gets the format's.
        prompt.answerFileName(path(QStringLiteral("plain")));
        trigger(&grid, "gridExportCsv");
        QVERIFY(QFile::exists(path(QStringLiteral("plain.csv"))));
    }

    // The old file holds bytes that are no workbook; the export must replace it so the workbook
    // reads back, with no other file starting with "again" left beside it.
    void xlsxReplacesAnOlderFileWhole() {
        ScriptedPrompt prompt;
        StringGrid grid(QStringLiteral("adg_test"), 5);
        fillGrid(grid);
        const QString file = path(QStringLiteral("again.xlsx"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
        old.close();
        prompt.answerFileName(file);
        trigger(&grid, "gridExportXlsx");
        QCOMPARE(readXlsx(file).text(1, 0), QStringLiteral("微積分(一)"));
        // Nothing of the writing is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("again*")}, QDir::Files),
                 QStringList{QStringLiteral("again.xlsx")});
    }

    // The check list takes its rows from a query; the key column has width 0, and the clipboard
    // and export both leave it out, as the grid does with its hidden column.
    void checkListExportsItsHeaderCaptionsAndShownColumns() {
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        // One row is loaded through a select of literals: five columns, the last one the key.
        app.dm().runQuery(app.dm().q_grp,
                          QStringLiteral("select 1 as ident, '115' as rule_year, '0012' as code, "
                                         "'甲,乙' as name, 'key' as hidden_key"));
        CheckList list(QStringLiteral("adv_test"), app.dm().q_grp);
        list.reload();
        list.setColumns({{QStringLiteral("序號"), 50},
                         {QStringLiteral("年度"), 50},
                         {QStringLiteral("代碼"), 80},
                         {QStringLiteral("名稱"), 120},
                         {QStringLiteral("鍵"), 0}});
        list.clearSelection();
        // With nothing selected, Ctrl+C copies the captions and the single row; "甲,乙" stays
        // unquoted because the clipboard format quotes no commas.
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("序號\t年度\t代碼\t名稱\n1\t115\t0012\t甲,乙"));

        const QString file = path(QStringLiteral("list.xlsx"));
        app.prompt().answerFileName(file);
        trigger(&list, "gridExportXlsx");
        const XlsxSheet sheet = readXlsx(file);
        QCOMPARE(sheet.rows.size(), 2);
        QCOMPARE(sheet.rows[1].size(), 4);
        QCOMPARE(sheet.text(0, 3), QStringLiteral("名稱"));
        // "1" and "115" are stored as numbers; "0012" keeps its leading zeros as text.
        QVERIFY(sheet.rows[1][0].number && sheet.rows[1][1].number);
        QVERIFY(!sheet.rows[1][2].number);
        QCOMPARE(sheet.text(1, 2), QStringLiteral("0012"));
        QCOMPARE(sheet.text(1, 3), QStringLiteral("甲,乙"));
    }
};

KEGUI_TEST_MAIN(GridOutTest)
#include "tst_gridout.moc"
