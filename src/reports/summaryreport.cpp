/*
 * Builds the program summary as one document in a single layout pass. The title band carries four
 * text cells, with Memo1 able to stretch to the band's height. Each dataset line becomes one or
 * more boxed rows, and empty boxed rows then fill the rest of the last page. The footer lambda
 * writes the last-page texts into Memo16 and Memo17, so those members keep the Memo9 and Memo18
 * values after prepare returns and carry them into any later prepare.
 */
#include "summaryreport.h"

#include "data/dataset.h"
#include "widgets/reportlayout.h"

namespace kegui {

using namespace report;

namespace {

// Height of every boxed and filler row. It is also the test for whether one more row fits in the
// space left on a page.
constexpr double rowHeight = 6;
// Width of the box column, shared by every row cell and by boxRows when it works out how much text
// a row can hold.
constexpr double width = 195;

// Every cell of this report is made here, top-left aligned and unframed unless the caller says
// otherwise.
Cell memo(const QString& name, double left, double top, double w, double h, const QString& text,
          const FontStyle& font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
          unsigned frame = NoFrame) {
    Cell cell;
    cell.name = name;
    cell.rect = QRectF(left, top, w, h);
    cell.text = text;
    cell.font = font;
    cell.align = align;
    cell.frame = frame;
    return cell;
}

// The boxed rows one stored line needs: each row shows a blank and as much
// of the line as the box holds; a long line runs on in the rows below.
QStringList boxRows(const QString& line) {
    const QString blank(QLatin1Char(' '));
    // A hair narrower than the box, so that the blank and the piece never
    // wrap again when the row is laid out.
    const double room = width - 2 * gapX - textWidth(blank, ming()) - 0.1;
    // wrapText splits the line into pieces that each fit in room. An empty line gives no pieces,
    // so the check below still returns one blank row and the line keeps its place in the box.
    const QStringList pieces = wrapText(line, ming(), room, nullptr);
    if (pieces.isEmpty())
        return {blank};
    QStringList rows;
    for (const QString& piece : pieces)
        rows << blank + piece;
    return rows;
}

} // namespace

Document SummaryReport::prepare(Dataset& rows) {
    PageSetup setup;
    setup.left = 10;
    setup.right = 5;
    setup.top = 10;
    setup.bottom = 10;

    auto body = [&](Layout& layout) {
        Band title;
        title.name = QStringLiteral("ReportTitle1");
        title.height = 15;
        Cell heading =
            memo(QStringLiteral("Memo1"), 0, 7, 194, 8, Memo1, kai(16), Qt::AlignHCenter);
        heading.fillBand = Memo1Stretch;
        title.cells = {
            memo(QStringLiteral("Memo7"), 0, 0, 193, 8, Memo7, kai(16), Qt::AlignHCenter),
            heading,
            memo(QStringLiteral("lab_prt_data"), 161, 1, 17, 5, lab_prt_data, ming(7),
                 Qt::AlignRight),
            memo(QStringLiteral("Memo20"), 178.5, 1, 15, 5, Memo20, ming(7)),
        };
        layout.setTitle(title);
        layout.setPageFooter(
            [this](const PageInfo& info) {
                // Only the footer of the last page takes Memo9 and Memo18. Earlier pages show
                // whatever Memo16 and Memo17 held before this pass.
                if (info.page == info.totalPages) {
                    Memo16 = Memo9;
                    Memo17 = Memo18;
                }
                Band footer;
                footer.name = QStringLiteral("PageFooter1");
                footer.height = 6;
                footer.cells = {memo(QStringLiteral("Memo16"), 8, 0.5, 25, 5, Memo16, ming()),
                                memo(QStringLiteral("Memo17"), 141.3, 0.3, 26, 5, Memo17, ming()),
                                memo(QStringLiteral("Memo3"), 84, 0, 21, 5,
                                     QString::number(info.page), sans(10))};
                return footer;
            },
            6);

        // The box column: a top line on the first row of every page, a bottom
        // line on the last row that fits on a page.
        int rowPage = 0;
        // Worked example with rowHeight 6: if 10 units are free, the row fits on this page, and 10
        // − 6 = 4 < 6 makes Memo5 visible, so this row closes the box on this page. If only 4
        // units are free, the row goes to the next page, free is taken from that page, and Memo6
        // draws a top line.
        auto boxed = [&](Band band) {
            double free = layout.freeSpace();
            if (free < rowHeight) {
                free = layout.nextPageSpace();
                band.cell(QStringLiteral("Memo6")).visible = true;
            } else {
                // The top line shows only when this row lands on a different page from the row
                // before it, as recorded in rowPage.
                band.cell(QStringLiteral("Memo6")).visible = rowPage != layout.pageNo();
            }
            band.cell(QStringLiteral("Memo5")).visible = free - rowHeight < rowHeight;
            layout.add(band);
            rowPage = layout.pageNo();
        };

        // Walks the dataset cursor from its first record and leaves it at eof.
        for (rows.first(); !rows.eof(); rows.next()) {
            for (const QString& text : boxRows(rows.fieldText(QStringLiteral("prt_memo")))) {
                Band row;
                row.name = QStringLiteral("MasterData1");
                row.height = rowHeight;
                // Three cells share one rectangle: the text with left and right lines, and two
                // empty overlays whose top and bottom lines appear only when boxed makes them
                // visible.
                row.cells = {memo(QStringLiteral("frxDBDataset3prt_memo"), 0, 0, width, rowHeight,
                                  text, ming(), Qt::AlignLeft | Qt::AlignTop,
                                  FrameLeft | FrameRight),
                             memo(QStringLiteral("Memo6"), 0, 0, width, rowHeight, QString(),
                                  ming(), Qt::AlignLeft, FrameTop),
                             memo(QStringLiteral("Memo5"), 0, 0, width, rowHeight, QString(),
                                  ming(), Qt::AlignLeft, FrameBottom)};
                boxed(row);
            }
        }

        // Empty boxed rows run on to the foot of the last page.
        while (layout.freeSpace() >= rowHeight) {
            Band filler;
            filler.name = QStringLiteral("Child1");
            filler.height = rowHeight;
            filler.cells = {memo(QStringLiteral("Memo2"), 0, 0, width, rowHeight, QString(), ming(),
                                 Qt::AlignLeft, FrameLeft | FrameRight),
                            memo(QStringLiteral("Memo4"), 0, 0, width, rowHeight, QString(), ming(),
                                 Qt::AlignLeft, FrameBottom)};
            // The same test as Memo5: with 8 units free, 8 − 6 = 2 < 6, so this last filler that
            // fits draws the bottom line.
            filler.cell(QStringLiteral("Memo4")).visible =
                layout.freeSpace() - rowHeight < rowHeight;
            layout.add(filler);
        }
    };
    Document document = buildReport(setup, body, false);
    // The document takes the heading text Memo1 as its title.
    document.title = Memo1;
    return document;
}

} // namespace kegui
