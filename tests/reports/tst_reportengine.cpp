// The banded renderer: growing rows, page breaks, the page count known in
// the second pass, bands cut at the page foot, and the PDF, HTML and RTF
// outputs of the laid-out pages.
#include "reports/reporttools.h"
#include "support/harness.h"
#include "widgets/reportexport.h"
#include "widgets/reportlayout.h"
#include "widgets/reportpainter.h"
#include "widgets/reportpreview.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

using namespace kegui;
using namespace kegui::report;
using namespace kegui::test;

namespace {

// Body height: 297 - 10 - 10 - 10 (footer) = 267 mm.
PageSetup setup() {
    // Only the side margins change; the tests count on 10 mm top and bottom margins from the
    // defaults. On 297 mm high (A4) paper, 210 - 20 - 5 leaves 185 mm across, which is why the
    // title, header and memo cells are 185 wide.
    PageSetup s;
    s.left = 20;
    s.right = 5;
    return s;
}

// Builds a two-cell framed row: a 10 mm "no" cell holding "#" and a 40 mm "text" cell at x 10.
// Both start at the given height. The tests expect the band to grow when the text cell needs more
// lines. Only the text cell's second flag is true.
Band row(const QString& text, double height = 5) {
    Band band;
    band.name = QStringLiteral("row");
    band.height = height;
    band.cells << Cell{QStringLiteral("no"),
                       QRectF(0, 0, 10, height),
                       QStringLiteral("#"),
                       ming(),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       FrameAll,
                       true,
                       false,
                       true};
    band.cells << Cell{QStringLiteral("text"),
                       QRectF(10, 0, 40, height),
                       text,
                       ming(),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       FrameAll,
                       true,
                       true,
                       true};
    return band;
}

// Gives a layout a 20 mm title, a 5 mm page header and a 10 mm page footer. The footer builds its
// text from PageInfo, so it needs the page total. The tests run these reports with the two-pass
// flag set.
void framing(Layout& layout) {
    Band title;
    title.height = 20;
    title.cells << Cell{QStringLiteral("title"),
                        QRectF(0, 0, 185, 8),
                        QStringLiteral("標題"),
                        kai(16),
                        Qt::AlignHCenter,
                        NoFrame,
                        true,
                        false,
                        false};
    layout.setTitle(title);
    // Called for each page; the page info is ignored, so every page gets the same header.
    layout.setPageHeader([](const PageInfo&) {
        Band header;
        header.height = 5;
        header.cells << Cell{QStringLiteral("head"),
                             QRectF(0, 0, 185, 5),
                             QStringLiteral("欄名"),
                             ming(),
                             Qt::AlignLeft,
                             FrameAll,
                             true,
                             false,
                             false};
        return header;
    });
    // For page 2 of 3 this gives "2/3" and an empty sign cell. Only the last page, where page
    // equals totalPages, gets the signature text. The trailing 10 is the footer height that the
    // body size allows for.
    layout.setPageFooter(
        [](const PageInfo& info) {
            Band footer;
            footer.height = 10;
            footer.cells << Cell{QStringLiteral("Page"),
                                 QRectF(75, 5, 30, 5),
                                 QStringLiteral("%1/%2").arg(info.page).arg(info.totalPages),
                                 ming(),
                                 Qt::AlignLeft,
                                 NoFrame,
                                 true,
                                 false,
                                 false};
            footer.cells << Cell{QStringLiteral("sign"),
                                 QRectF(0, 0, 30, 5),
                                 info.page == info.totalPages ? QStringLiteral("簽名") : QString(),
                                 ming(),
                                 Qt::AlignLeft,
                                 NoFrame,
                                 true,
                                 false,
                                 false};
            return footer;
        },
        10);
}

// Returns pointers into page.cells in placement order, so the Page must outlive the list. The
// result is empty when no cell has the name, so tests index [0] only for names they expect on the
// page.
QList<const PlacedCell*> named(const Page& page, const QString& name) {
    QList<const PlacedCell*> found;
    for (const PlacedCell& cell : page.cells)
        if (cell.name == name)
            found << &cell;
    return found;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    // The three rows cover three cases: a short text that keeps the 5 mm height, a repeated text
    // that wraps onto more than two lines, and a text with explicit line breaks.
    void rowGrowsToItsTallestCell() {
        const Document doc = buildReport(
            setup(),
            [](Layout& layout) {
                layout.add(row(QStringLiteral("短")));
                layout.add(row(QStringLiteral("很長的科目名稱").repeated(6)));
                layout.add(row(QStringLiteral("第一行\r\n第二行\r\n第三行")));
            },
            false);
        QCOMPARE(doc.pages.size(), 1);
        const auto numbers = named(doc.pages[0], QStringLiteral("no"));
        const auto texts = named(doc.pages[0], QStringLiteral("text"));
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[0]->rect.height(), 5.0);
        QVERIFY(texts[1]->lines.size() > 2);
        // Each CRLF pair counts as one break, so no empty line appears between the three parts.
        QCOMPARE(texts[2]->lines, QStringList({QStringLiteral("第一行"), QStringLiteral("第二行"),
                                               QStringLiteral("第三行")}));
        for (int i = 1; i < 3; ++i) {
            QVERIFY(texts[i]->rect.height() > 5.0);
            // A grown cell is at least as tall as its lines stacked at the cell's line height.
            QVERIFY(texts[i]->rect.height() >= texts[i]->lines.size() * texts[i]->lineHeight);
            // The whole row takes the height of its tallest cell.
            QCOMPARE(numbers[i]->rect.height(), texts[i]->rect.height());
            // Rows stack with no gap: each one starts where the previous one ends.
            QCOMPARE(texts[i]->rect.top(), texts[i - 1]->rect.bottom());
        }
        // Positions are millimetres from the paper's corner.
        QCOMPARE(numbers[0]->rect.left(), 20.0);
        // 20 mm left margin plus the text cell's 10 mm offset gives 30.
        QCOMPARE(texts[0]->rect.left(), 30.0);
        // The top margin is 10; this report has no title or header above the first row.
        QCOMPARE(numbers[0]->rect.top(), 10.0);
    }

    void pagesBreakAndKnowTheirTotal_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // Page 1: 267 - 20 (title) - 5 (header) = 242 mm = 48 rows;
        // later pages: 262 mm = 52 rows.
        QTest::newRow("one page") << 10 << 1;
        // 48 rows at 5 mm take 240 mm, which fits in 242; one more row reaches 245 and spills onto
        // a second page.
        QTest::newRow("exactly full") << 48 << 1;
        QTest::newRow("one over") << 49 << 2;
        // 101 rows: 48 on page 1 and 52 on page 2 (260 of 262 mm) leave 1 for page 3.
        QTest::newRow("three pages") << 48 + 52 + 1 << 3;
    }
    void pagesBreakAndKnowTheirTotal() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        // Counts how often the body lambda runs. With the last argument true, the report is laid
        // out twice so the footer can show the total. The count must be 2 even for a one-page
        // report.
        int bodyRuns = 0;
        const Document doc = buildReport(
            setup(),
            [&](Layout& layout) {
                ++bodyRuns;
                framing(layout);
                for (int i = 0; i < rows; ++i)
                    layout.add(row(QString::number(i + 1)));
            },
            true);
        QCOMPARE(bodyRuns, 2);
        QCOMPARE(doc.pages.size(), pages);
        int placedRows = 0;
        for (int p = 0; p < doc.pages.size(); ++p) {
            const Page& page = doc.pages[p];
            // The title appears on the first page only; the header appears on every page.
            QCOMPARE(named(page, QStringLiteral("title")).size(), p == 0 ? 1 : 0);
            QCOMPARE(named(page, QStringLiteral("head")).size(), 1);
            QCOMPARE(named(page, QStringLiteral("Page"))[0]->text(),
                     QStringLiteral("%1/%2").arg(p + 1).arg(pages));
            // Only the last page signs.
            QCOMPARE(named(page, QStringLiteral("sign"))[0]->text().isEmpty(), p + 1 != pages);
            for (const PlacedCell* cell : named(page, QStringLiteral("text"))) {
                // 297 minus the 10 mm bottom margin and the 10 mm footer gives 277. The tolerance
                // absorbs rounding in the summed 5 mm steps.
                QVERIFY(cell->rect.bottom() <= 297 - 10 - 10 + 1e-6);
                ++placedRows;
            }
        }
        // Every row is placed exactly once, so none is lost or repeated at a page break.
        QCOMPARE(placedRows, rows);
    }

    // 54 rows fill 270 of the 277 mm, leaving 7 mm. The group row alone would fit there, but the
    // pair needs 10 mm, so both must start page 2 together.
    void keptTogetherBandsMoveAsOne() {
        const Document doc = buildReport(
            setup(),
            [](Layout& layout) {
                // No title, header or footer: 277 mm hold 55 rows.
                for (int i = 0; i < 54; ++i)
                    layout.add(row(QString::number(i)));
                Band group = row(QStringLiteral("group"));
                // Renames the group's text cell so it can be told apart from the ordinary rows.
                group.cells[1].name = QStringLiteral("group");
                layout.addTogether({group, row(QStringLiteral("first of group"))});
            },
            false);
        QCOMPARE(doc.pages.size(), 2);
        QCOMPARE(named(doc.pages[1], QStringLiteral("group")).size(), 1);
        QCOMPARE(named(doc.pages[1], QStringLiteral("group"))[0]->rect.top(), 10.0);
    }

    // 40 rows use 200 mm, and a 120-line memo cannot fit in what is left or even on a whole page.
    // allowSplit lets the band be cut at each page foot instead of moving it whole.
    void longBandIsCutAtThePageFoot() {
        QStringList memo;
        for (int i = 1; i <= 120; ++i)
            memo << QStringLiteral("第%1行").arg(i);
        const Document doc = buildReport(
            setup(),
            [&](Layout& layout) {
                for (int i = 0; i < 40; ++i)
                    layout.add(row(QString::number(i)));
                Band footer;
                footer.height = 35;
                footer.allowSplit = true;
                footer.cells << Cell{QStringLiteral("memo"),
                                     QRectF(0, 7.4, 185, 28),
                                     memo.join(QStringLiteral("\r\n")),
                                     ming(),
                                     Qt::AlignLeft | Qt::AlignTop,
                                     FrameLeft | FrameRight | FrameBottom,
                                     true,
                                     true,
                                     false};
                layout.add(footer);
            },
            false);
        QVERIFY(doc.pages.size() >= 2);
        QStringList printed;
        for (int p = 0; p < doc.pages.size(); ++p) {
            const auto parts = named(doc.pages[p], QStringLiteral("memo"));
            QCOMPARE(parts.size(), 1);
            const PlacedCell& part = *parts[0];
            // No page footer is set here, so a piece may reach the 287 mm line just above the
            // bottom margin.
            QVERIFY(part.rect.bottom() <= 297 - 10 + 1e-6);
            const bool last = p + 1 == doc.pages.size();
            // Only the final piece keeps the bottom frame, so the cut edges stay open; the side
            // frames appear on every piece.
            QCOMPARE(bool(part.frame & FrameBottom), last);
            QVERIFY(part.frame & FrameLeft);
            printed << part.lines;
        }
        // Joining the pieces' lines in page order must give back the memo, with no line dropped or
        // repeated at a cut.
        QCOMPARE(printed, memo);
    }

    // 60 rows exceed the 48 that fit under the title, so there are two pages. The "& <b>" in each
    // text checks that HTML escapes markup while PDF and RTF keep it as written.
    void outputsHoldTheTextsAndFonts() {
        const Document doc = buildReport(
            setup(),
            [](Layout& layout) {
                framing(layout);
                for (int i = 0; i < 60; ++i)
                    layout.add(row(QStringLiteral("科目%1 & <b>").arg(i + 1)));
            },
            true);
        QCOMPARE(doc.pages.size(), 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(writePdf(doc, pdf));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("標題")));
        QVERIFY(pages[0].contains(QStringLiteral("科目1 & <b>")));
        QVERIFY(pages[0].contains(QStringLiteral("1/2")));
        QVERIFY(!pages[1].contains(QStringLiteral("標題")));
        QVERIFY(pages[1].contains(QStringLiteral("科目60")));
        QVERIFY(pages[1].contains(QStringLiteral("簽名")));
        QVERIFY(!pages[0].contains(QStringLiteral("簽名")));
        // The title uses kai(16) and every other cell uses ming(), so both families must be
        // embedded.
        const QString fonts = pdfFonts(pdf);
        QVERIFY2(fonts.contains(QStringLiteral("UMing")), qPrintable(fonts));
        QVERIFY2(fonts.contains(QStringLiteral("UKai")), qPrintable(fonts));

        const QString html = toHtml(doc);
        QVERIFY(html.contains(QStringLiteral("科目1 &amp; &lt;b&gt;")));
        QVERIFY(html.contains(QStringLiteral("font-family:'AR PL UKai TW'")));
        // Each laid-out page becomes one element with class "page".
        QCOMPARE(html.count(QStringLiteral("class=\"page\"")), 2);

        const QByteArray rtf = toRtf(doc);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        // RTF separates pages with one \page mark each, so two pages give one mark.
        QCOMPARE(rtf.count("\\page"), 1);
        const QString plain = rtfPlainText(rtf);
        QVERIFY(plain.contains(QStringLiteral("科目60 & <b>")));
        QVERIFY(plain.contains(QStringLiteral("AR PL UMing TW")));
        QVERIFY(writeHtml(doc, dir.filePath(QStringLiteral("out.html"))));
        QVERIFY(writeRtf(doc, dir.filePath(QStringLiteral("out.rtf"))));
        // The writer does not create the missing folder, so writing there fails and returns false.
        QVERIFY(!writeRtf(doc, dir.filePath(QStringLiteral("missing/out.rtf"))));
    }

    // addExportActions puts three actions, found by object name, into the preview dialog. Each
    // action asks for a file name through the prompt and writes the document there.
    void previewOffersTheExports() {
        const Document doc = buildReport(
            setup(), [](Layout& layout) { layout.add(row(QStringLiteral("預覽匯出"))); }, true);
        ScriptedPrompt prompt;
        QTemporaryDir dir;
        QPrinter printer;
        QPrintPreviewDialog dialog(&printer);
        addExportActions(dialog, doc);
        for (const QString& name : {QStringLiteral("exportPdf"), QStringLiteral("exportHtml"),
                                    QStringLiteral("exportRtf")}) {
            QAction* action = dialog.findChild<QAction*>(name);
            QVERIFY2(action, qPrintable(name));
            const QString path = dir.filePath(name);
            // The answer is queued before triggering, because the action asks for the file name
            // while it runs.
            prompt.answerFileName(path);
            action->trigger();
            QVERIFY2(QFileInfo(path).size() > 0, qPrintable(name));
        }
        // Three save-file prompts were shown, one per export.
        QCOMPARE(prompt.shown().size(), 3);
        QCOMPARE(prompt.shown().first().kind, ScriptedPrompt::Kind::SaveFile);
        QVERIFY(pdfPages(dir.filePath(QStringLiteral("exportPdf")))
                    .first()
                    .contains(QStringLiteral("預覽匯出")));
        // A file that cannot be written is said so.
        prompt.answerFileName(dir.filePath(QStringLiteral("missing/out.pdf")));
        // The queued path is in a folder that does not exist, so the export returns false and
        // shows a Warning prompt instead of a save result.
        QVERIFY(!exportPdf(doc, nullptr));
        QCOMPARE(prompt.shown().last().kind, ScriptedPrompt::Kind::Warning);
    }
};

KEGUI_TEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
