// The program summary: the composed lines of a department and a college,
// the scratch rows written and read back, the boxed column on every page,
// and the exports, on a copy of the demo database.
#include "reports/reportpage.h"
#include "reports/reporttools.h"
#include "rules/rulebasicpage.h"
#include "support/fixture.h"
#include "widgets/colorbutton.h"
#include "widgets/reportexport.h"
#include "widgets/reportpreview.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace kegui;
using namespace kegui::report;
using namespace kegui::test;

namespace {

// Drives one client through the summary. It holds a fixture with its own database copy, or another
// fixture's when a folder is given. It takes the report page and the rules page from the main
// window. It replaces the preview so each shown Document is collected in `shown`.
class Summary {
public:
    AppFixture fx;
    ReportPage* page = nullptr;
    RuleBasicPage* basic = nullptr;
    QList<Document> shown;

    // An empty sharedDatabase gives this client its own copy. Passing another fixture's
    // databaseDir lets two clients work on the same tables.
    explicit Summary(const QString& depyr = QStringLiteral("MAT_115B0001"),
                     const QString& year = QStringLiteral("115"),
                     const QString& sharedDatabase = QString())
        : fx(sharedDatabase) {
        page = fx.window().reportPage;
        basic = fx.window().ruleBasicPage;
        // The hook captures `this`, so the Summary must outlive any print made through this page.
        page->preview = [this](const Document& document) { shown << document; };
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(depyr, year));
    }

    // Clears the statement log first, so log indexes in the tests count from this print. It then
    // clicks the print button and splits the memo on '\n'. A memo that begins with a newline gives
    // an empty first element.
    QStringList print() {
        fx.dm().clearStatementLog();
        click(page->ColorButton19);
        return page->Memo1->toPlainText().split(QLatin1Char('\n'));
    }

    // The stored lines of the unit, in print order.
    QStringList stored(const QString& depyr = QStringLiteral("MAT_115B0001")) {
        QStringList lines;
        for (const QVariantList& row :
             fx.sql(QStringLiteral("select prt_memo from tavo_dbase..rule_prt_tmp where "
                                   "depyr_code='%1' order by ident")
                        .arg(depyr))
                 .rows)
            lines << row.value(0).toString();
        return lines;
    }

    // Returns the most recently previewed document.
    const Document& document() {
        if (shown.isEmpty())
            QTest::qFail("no report was shown", __FILE__, __LINE__);
        return shown.last();
    }
};

QList<const PlacedCell*> named(const report::Page& page, const QString& name) {
    QList<const PlacedCell*> found;
    for (const PlacedCell& cell : page.cells)
        if (cell.name == name)
            found << &cell;
    return found;
}

// Object name shared by every printed memo row.
const QString memoLine = QStringLiteral("frxDBDataset3prt_memo");

} // namespace

class TestSummaryReport : public QObject {
    Q_OBJECT
private slots:
    // Fills both memo fields, prints, and checks the composed lines, the stored rows, the SQL sent
    // and the laid-out page.
    void departmentSummary() {
        Summary s;
        s.basic->e_rule_memo->setPlainText(
            QStringLiteral("１、畢業前須通過英文檢定。\n２、其他事項"));
        s.basic->e_rule_engmemo->setPlainText(QStringLiteral("1. English: required."));
        const QStringList text = s.print();
        // No prompt may appear; on failure, the message lists any prompt texts.
        QVERIFY2(s.fx.prompt().shown().isEmpty(), qPrintable(s.fx.prompt().texts().join('|')));
        const QStringList expected{
            QString(),
            QStringLiteral("一、本系學士班最低畢業學分數128學分"),
            QStringLiteral("二、本系學士班主修領域(major)，由以下學程組成"),
            QStringLiteral("　　1.基礎科學學程(12學分)"),
            QStringLiteral("　　2.數學核心學程(23學分)"),
            QStringLiteral("　　3.本系學士班專業選修學程(1~3專業選修學程三選二)"),
            QStringLiteral("三、本系學士班專業選修學程"),
            QStringLiteral("　　1.純粹數學專業選修學程(15學分)"),
            QStringLiteral("　　2.應用數學專業選修學程(15學分)"),
            QStringLiteral("　　3.統計專業選修學程(15學分)"),
            QStringLiteral(
                "四、校核心課程28 學分(語文9學分、資訊科技2學分、體育4學分、服務學習2學分、"
                "選修核心課程20學分)"),
            QStringLiteral("五、重要相關事項"),
            QStringLiteral("１、畢業前須通過英文檢定。"),
            QStringLiteral("２、其他事項"),
            QStringLiteral("1. English: required.")};
        QCOMPARE(text, expected);
        // Stored with colons made full-width; the first row is empty.
        QStringList stored = expected;
        // For example, "1. English: required." is stored as "1. English： required."; the shown
        // memo keeps the ASCII colon.
        stored.last() = QStringLiteral("1. English： required.");
        QCOMPARE(s.stored(), stored);

        // Entry 1 of the log must be the query for required programs. It merges department and
        // college programs and orders them by unit level descending, then sequence, then program
        // id. Entry 2 reads the unit's selection settings. Both are compared after folded().
        const QStringList log = s.fx.dm().statementLog();
        QCOMPARE(folded(log.at(1)),
                 folded(QStringLiteral(
                     "select a.rule_year, a.dep_id ,a.depyr_code , a.program_id , b.program_name, "
                     "a.program_credit ,b.program_must_sele,b.program_note from ( select "
                     "rule_year, dep_id ,depyr_code,program_id,program_credit from "
                     "tavo_dbase..rule_program_basic union select rule_year, class_id , "
                     "depyr_code, program_id,program_credit from tavo_dbase..rule_college_use r "
                     ") as a left outer join tavo_dbase..rule_program_basic b on "
                     "a.rule_year=b.rule_year and a.program_id=b.program_id where "
                     "a.rule_year='115' and a.dep_id='MAT_' and a.depyr_code='MAT_115B0001' and "
                     "b.program_must_sele='必' order by b.unit_level desc,b.program_seq, "
                     "a.program_id")));
        QCOMPARE(folded(log.at(2)),
                 QStringLiteral("select * from tavo_dbase..rule_program_selmas where "
                                "rule_year='115' and dep_id='MAT_' and depyr_code='MAT_115B0001'"));
        // The unit's rows are replaced and read back in one transaction that
        // holds the table, every statement guarded.
        const QString guard =
            QStringLiteral(" IF (@@ERROR<>0) BEGIN ROLLBACK TRANSACTION RETURN END ");
        QString batch = QStringLiteral("BEGIN TRANSACTION delete tavo_dbase..rule_prt_tmp with "
                                       "(tablockx) where dep_id='MAT_' and "
                                       "depyr_code='MAT_115B0001'") +
                        guard;
        // One insert per stored line, including the empty first one, each followed by the guard.
        // tablockx keeps the table locked until COMMIT, so the select reads back only this batch's
        // rows for the unit.
        for (const QString& line : stored)
            batch += QStringLiteral("insert tavo_dbase..rule_prt_tmp (dep_id,depyr_code,prt_memo) "
                                    "values('MAT_','MAT_115B0001','") +
                     line + QStringLiteral("')") + guard;
        batch += QStringLiteral("select * from tavo_dbase..rule_prt_tmp where dep_id='MAT_' and "
                                "depyr_code='MAT_115B0001' order by ident COMMIT TRANSACTION");
        QCOMPARE(folded(log.last()), folded(batch));

        // The printed rows: a blank before each line, the title and date.
        const Document& doc = s.document();
        QCOMPARE(doc.pages.size(), 1);
        // One printed row per composed line.
        const auto rows = named(doc.pages[0], memoLine);
        QCOMPARE(rows.size(), expected.size());
        // Each printed row is prefixed with a space, so the empty first line prints as a single
        // space.
        QCOMPARE(rows[0]->text(), QStringLiteral(" "));
        QCOMPARE(rows[4]->text(), QStringLiteral(" 　　2.數學核心學程(23學分)"));
        // The memo column starts 10 mm in and 25 mm down, 195 mm wide and 6 mm high per row.
        QCOMPARE(rows[0]->rect, QRectF(10, 25, 195, 6));
        QCOMPARE(named(doc.pages[0], QStringLiteral("Memo1"))[0]->text(),
                 QStringLiteral("數學系學士班115學年度學程規劃表"));
        QCOMPARE(named(doc.pages[0], QStringLiteral("Memo7"))[0]->text(),
                 QStringLiteral("國  立  翠  峰  大  學"));
        QCOMPARE(named(doc.pages[0], QStringLiteral("lab_prt_data"))[0]->text(),
                 QStringLiteral("列印日期："));
        // The date must match the database server's date in style 11, not the test machine's
        // clock.
        QCOMPARE(named(doc.pages[0], QStringLiteral("Memo20"))[0]->text(),
                 s.fx.scalar(QStringLiteral("select convert(char(10),getdate(),11)")));
        QCOMPARE(named(doc.pages[0], QStringLiteral("Memo3"))[0]->font, sans(10));
    }

    // Each case runs an optional SQL change before printing and names the line expected just above
    // the electives heading. An empty expected line means no such line is printed.
    void programGroupLine_data() {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("line");
        QTest::newRow("3 choose 2")
            << QString() << QStringLiteral("　　3.本系學士班專業選修學程(1~3專業選修學程三選二)");
        // Without selection rows, the line loses both its indent and the parenthesised note.
        QTest::newRow("no group")
            << QStringLiteral("delete tavo_dbase..rule_program_selmas where dep_id='MAT_'")
            << QStringLiteral("3.本系學士班專業選修學程");
        // With program_n and program_m both 1, the line keeps its indent but drops the note.
        QTest::newRow("1 choose 1")
            << QStringLiteral("update tavo_dbase..rule_program_selmas set program_n=1, "
                              "program_m=1 where dep_id='MAT_'")
            << QStringLiteral("　　3.本系學士班專業選修學程");
        QTest::newRow("three required programs: no line")
            << QStringLiteral("update tavo_dbase..rule_program_basic set program_must_sele='必' "
                              "where program_id=1150000006")
            << QString();
    }
    // electives > 0 keeps the index of the line above it in range.
    void programGroupLine() {
        QFETCH(QString, arrange);
        QFETCH(QString, line);
        Summary s;
        if (!arrange.isEmpty())
            s.fx.sql(arrange);
        s.print();
        const QStringList stored = s.stored();
        const qsizetype electives = stored.indexOf(QStringLiteral("三、本系學士班專業選修學程"));
        QVERIFY(electives > 0);
        if (line.isEmpty())
            QVERIFY(!stored.at(electives - 1).contains(QStringLiteral("本系學士班專業選修學程")));
        else
            QCOMPARE(stored.at(electives - 1), line);
    }

    void zeroCreditsAndQuotes() {
        Summary s;
        s.basic->e_graduate_credit->setText(QStringLiteral("0"));
        s.basic->e_bs_must_credit->setText(QStringLiteral("0"));
        s.basic->e_rule_memo->setPlainText(QStringLiteral("It's the students' duty."));
        const QStringList text = s.print();
        // A zero credit prints as two spaces in place of the number.
        QCOMPARE(text.at(1), QStringLiteral("一、本系學士班最低畢業學分數  學分"));
        QCOMPARE(text.at(2), QStringLiteral("二、本系學士班必修學分數至少  學分，由以下學程組成"));
        // Single quotes are doubled inside the SQL literal, and the read-back row holds the
        // original text.
        QVERIFY(s.fx.dm().statementLog().last().contains(
            QStringLiteral("insert tavo_dbase..rule_prt_tmp (dep_id,depyr_code,prt_memo) "
                           "values('MAT_','MAT_115B0001','It''s the students'' duty.')")));
        QVERIFY(s.stored().contains(QStringLiteral("It's the students' duty.")));
    }

    void generalEducationByYear_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("line");
        // Years 99 and 101 share one wording, 105 uses another and 106 a third. %1 is filled with
        // the general credit shown on the rules page.
        QTest::newRow("99") << QStringLiteral("099") << QStringLiteral("四、通識%1學分(含體育)");
        QTest::newRow("101") << QStringLiteral("101") << QStringLiteral("四、通識%1學分(含體育)");
        QTest::newRow("105") << QStringLiteral("105")
                             << QStringLiteral(
                                    "四、校核心課程%1 學分(語文9學分、體育4學分、服務學習2"
                                    "學分、選修核心課程28學分)");
        QTest::newRow("106") << QStringLiteral("106")
                             << QStringLiteral(
                                    "四、校核心課程%1 學分(語文9學分、資訊科技2學分、體育4"
                                    "學分、服務學習2學分、選修核心課程20學分)");
    }
    void generalEducationByYear() {
        QFETCH(QString, year);
        QFETCH(QString, line);
        // For "099" the unit is MAT_099B0001, while the year passed is "99" because toInt drops
        // the leading zero.
        Summary s(QStringLiteral("MAT_%1B0001").arg(year), QString::number(year.toInt()));
        const QStringList text = s.print();
        QVERIFY2(text.contains(line.arg(s.basic->e_bs_general_credit->text())),
                 qPrintable(text.join('\n')));
    }

    // College units list their section headings by year; from 110 an extra heading appears before
    // the last one.
    void collegeSummary_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("105") << QStringLiteral("105")
                             << QStringList{"一、本院基礎學程", "二、專業選修學程",
                                            "三、重要相關事項"};
        QTest::newRow("106") << QStringLiteral("106")
                             << QStringList{"一、本院基礎學程", "二、跨領域學程",
                                            "三、重要相關事項"};
        QTest::newRow("109") << QStringLiteral("109")
                             << QStringList{"一、本院基礎學程", "二、跨領域學程",
                                            "三、重要相關事項"};
        QTest::newRow("110") << QStringLiteral("110")
                             << QStringList{"一、本院基礎學程", "二、跨領域學程",
                                            "三、專業選修學程", "四、重要相關事項"};
    }
    // Headings are picked out as short lines containing "、" that are not indented by two
    // full-width spaces. Only the leading headings are compared, so later lines that match the
    // filter do not matter.
    void collegeSummary() {
        QFETCH(QString, year);
        QFETCH(QStringList, headings);
        Summary s(QStringLiteral("SE__%1B0001").arg(year), year);
        const QStringList text = s.print();
        QStringList found;
        for (const QString& line : text)
            if (!line.isEmpty() && !line.startsWith(QStringLiteral("　　")) &&
                line.contains(QStringLiteral("、")) && line.size() < 12)
                found << line;
        QCOMPARE(found.mid(0, headings.size()), headings);
        // The memo's leading newline makes the first composed line empty.
        QVERIFY(s.page->Memo1->toPlainText().startsWith(QLatin1Char('\n')));
    }

    // The year defaults to 115. A college foundation program can show a credit range such as 9~12.
    void collegeFoundationCreditRange() {
        Summary s(QStringLiteral("SE__115B0001"));
        const QStringList text = s.print();
        QCOMPARE(text.mid(0, 5), QStringList({QString(), QStringLiteral("一、本院基礎學程"),
                                              QStringLiteral("　　1.基礎科學學程(9~12學分)"),
                                              QStringLiteral("二、跨領域學程"),
                                              QStringLiteral("　　1.資料科學跨領域學程(15學分)")}));
        QCOMPARE(s.document().pages[0].cells.isEmpty(), false);
        QVERIFY(named(s.document().pages[0], QStringLiteral("Memo1"))[0]->text().endsWith(
            QStringLiteral("基礎學程及跨領域學程115學年度學程規劃表")));
    }

    // A line wider than its box runs on in as many boxed rows as it needs,
    // one line of text each, in the document and in every export; the filler
    // rows follow the last of them.
    void longLineContinuesInBoxedRows() {
        // The matter line is longer than 60 characters, so it cannot fit in one 195 mm row.
        Summary s;
        const QString matter =
            QStringLiteral("１、本系學生於畢業前須修畢本系所開設之專業選修學程至少一個，"
                           "並須通過英語能力檢定，未通過者須修習補救課程且成績及格，"
                           "方得申請畢業；轉系生另依本系轉系辦法辦理學分抵免。");
        const QString english = QStringLiteral(
            "2. Students must complete at least one elective professional program of the "
            "department and pass the English proficiency test before graduation.");
        QVERIFY(matter.size() > 60);
        s.basic->e_rule_memo->setPlainText(matter);
        s.basic->e_rule_engmemo->setPlainText(english);
        s.print();
        const Document& doc = s.document();
        QCOMPARE(doc.pages.size(), 1);
        const auto rows = named(doc.pages[0], memoLine);
        QString printed;
        double bottom = 0;
        int pieces = 0;
        for (const PlacedCell* row : rows) {
            // Each row holds a single line, and rows keep their order without overlap.
            QCOMPARE(row->lines.size(), 1);
            QVERIFY(row->text().startsWith(QLatin1Char(' ')));
            QVERIFY(row->rect.top() >= bottom - 1e-6);
            bottom = row->rect.bottom();
            printed += row->text().mid(1);
            // Only one row may begin with the start of the matter line, so it is not printed
            // twice.
            pieces += row->text().mid(1).startsWith(matter.left(10)) ? 1 : 0;
        }
        QCOMPARE(pieces, 1);
        QVERIFY(printed.contains(matter));
        QVERIFY(printed.contains(english));
        // The two long lines add at least two continuation rows beyond the stored ones.
        QVERIFY(rows.size() >= s.stored().size() + 2);
        const auto fillers = named(doc.pages[0], QStringLiteral("Memo2"));
        QVERIFY(!fillers.isEmpty());
        QVERIFY(fillers.first()->rect.top() >= bottom - 1e-6);
        // 297 - 10 - 6 = 281. The last filler row must end less than one 6 mm row above that line.
        QVERIFY(297 - 10 - 6 - fillers.last()->rect.bottom() < 6);

        // Each export shows the line whole, piece after piece.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        const QString html = dir.filePath(QStringLiteral("long.html"));
        const QString rtf = dir.filePath(QStringLiteral("long.rtf"));
        // Answers are queued in the order the exports below ask for them.
        s.fx.prompt().answerFileName(pdf);
        s.fx.prompt().answerFileName(html);
        s.fx.prompt().answerFileName(rtf);
        QVERIFY(exportPdf(doc, nullptr));
        QVERIFY(exportHtml(doc, nullptr));
        QVERIFY(exportRtf(doc, nullptr));
        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        const QString htmlText = QString::fromUtf8(htmlFile.readAll());
        QFile rtfFile(rtf);
        QVERIFY(rtfFile.open(QIODevice::ReadOnly));
        const QString rtfText = rtfPlainText(rtfFile.readAll());
        const QString pdfText = pdfPages(pdf).join(QString());
        for (const PlacedCell* row : rows) {
            const QString piece = row->text().trimmed();
            if (piece.isEmpty())
                continue;
            QVERIFY2(htmlText.contains(piece.toHtmlEscaped()), qPrintable(piece));
            QVERIFY2(rtfText.contains(piece), qPrintable(piece));
            // The PDF is checked only on the first 12 characters of each piece.
            QVERIFY2(pdfText.contains(piece.left(12)), qPrintable(piece));
        }
    }

    // Two clients print the same unit: whatever the other client prints
    // between any two statements of a print, each print shows exactly its own
    // lines.
    void twoClientsPrintTheSameUnit() {
        Summary a;
        // The second client opens the first client's database folder, so both use one scratch
        // table.
        Summary b(QStringLiteral("MAT_115B0001"), QStringLiteral("115"), a.fx.databaseDir());
        a.basic->e_rule_memo->setPlainText(QStringLiteral("甲之事項一\n甲之事項二"));
        b.basic->e_rule_memo->setPlainText(QStringLiteral("乙之事項"));
        // Collects the memo rows' texts across all pages, without the leading space.
        const auto lines = [](const Document& doc) {
            QStringList texts;
            for (const report::Page& page : doc.pages)
                for (const PlacedCell* row : named(page, memoLine))
                    texts << row->text().mid(1);
            return texts;
        };
        b.print();
        const QStringList own = lines(b.document());
        QVERIFY(own.contains(QStringLiteral("乙之事項")));
        // Clearing the list leaves only the documents B prints during A's print for the checks
        // below.
        b.shown.clear();

        // B prints after every statement A sends.
        a.fx.dm().setBusyHook([&b](bool on) {
            if (!on)
                click(b.page->ColorButton19);
        });
        const QStringList composed = a.print();
        // Removes the hook so later statements do not start more prints by B.
        a.fx.dm().setBusyHook({});
        QVERIFY(b.shown.size() >= 2);
        QCOMPARE(lines(a.document()), composed);
        // A's delete and inserts in between must never show up in B's documents, nor B's rows in
        // A's.
        for (const Document& doc : std::as_const(b.shown))
            QCOMPARE(lines(doc), own);
        QVERIFY(a.fx.prompt().errors().isEmpty());
        QVERIFY(b.fx.prompt().errors().isEmpty());
    }

    // Sixty matter lines push the memo onto a second page, where the boxed column must restart.
    void boxedColumnOnEveryPage() {
        Summary s;
        QStringList memo;
        for (int i = 1; i <= 60; ++i)
            memo << QStringLiteral("%1、事項").arg(i);
        s.basic->e_rule_memo->setPlainText(memo.join(QLatin1Char('\n')));
        // Rows of another unit stay; a second print replaces this unit's rows.
        s.fx.sql(QStringLiteral("insert tavo_dbase..rule_prt_tmp (dep_id,depyr_code,prt_memo) "
                                "values('PHY_','PHY_115B0001','x')"));
        s.print();
        const qsizetype count = s.stored().size();
        // A second print replaces the rows rather than adding to them, so the count stays the
        // same.
        s.print();
        QCOMPARE(s.stored().size(), count);
        QCOMPARE(s.stored(QStringLiteral("PHY_115B0001")), QStringList{QStringLiteral("x")});

        const Document& doc = s.document();
        QCOMPARE(doc.pages.size(), 2);
        // The foot line is 281 mm, as in the long-line test.
        const double foot = 297 - 10 - 6;
        int printed = 0;
        for (int p = 0; p < doc.pages.size(); ++p) {
            const report::Page& page = doc.pages[p];
            const auto rows = named(page, memoLine);
            const auto tops = named(page, QStringLiteral("Memo6"));
            const auto bottoms = named(page, QStringLiteral("Memo5"));
            printed += rows.size();
            QCOMPARE(tops.size(), 1);
            // On each page the box's top cell lines up with the first memo row.
            QCOMPARE(tops[0]->rect.top(), rows.first()->rect.top());
            QCOMPARE(named(page, QStringLiteral("Memo16"))[0]->text(),
                     QStringLiteral("系所主管："));
            QCOMPARE(named(page, QStringLiteral("Memo17"))[0]->text(),
                     QStringLiteral("院　　長："));
            // Memo3 holds the page number.
            QCOMPARE(named(page, QStringLiteral("Memo3"))[0]->text(), QString::number(p + 1));
            if (p == 0) {
                // The box closes on the last row that fits.
                QCOMPARE(bottoms.size(), 1);
                QCOMPARE(bottoms[0]->rect.top(), rows.last()->rect.top());
                QVERIFY(foot - rows.last()->rect.bottom() < 6);
                QVERIFY(named(page, QStringLiteral("Memo2")).isEmpty());
            } else {
                // Empty boxed rows run to the foot; the last one closes the box.
                const auto fillers = named(page, QStringLiteral("Memo2"));
                QVERIFY(!fillers.isEmpty());
                QVERIFY(bottoms.isEmpty());
                QVERIFY(foot - fillers.last()->rect.bottom() < 6);
                const auto closing = named(page, QStringLiteral("Memo4"));
                QCOMPARE(closing.size(), 1);
                QCOMPARE(closing[0]->rect.top(), fillers.last()->rect.top());
            }
        }
        // Every stored row is printed once across the two pages.
        QCOMPARE(printed, count);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("summary.pdf"));
        const QString html = dir.filePath(QStringLiteral("summary.html"));
        const QString rtf = dir.filePath(QStringLiteral("summary.rtf"));
        s.fx.prompt().answerFileName(pdf);
        s.fx.prompt().answerFileName(html);
        s.fx.prompt().answerFileName(rtf);
        QVERIFY(exportPdf(doc, nullptr));
        QVERIFY(exportHtml(doc, nullptr));
        QVERIFY(exportRtf(doc, nullptr));
        const QStringList pages = pdfPages(pdf);
        // The exported PDF keeps the two-page split, with the early program lines on page 1 and
        // the last matter line on page 2.
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("2.數學核心學程(23學分)")));
        QVERIFY(pages[1].contains(QStringLiteral("60、事項")));
        const QString fonts = pdfFonts(pdf);
        QVERIFY2(fonts.contains(QStringLiteral("UMing")) && fonts.contains(QStringLiteral("UKai")),
                 qPrintable(fonts));
        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(htmlFile.readAll()).contains(QStringLiteral("60、事項")));
        QFile rtfFile(rtf);
        QVERIFY(rtfFile.open(QIODevice::ReadOnly));
        QVERIFY(rtfPlainText(rtfFile.readAll())
                    .contains(QStringLiteral("數學系學士班115學年度學程規劃表")));
    }
};

KEGUI_TEST_MAIN(TestSummaryReport)
#include "tst_summaryreport.moc"
