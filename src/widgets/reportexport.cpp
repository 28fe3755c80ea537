/*
 * Turns a laid-out Document into HTML or RTF and writes either one to disk. Both keep the layout's
 * absolute millimetre positions: HTML places each cell as an absolutely positioned box inside a
 * box the paper's size, RTF as a frame positioned on its page in twips. Each line the layout broke
 * starts its own line in the output. The write functions go through a QSaveFile, so a failed
 * export leaves any existing file at the path untouched.
 */
#include "reportexport.h"

#include <QSaveFile>
#include <cmath>

namespace kegui::report {

namespace {

QString mm(double value) {
    // Two decimals plus the unit, e.g. 3.1 → "3.10mm".
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString cssAlign(Qt::Alignment align) {
    // Centre is tested before right, so a value carrying both flags is centred.
    if (align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (align & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

QString cssVertical(Qt::Alignment align) {
    // Cells are flex columns, so justify-content sets where the block of lines sits vertically;
    // top is the default.
    if (align & Qt::AlignVCenter)
        return QStringLiteral("center");
    if (align & Qt::AlignBottom)
        return QStringLiteral("flex-end");
    return QStringLiteral("flex-start");
}

int twips(double millimetres) {
    // 1440 twips make one inch: 210 mm → 210 × 1440 / 25.4 = 11905.5, rounded to 11906.
    return int(std::lround(millimetres * 1440.0 / 25.4));
}

// RTF text: ASCII as is (with \ { } escaped), everything else as \uN?.
QByteArray rtfText(const QString& text) {
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        // The three characters RTF uses for control words and groups get a backslash in front.
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += char(code);
        } else if (code >= 0x20 && code < 0x80) {
            out += char(code);
        } else if (code == '\t') {
            out += "\\tab ";
        } else {
            out += "\\u" + QByteArray::number(int(qint16(code))) + '?';
        }
    }
    return out;
}

bool save(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the path only on commit; commit also fails
    // when an earlier write failed, so write's own result goes unchecked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

} // namespace

QString toHtml(const Document& document) {
    QString html;
    // The title is HTML-escaped; the meta charset matches the UTF-8 bytes writeHtml produces.
    html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
            document.title.toHtmlEscaped() + QStringLiteral("</title>\n<style>\n");
    // Each page box carries page-break-after so printing the HTML keeps one paper page per box;
    // cells keep spaces as laid out (white-space:pre), clip what overflows and start with
    // zero-width solid black borders, so setting one side's border below turns that side on.
    html += QStringLiteral(
        "body{margin:0;background:#888}\n"
        ".page{position:relative;background:#fff;margin:4mm auto;overflow:hidden;"
        "page-break-after:always}\n"
        ".c{position:absolute;box-sizing:border-box;display:flex;flex-direction:column;"
        "padding:0 0.5mm;white-space:pre;overflow:hidden;border:0 solid #000}\n");
    html += QStringLiteral("</style></head><body>\n");
    for (const Page& page : document.pages) {
        html += QStringLiteral("<div class=\"page\" style=\"width:") + mm(document.paper.width()) +
                QStringLiteral(";height:") + mm(document.paper.height()) + QStringLiteral("\">\n");
        for (const PlacedCell& cell : page.cells) {
            // Offsets count from the page box's corner, just as the layout placed the cell on the
            // paper.
            QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                .arg(mm(cell.rect.left()), mm(cell.rect.top()),
                                     mm(cell.rect.width()), mm(cell.rect.height()));
            // line-height is the layout's measured line spacing, so each line div takes the height
            // the layout reserved for it.
            style += QStringLiteral("font-family:'%1';font-size:%2pt;text-align:%3;"
                                    "justify-content:%4;line-height:%5;")
                         .arg(cell.font.family)
                         .arg(cell.font.pointSize)
                         .arg(cssAlign(cell.align), cssVertical(cell.align), mm(cell.lineHeight));
            // 0.2 mm, the same width the painter uses for frames.
            const QString line = QStringLiteral("0.2mm solid #000;");
            if (cell.frame & FrameLeft)
                style += QStringLiteral("border-left:") + line;
            if (cell.frame & FrameTop)
                style += QStringLiteral("border-top:") + line;
            if (cell.frame & FrameRight)
                style += QStringLiteral("border-right:") + line;
            if (cell.frame & FrameBottom)
                style += QStringLiteral("border-bottom:") + line;
            QStringList lines;
            // One div per laid-out line; an empty line gets &nbsp; so its div still takes a line's
            // height.
            for (const QString& text : cell.lines)
                lines << QStringLiteral("<div>") +
                             (text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped()) +
                             QStringLiteral("</div>");
            html += QStringLiteral("<div class=\"c\" style=\"") + style + QStringLiteral("\">") +
                    lines.join(QString()) + QStringLiteral("</div>\n");
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html;
}

QByteArray toRtf(const Document& document) {
    // Distinct families in order of first use; a family's index here is its \fN number in the
    // cells below.
    QList<QString> families;
    for (const Page& page : document.pages)
        for (const PlacedCell& cell : page.cells)
            if (!families.contains(cell.font.family))
                families << cell.font.family;

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < families.size(); ++i)
        rtf +=
            "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset136 " + rtfText(families[i]) + ";}";
    rtf += "}\n";
    // Zero margins make \posx and \posy count from the paper's corner, like PlacedCell rectangles;
    // A4 becomes 11906 × 16838 twips.
    rtf += "\\paperw" + QByteArray::number(twips(document.paper.width())) + "\\paperh" +
           QByteArray::number(twips(document.paper.height())) +
           "\\margl0\\margr0\\margt0\\margb0\n";
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        for (const PlacedCell& cell : document.pages[p].cells) {
            // Each cell is its own paragraph, framed relative to the page (\pvpg\phpg); the minus
            // sign before the \absh value makes the height exact instead of a minimum.
            rtf += "{\\pard\\plain\\pvpg\\phpg\\posx" +
                   QByteArray::number(twips(cell.rect.left())) + "\\posy" +
                   QByteArray::number(twips(cell.rect.top())) + "\\absw" +
                   QByteArray::number(twips(cell.rect.width())) + "\\absh-" +
                   QByteArray::number(twips(cell.rect.height())) + "\\nowrap\\dxfrtext0";
            if (cell.align & Qt::AlignHCenter)
                rtf += "\\qc";
            else if (cell.align & Qt::AlignRight)
                rtf += "\\qr";
            else
                rtf += "\\ql";
            if (cell.frame & FrameTop)
                rtf += "\\brdrt\\brdrs\\brdrw10";
            if (cell.frame & FrameLeft)
                rtf += "\\brdrl\\brdrs\\brdrw10";
            if (cell.frame & FrameBottom)
                rtf += "\\brdrb\\brdrs\\brdrw10";
            if (cell.frame & FrameRight)
                rtf += "\\brdrr\\brdrs\\brdrw10";
            // \fs counts half-points: 10.5 pt → 21.
            rtf += "\\f" + QByteArray::number(families.indexOf(cell.font.family)) + "\\fs" +
                   QByteArray::number(int(std::lround(cell.font.pointSize * 2))) + " ";
            QList<QByteArray> lines;
            for (const QString& line : cell.lines)
                lines << rtfText(line);
            // The lines are joined with \line, so they break within the cell's one paragraph.
            rtf += lines.join("\\line ");
            rtf += "\\par}\n";
        }
        // A plain empty paragraph ends the page's frames; \page follows every page but the last,
        // so no blank page trails.
        rtf += "\\pard\\plain\\par";
        if (p + 1 < document.pages.size())
            rtf += "\\page";
        rtf += "\n";
    }
    rtf += "}\n";
    return rtf;
}

bool writeHtml(const Document& document, const QString& path) {
    // UTF-8, as the meta charset in the header declares.
    return save(path, toHtml(document).toUtf8());
}

bool writeRtf(const Document& document, const QString& path) {
    return save(path, toRtf(document));
}

} // namespace kegui::report
