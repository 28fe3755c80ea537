#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A table on its way out to the clipboard, a CSV file or an Excel workbook:
// the grids' copy and export, and kegui-sql's --csv and --xlsx.
namespace kegui {

struct ExportTable {
    struct Column {
        QString caption;
        // The width on screen in pixels; 0 fits the column to its texts.
        int pixels = 0;
    };
    QString name;
    QList<Column> columns;
    // Values: QString stays text, qlonglong and double are numbers, null is
    // an empty cell.
    QList<QVariantList> rows;
};

// A grid's text as a value: a number where the text is exactly how that
// number is written (so "007", "1.50" and "1e3" stay text), else the text.
QVariant numberOrText(const QString& text);
// A value as a cell shows it: numbers in their shortest form, null empty.
QString valueText(const QVariant& value);

// Lines of cells as spreadsheets paste them: cells split by tabs, lines by
// line feeds; a cell holding a tab, a line break or a quote is quoted, with
// its quotes doubled.
QString tabSeparated(const QList<QStringList>& lines);

// The captions and rows as CSV (RFC 4180: CRLF line ends, a field with a
// comma, quote or line break quoted, quotes doubled), in UTF-8 after a byte
// order mark so that Excel reads Chinese right. Several tables follow one
// another with an empty line between them.
QByteArray csvBytes(const QList<ExportTable>& tables);

// Write the tables to `path`, replacing it only once the whole file is
// written. Each returns why it could not, or an empty text.
QString writeCsv(const QList<ExportTable>& tables, const QString& path);
// One worksheet per table: the caption row bold and frozen, the columns as
// wide as on screen, numbers as numbers and texts as texts.
QString writeXlsx(const QList<ExportTable>& tables, const QString& path);

} // namespace kegui
