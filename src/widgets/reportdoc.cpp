/*
 * Measures texts in millimetres for the report model. Fonts are built without glyph fallback,
 * kerning or hinting and are measured against a 1×1 image set to 1200 dpi, so line breaks are
 * decided once, apart from whatever device later paints them. textWidth and wrapText turn those
 * pixel results back into millimetres. Band::cell and Band::find look up cells by name, and
 * Page::text joins the lines of the placed cells.
 */
#include "reportdoc.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

namespace kegui::report {

namespace {

// Texts are measured at a fine resolution so that the lines hold on every
// device they are painted on.
constexpr double measureDpi = 1200;

const QImage& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // Dots per metre from dots per inch: 1200 / 0.0254 ≈ 47244.
        const int dpm = int(std::lround(measureDpi / 0.0254));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return device;
}

double pxToMm(double px) {
    // 1200 px make one inch, so 600 px → 12.7 mm.
    return px * 25.4 / measureDpi;
}

} // namespace

FontStyle ming(double pointSize) {
    return {QStringLiteral("AR PL UMing TW"), pointSize};
}

FontStyle kai(double pointSize) {
    return {QStringLiteral("AR PL UKai TW"), pointSize};
}

FontStyle sans(double pointSize) {
    return {QStringLiteral("DejaVu Sans"), pointSize};
}

QFont makeFont(const FontStyle& style) {
    QFont font;
    font.setFamilies({style.family});
    font.setPointSizeF(style.pointSize);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

Cell& Band::cell(const QString& cellName) {
    for (Cell& c : cells)
        if (c.name == cellName)
            return c;
    // An unknown name appends a default cell with an empty rectangle and text; the returned
    // reference lasts only until cells changes again.
    cells.append(
        Cell{cellName, {}, {}, ming(), Qt::AlignLeft | Qt::AlignTop, NoFrame, true, false, false});
    return cells.last();
}

const Cell* Band::find(const QString& cellName) const {
    for (const Cell& c : cells)
        if (c.name == cellName)
            return &c;
    return nullptr;
}

QString Page::text() const {
    QStringList texts;
    // Cells without lines are skipped, so they add no blank line to the joined text.
    for (const PlacedCell& c : cells)
        if (!c.lines.isEmpty())
            texts << c.text();
    return texts.join(QLatin1Char('\n'));
}

double textWidth(const QString& text, const FontStyle& style) {
    const QFontMetricsF metrics(makeFont(style), &measureDevice());
    return pxToMm(metrics.horizontalAdvance(text));
}

QStringList wrapText(const QString& text, const FontStyle& style, double width,
                     double* lineHeight) {
    const QFont font = makeFont(style);
    const QImage& device = measureDevice();
    const QFontMetricsF metrics(font, &device);
    // The line height is reported even for empty text, so a caller can still size an empty cell.
    if (lineHeight)
        *lineHeight = pxToMm(metrics.lineSpacing());
    QStringList lines;
    if (text.isEmpty())
        return lines;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    // Millimetres to pixels, e.g. 50 mm → 50 × 1200 / 25.4 ≈ 2362 px; kept at 1 px or more so that
    // a zero or negative width still yields lines.
    const double widthPx = std::max(1.0, width * measureDpi / 25.4);
    // Each break starts a paragraph: "a\n\nb" gives "a", "" and "b", and a trailing break gives a
    // last empty line.
    for (const QString& paragraph : text.split(breaks)) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, &device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // Every line gets the same width, and its text is cut from the paragraph by the line's
        // start and length.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace kegui::report
