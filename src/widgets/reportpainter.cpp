/*
 * Paints a laid-out Document with QPainter, for printers and PDF files alike. paintPage turns each
 * cell's millimetres into device pixels from the device's logical dpi, draws the cell's frame
 * sides and then its lines; paintDocument starts a new device page before every page after the
 * first. Both entry points set an A4 page without margins, so millimetre zero is the paper's
 * corner, as PlacedCell rectangles expect.
 */
#include "reportpainter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace kegui::report {

namespace {

QPageLayout a4Layout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void paintDocument(const Document& document, QPainter& painter, QPagedPaintDevice& device) {
    for (qsizetype i = 0; i < document.pages.size(); ++i) {
        // The device starts with its first page open, so only later pages call newPage.
        if (i > 0)
            device.newPage();
        paintPage(painter, document.pages[i]);
    }
}

} // namespace

void paintPage(QPainter& painter, const Page& page) {
    // X and Y are scaled separately, since a device's horizontal and vertical dpi may differ.
    const double perMm = painter.device()->logicalDpiX() / 25.4;
    const double perMmY = painter.device()->logicalDpiY() / 25.4;
    auto at = [&](double xMm, double yMm) { return QPointF(xMm * perMm, yMm * perMmY); };

    painter.save();
    QPen pen(Qt::black);
    // Frames are 0.2 mm wide whatever the device's resolution.
    pen.setWidthF(0.2 * perMm);
    painter.setPen(pen);
    for (const PlacedCell& cell : page.cells) {
        const QRectF r = cell.rect;
        if (cell.frame & FrameLeft)
            painter.drawLine(at(r.left(), r.top()), at(r.left(), r.bottom()));
        if (cell.frame & FrameTop)
            painter.drawLine(at(r.left(), r.top()), at(r.right(), r.top()));
        if (cell.frame & FrameRight)
            painter.drawLine(at(r.right(), r.top()), at(r.right(), r.bottom()));
        if (cell.frame & FrameBottom)
            painter.drawLine(at(r.left(), r.bottom()), at(r.right(), r.bottom()));
        if (cell.lines.isEmpty())
            continue;
        painter.setFont(makeFont(cell.font));
        const double block = double(cell.lines.size()) * cell.lineHeight;
        // Top alignment starts below gapY and bottom alignment ends gapY above the bottom;
        // centring ignores the gap: a 20 mm cell with two 4 mm lines starts its text 6 mm down.
        double y = r.top() + gapY;
        if (cell.align & Qt::AlignVCenter)
            y = r.top() + (r.height() - block) / 2;
        else if (cell.align & Qt::AlignBottom)
            y = r.bottom() - gapY - block;
        const Qt::Alignment horizontal = cell.align & Qt::AlignHorizontal_Mask;
        for (const QString& line : cell.lines) {
            // Each line gets its own box one line high and is centred in it; TextDontClip lets
            // glyphs pass the box, and lines are not re-wrapped here.
            const QRectF box(at(r.left() + gapX, y), at(r.right() - gapX, y + cell.lineHeight));
            painter.drawText(box, int(horizontal | Qt::AlignVCenter | Qt::TextDontClip), line);
            y += cell.lineHeight;
        }
    }
    painter.restore();
}

void printDocument(const Document& document, QPrinter& printer) {
    // A full page puts the origin at the paper's corner rather than at the printable area.
    printer.setFullPage(true);
    printer.setPageLayout(a4Layout());
    QPainter painter(&printer);
    paintDocument(document, painter, printer);
}

bool writePdf(const Document& document, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        // The PDF uses the same 1200 dpi the texts are measured at.
        writer.setResolution(1200);
        writer.setPageLayout(a4Layout());
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Kegui"));
        QPainter painter;
        // Returning before commit leaves the path untouched, as QSaveFile discards its temporary
        // file.
        if (!painter.begin(&writer))
            return false;
        paintDocument(document, painter, writer);
        if (!painter.end())
            return false;
    }
    // The writer's scope has closed by now, so the PDF is complete before commit replaces the
    // file.
    return file.commit();
}

} // namespace kegui::report
