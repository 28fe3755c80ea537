#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Reads exported tables back as a spreadsheet program would: CSV by RFC
// 4180, an Excel workbook by unzipping it and reading its sheet XML.
namespace kegui::test {

// The records of CSV bytes (after a byte order mark, which must be there).
// An unterminated quote fails the running test.
QList<QStringList> parseCsv(const QByteArray& bytes);

struct XlsxCell {
    QString text;
    bool number = false;
    bool bold = false;
    bool present = false;
};

struct XlsxSheet {
    // Rows from row 1, cells from column A; absent cells are default.
    QList<QList<XlsxCell>> rows;
    // The column widths in Excel's units, by column from A.
    QList<double> widths;
    // The first row frozen above the others.
    bool headerFrozen = false;
    // A cell's text, or "" when absent.
    QString text(int row, int column) const;
};

// A member of the zip file, through unzip(1); empty when absent.
QByteArray unzipped(const QString& zipFile, const QString& member);
// Worksheet `index` (from 1) of the workbook.
XlsxSheet readXlsx(const QString& path, int index = 1);

} // namespace kegui::test
