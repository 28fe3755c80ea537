#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The banded report model: design bands of cells in millimetres, and the
// laid-out document that painters and exporters walk.
namespace kegui::report {

enum Frame : unsigned {
    NoFrame = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = FrameLeft | FrameTop | FrameRight | FrameBottom,
};

struct FontStyle {
    QString family;
    double pointSize = 10;
    bool operator==(const FontStyle&) const = default;
};

// The template fonts by their designed names, mapped to installed families.
FontStyle ming(double pointSize = 10); // 細明體, 新細明體
FontStyle kai(double pointSize = 16);  // 標楷體
FontStyle sans(double pointSize = 10); // Arial
// A font of exactly that family: no glyph fallback to another font.
QFont makeFont(const FontStyle& style);

// Blank between a cell's frame and its text.
inline constexpr double gapX = 0.4;
inline constexpr double gapY = 0.3;

// One memo of a band. The rectangle is relative to the band.
struct Cell {
    QString name;
    QRectF rect;
    QString text;
    FontStyle font = ming();
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    unsigned frame = NoFrame;
    bool visible = true;
    // Grows downwards to show all of its text.
    bool stretch = false;
    // Takes the band's height when the band grows.
    bool fillBand = false;
};

struct Band {
    QString name;
    double height = 0;
    QList<Cell> cells;
    // May be cut at a page foot and continued on the next page.
    bool allowSplit = false;

    Cell& cell(const QString& name);
    const Cell* find(const QString& name) const;
};

// A cell as placed on a page: absolute millimetres from the paper's corner,
// the text already broken into lines.
struct PlacedCell {
    QString name;
    QRectF rect;
    QStringList lines;
    double lineHeight = 0;
    FontStyle font;
    Qt::Alignment align;
    unsigned frame = NoFrame;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

struct Page {
    QList<PlacedCell> cells;

    QString text() const;
};

struct Document {
    QString title;
    QSizeF paper{210, 297};
    QList<Page> pages;
};

// Width of `text` on one line in `font`, in mm.
double textWidth(const QString& text, const FontStyle& font);

// Breaks `text` (line breaks CR LF, LF or CR) into the lines that fit
// `width` mm in `font`; sets `lineHeight` in mm.
QStringList wrapText(const QString& text, const FontStyle& font, double width, double* lineHeight);

} // namespace kegui::report
