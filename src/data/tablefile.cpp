/*
 * Turns lists of ExportTable into tab-separated clipboard text, CSV bytes and files, and xlsx
 * workbooks. valueText gives each cell its text in both CSV and xlsx output, so the two formats
 * show the same text. writeCsv relies on QSaveFile, and writeXlsx on a temporary file beside the
 * target, so an existing file at `path` is replaced only once the new one is complete. XlsxWriter
 * holds one workbook's bold and whole-number formats and writes each table as a sheet, with column
 * widths taken from the table or fitted to its texts.
 */
#include "tablefile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <xlsxwriter.h>

namespace kegui {
namespace {

// Doubles hold whole numbers exactly up to 15 digits; a longer one stays text.
constexpr double largestWhole = 1e15;
// Excel shows a whole number of more than 11 digits in General format as
// 1.2E+11; such numbers get the format "0".
constexpr double longWhole = 1e11;
// Excel's column widths: characters of the default font, 7 pixels each plus
// 5 of padding; a column fitted to its texts stays within 60 characters.
constexpr int pixelsPerCharacter = 7;
constexpr int columnPadding = 5;
constexpr int widestFitted = 60;

// Only integer and double variants count as numbers; a QString holding digits stays text.
// Magnitudes of 1e15 or more go out as text so that no digit is lost, and NaN and infinities go
// out as text too.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return std::fabs(value.toDouble()) < largestWhole;
    case QMetaType::Double:
        return std::isfinite(value.toDouble()) && std::fabs(value.toDouble()) < largestWhole;
    default:
        return false;
    }
}

// The width of a text in characters of Excel's default font: Chinese and
// other wide characters count twice.
int textWidth(const QString& text) {
    // Counts each line separately and returns the widest. A code point at or above U+1100 counts
    // 2, so "課程A" is 5 wide.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        int width = 0;
        for (const QChar ch : line)
            width += ch.unicode() >= 0x1100 ? 2 : 1;
        widest = std::max(widest, width);
    }
    return widest;
}

// Starts from the caption and keeps the widest cell text, with a short row giving an empty value.
// One character is added and the count capped at 60 before converting, so 10 characters give
// (10+1)×7+5 = 82 pixels, and any text of 59 or more characters gives 425.
int fittedPixels(const ExportTable& table, int column) {
    int width = textWidth(table.columns[column].caption);
    for (const QVariantList& row : table.rows)
        width = std::max(width, textWidth(valueText(row.value(column))));
    return std::min(width + 1, widestFitted) * pixelsPerCharacter + columnPadding;
}

// Quotes only a field holding a comma, quote, CR or LF, and doubles any quote inside, so a"b
// becomes "a""b".
QByteArray csvField(const QString& text) {
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(special))
        return text.toUtf8();
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

// Every line, the last included, ends in CRLF; an empty list of cells gives just CRLF.
QByteArray csvLine(const QStringList& cells) {
    QByteArray line;
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(cells[i]);
    }
    return line + "\r\n";
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\, not
// used by an earlier sheet; empty lets libxlsxwriter number the sheet.
QString sheetName(const QString& wanted, QStringList& taken) {
    static const QRegularExpression refused(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString name = wanted;
    name.remove(refused);
    name = name.left(31).trimmed();
    // A name left empty after cleaning is not recorded in `taken`, so any number of unnamed sheets
    // can follow.
    if (name.isEmpty())
        return {};
    // Names compare case-insensitively: a second "Data" becomes "Data (2)", then "Data (3)", and
    // the name is cut so that name plus suffix stays within 31 characters.
    QString unique = name;
    for (int n = 2; taken.contains(unique, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(31 - int(suffix.size())) + suffix;
    }
    taken << unique;
    return unique;
}

// Closes, and so writes, a workbook that is still owned when the Workbook goes out of scope, as on
// an early error return.
struct WorkbookClose {
    void operator()(lxw_workbook* book) const { workbook_close(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookClose>;

class XlsxWriter {
public:
    // Both formats belong to `book`; they are made once and shared by every sheet the writer adds.
    explicit XlsxWriter(lxw_workbook* book)
        : m_book(book)
        , m_bold(workbook_add_format(book))
        , m_whole(workbook_add_format(book)) {
        format_set_bold(m_bold);
        format_set_num_format(m_whole, "0");
    }

    // Row 0 carries the bold captions and is frozen, and table row i goes to sheet row i+1. A
    // column uses its own pixels when above 0, else the fitted width. The first libxlsxwriter
    // error stops the sheet and is returned.
    lxw_error sheet(const ExportTable& table, const QString& name) {
        const QByteArray utf8Name = name.toUtf8();
        lxw_worksheet* sheet =
            workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : utf8Name.constData());
        if (!sheet)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        for (int column = 0; column < table.columns.size(); ++column) {
            const ExportTable::Column& head = table.columns[column];
            const int pixels = head.pixels > 0 ? head.pixels : fittedPixels(table, column);
            if (lxw_error error =
                    worksheet_set_column_pixels(sheet, column, column, pixels, nullptr))
                return error;
            if (lxw_error error = text(sheet, 0, column, head.caption, m_bold))
                return error;
        }
        worksheet_freeze_panes(sheet, 1, 0);
        for (int row = 0; row < table.rows.size(); ++row) {
            const QVariantList& values = table.rows[row];
            for (int column = 0; column < values.size(); ++column)
                if (lxw_error error = cell(sheet, row + 1, column, values[column]))
                    return error;
        }
        return LXW_NO_ERROR;
    }

private:
    // A null value leaves the cell blank. Whole numbers of 1e11 or more get the "0" format, so
    // 123456789012 shows all 12 digits, while 1234.5 and 5 keep General.
    lxw_error cell(lxw_worksheet* sheet, int row, int column, const QVariant& value) {
        if (value.isNull())
            return LXW_NO_ERROR;
        if (!isNumber(value))
            return text(sheet, row, column, valueText(value), nullptr);
        const double number = value.toDouble();
        const bool whole = std::fabs(number) >= longWhole && std::trunc(number) == number;
        return worksheet_write_number(sheet, row, column, number, whole ? m_whole : nullptr);
    }

    // An empty text writes nothing and leaves the cell blank, for captions as well as values.
    static lxw_error text(lxw_worksheet* sheet, int row, int column, const QString& text,
                          lxw_format* format) {
        if (text.isEmpty())
            return LXW_NO_ERROR;
        return worksheet_write_string(sheet, row, column, text.toUtf8().constData(), format);
    }

    lxw_workbook* m_book;
    lxw_format* m_bold;
    lxw_format* m_whole;
};

// Puts the finished file in the place of `path` in one step.
QString replaceWith(QTemporaryFile& finished, const QString& path) {
    // On failure the system's message is returned and the temporary file keeps auto-removal, so it
    // is deleted and the target stays as it was.
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(finished.fileName().toStdWString()),
                            std::filesystem::path(path.toStdWString()), failure);
    if (failure)
        return QString::fromLocal8Bit(failure.message().c_str());
    // After the rename the temporary name no longer exists; auto-removal is turned off so the
    // destructor does not act on it.
    finished.setAutoRemove(false);
    return {};
}

} // namespace

// The pattern admits only plain decimals with no leading zero or exponent, so "007" and "1e3" stay
// text. A match must also print back identically at 15 significant digits: "1.50" prints as "1.5"
// and stays text, while "12.5" becomes the double 12.5.
QVariant numberOrText(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return text;
    const double number = text.toDouble();
    if (std::fabs(number) >= largestWhole || QString::number(number, 'g', 15) != text)
        return text;
    return number;
}

// Doubles print with 15 significant digits, so 0.1+0.2 shows 0.3; other types use QVariant's own
// text, so a qlonglong keeps every digit.
QString valueText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Lines are joined by LF with none after the last. A cell reading say "hi" is quoted because it
// holds quotes and goes out as "say ""hi""".
QString tabSeparated(const QList<QStringList>& lines) {
    static const QRegularExpression special(QStringLiteral("[\t\r\n\"]"));
    QStringList out;
    for (const QStringList& cells : lines) {
        QStringList fields;
        for (const QString& cell : cells) {
            if (!cell.contains(special)) {
                fields << cell;
                continue;
            }
            QString quoted = cell;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            fields << QLatin1Char('"') + quoted + QLatin1Char('"');
        }
        out << fields.join(QLatin1Char('\t'));
    }
    return out.join(QLatin1Char('\n'));
}

QByteArray csvBytes(const QList<ExportTable>& tables) {
    // The UTF-8 byte order mark comes once, before all tables. Each later table is preceded by an
    // extra CRLF, which gives the empty line between tables.
    QByteArray bytes("\xEF\xBB\xBF");
    for (int i = 0; i < tables.size(); ++i) {
        const ExportTable& table = tables[i];
        if (i > 0)
            bytes += "\r\n";
        QStringList captions;
        for (const ExportTable::Column& column : table.columns)
            captions << column.caption;
        bytes += csvLine(captions);
        for (const QVariantList& row : table.rows) {
            QStringList cells;
            for (const QVariant& value : row)
                cells << valueText(value);
            bytes += csvLine(cells);
        }
    }
    return bytes;
}

// QSaveFile writes to a temporary file and renames it on commit. A failed write makes the commit
// fail, so only the commit's result is checked.
QString writeCsv(const QList<ExportTable>& tables, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(csvBytes(tables));
    if (!file.commit())
        return file.errorString();
    return {};
}

QString writeXlsx(const QList<ExportTable>& tables, const QString& path) {
    // libxlsxwriter writes the file only when the workbook is closed, and
    // leaves a part of it behind when that fails: it writes beside the
    // target, which the finished file then replaces.
    QTemporaryFile part(QFileInfo(path).absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!part.open())
        return part.errorString();
    // The file was opened only to reserve a unique name beside `path`; it is closed so that
    // libxlsxwriter can write to that name.
    part.close();
    const QByteArray partName = QFile::encodeName(part.fileName());
    Workbook book(workbook_new(partName.constData()));
    // workbook_new gives null when it cannot start; the allocation error's text is reported.
    if (!book)
        return QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
    XlsxWriter writer(book.get());
    QStringList names;
    for (const ExportTable& table : tables) {
        // A sheet error returns at once: the Workbook deleter closes the book, the temporary file
        // is removed, and `path` is left untouched.
        if (lxw_error error = writer.sheet(table, sheetName(table.name, names)))
            return QString::fromUtf8(lxw_strerror(error));
    }
    // release() hands the book over so the deleter cannot close it a second time. This close is
    // what writes the file, and its error is reported.
    if (lxw_error error = workbook_close(book.release()))
        return QString::fromUtf8(lxw_strerror(error));
    return replaceWith(part, path);
}

} // namespace kegui
