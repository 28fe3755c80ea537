/*
 * Builds a printable report document from a year comparison with report::buildReport. The document
 * opens with a title band: a centred heading, and below it a line with the unit, the two years and
 * the change counts. Every page gets a boxed five-column header row and a centred "page X of Y"
 * footer. The body has one boxed 5.5 mm band per change, or a single row saying the two years are
 * the same. Positions are in millimetres across a 190 mm width, taken from the columns table.
 */
#include "comparereport.h"

#include "widgets/reportlayout.h"

namespace kegui {
namespace {

using report::Band;
using report::Cell;

// Left edge and width in millimetres, measured from the band's left side.
struct Column {
    double left;
    double width;
};

// 類別, 項目, 欄位, the older year, the newer year: 190 mm across.
constexpr Column columns[] = {{0, 12}, {12, 58}, {70, 28}, {98, 46}, {144, 46}};

// column indexes the five-entry columns table without a range check, so it must be 0 to 4.
Cell boxed(const QString& name, int column, const QString& text, double height) {
    Cell cell;
    cell.name = name;
    cell.rect = QRectF(columns[column].left, 0, columns[column].width, height);
    cell.text = text;
    cell.font = report::ming(9);
    cell.frame = report::FrameAll;
    cell.stretch = true;
    cell.fillBand = true;
    return cell;
}

// Cell names are the band name plus the column index, for example change0 to change4. Only as many
// cells are made as texts are given: the two-text "none" row boxes only the first two columns.
Band row(const QString& name, const QStringList& texts) {
    Band band;
    band.name = name;
    band.height = 5.5;
    for (int column = 0; column < texts.size(); ++column)
        band.cells.append(
            boxed(name + QString::number(column), column, texts[column], band.height));
    return band;
}

} // namespace

report::Document compareReport(const YearComparison& comparison, const QString& unitTitle) {
    // The last two headers carry the actual years, for example 112學年 and 113學年.
    const QStringList header = {QStringLiteral("類別"), QStringLiteral("項目"),
                                QStringLiteral("欄位"),
                                comparison.olderYear + QStringLiteral("學年"),
                                comparison.newerYear + QStringLiteral("學年")};
    report::Document document = report::buildReport(
        report::PageSetup{},
        [&](report::Layout& layout) {
            Band title;
            title.name = QStringLiteral("title");
            title.height = 18;
            Cell heading;
            heading.name = QStringLiteral("heading");
            heading.rect = QRectF(0, 0, 190, 10);
            heading.text = QStringLiteral("課規年度比較");
            heading.font = report::kai(16);
            heading.align = Qt::AlignHCenter | Qt::AlignVCenter;
            Cell unit;
            unit.name = QStringLiteral("unit");
            unit.rect = QRectF(0, 11, 190, 6);
            // A full-width space separates the unit, the year span and the counts.
            unit.text = unitTitle + QStringLiteral("　") + comparison.olderYear +
                        QStringLiteral(" → ") + comparison.newerYear + QStringLiteral("　") +
                        comparison.counts();
            unit.stretch = true;
            title.cells = {heading, unit};
            layout.setTitle(title);
            // The lambda holds the local header list by reference, so it must not be kept and
            // called after compareReport returns.
            layout.setPageHeader(
                [&](const report::PageInfo&) { return row(QStringLiteral("header"), header); });
            // The trailing 6 is passed with the footer builder and matches the footer band's own
            // height.
            layout.setPageFooter(
                [](const report::PageInfo& info) {
                    Band footer;
                    footer.name = QStringLiteral("footer");
                    footer.height = 6;
                    Cell page;
                    page.name = QStringLiteral("page");
                    page.rect = QRectF(0, 0, 190, 6);
                    page.text =
                        QStringLiteral("第 %1 頁，共 %2 頁").arg(info.page).arg(info.totalPages);
                    page.align = Qt::AlignHCenter | Qt::AlignVCenter;
                    footer.cells = {page};
                    return footer;
                },
                6);
            // With no changes the body still gets one row, so the document is never just a title.
            if (comparison.changes.isEmpty())
                layout.add(row(QStringLiteral("none"), {QString(), QStringLiteral("兩年度相同")}));
            for (const YearChange& change : comparison.changes) {
                // For example, section 必修 with item 國文 gives 必修／國文. An empty item leaves the
                // section alone.
                const QString item = change.item.isEmpty()
                                         ? change.section
                                         : change.section + QStringLiteral("／") + change.item;
                layout.add(
                    row(QStringLiteral("change"), {changeKindName(change.kind), item, change.field,
                                                   change.before, change.after}));
            }
        },
        true);
    // Set after building, because exportWith uses the title for its proposed file name and
    // showPreview uses it as the window title.
    document.title = QStringLiteral("課規年度比較");
    return document;
}

} // namespace kegui
