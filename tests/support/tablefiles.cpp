/*
 * Reads exported tables back so tests can check them. parseCsv is one pass of a small state
 * machine over the text after the byte order mark. readXlsx unzips three members with the unzip
 * tool. sharedStrings.xml gives the string table, and styles.xml gives which cell-format indices
 * use a bold font. The sheet XML gives the column widths, the frozen pane and the cells. A cell of
 * type "s" is looked up in the string table. A member that is missing reads as empty bytes, which
 * gives empty tables.
 */
#include "tablefiles.h"

#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

namespace kegui::test {
namespace {

// Column index of a cell reference such as "AB12" (A is 0).
int columnOf(QStringView reference) {
    // Letters are read as base-26 digits with A as 1. For "AB12", A gives 1, then B gives 1*26+2 =
    // 28, and subtracting 1 gives column 27. Only upper-case letters give the right value.
    int column = 0;
    for (const QChar ch : reference) {
        if (!ch.isLetter())
            break;
        column = column * 26 + (ch.unicode() - 'A' + 1);
    }
    return column - 1;
}

// Skips the letters and parses the digits, so "AB12" gives 12 - 1 = 11, counted from 0.
int rowOf(QStringView reference) {
    int start = 0;
    while (start < reference.size() && reference[start].isLetter())
        ++start;
    return reference.mid(start).toInt() - 1;
}

// Each <si> becomes one string, joined from all of its <t> runs, because rich text splits one
// string over several runs. A string's position in the list is the index that cells refer to.
QStringList sharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si"))
            current.clear();
        else if (reader.isStartElement() && reader.name() == QLatin1String("t"))
            current += reader.readElementText();
        else if (reader.isEndElement() && reader.name() == QLatin1String("si"))
            strings << current;
    }
    return strings;
}

// Which cell formats (by index) have a bold font.
QList<bool> boldFormats(const QByteArray& xml) {
    // boldFonts is indexed by fontId, and formats by the position of each xf in cellXfs, which is
    // the number a cell's s attribute holds.
    QList<bool> boldFonts;
    QList<bool> formats;
    QXmlStreamReader reader(xml);
    bool inFonts = false;
    bool inCellFormats = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto name = reader.name();
        if (reader.isStartElement()) {
            // The two flags keep font and xf elements that lie outside <fonts> and <cellXfs> out
            // of the tables. A <b> marks the font opened last. A fontId out of range reads as not
            // bold through value().
            if (name == QLatin1String("fonts"))
                inFonts = true;
            else if (name == QLatin1String("cellXfs"))
                inCellFormats = true;
            else if (inFonts && name == QLatin1String("font"))
                boldFonts << false;
            else if (inFonts && name == QLatin1String("b"))
                boldFonts.last() = true;
            else if (inCellFormats && name == QLatin1String("xf"))
                formats << boldFonts.value(reader.attributes().value("fontId").toInt());
        } else if (reader.isEndElement()) {
            // Closing either list turns its flag off again, so later elements of the same name are
            // ignored.
            if (name == QLatin1String("fonts"))
                inFonts = false;
            else if (name == QLatin1String("cellXfs"))
                inCellFormats = false;
        }
    }
    return formats;
}

} // namespace

QList<QStringList> parseCsv(const QByteArray& bytes) {
    // Without the UTF-8 byte order mark the running test fails and no records are returned.
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        QTest::qFail("CSV without a byte order mark", __FILE__, __LINE__);
        return {};
    }
    // mid(3) drops the three bytes of the mark before decoding.
    const QString text = QString::fromUtf8(bytes.mid(3));
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is an escaped quote: one is kept and the second is
            // skipped. A lone quote ends the quoting. Commas and line breaks are kept as text.
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            // A quote starts quoting even in the middle of a field; the quoted characters go on
            // into the same field.
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == '\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += ch;
        }
    }
    // qFail records the failure, but the records parsed so far are still returned.
    if (quoted)
        QTest::qFail("CSV ends inside a quoted field", __FILE__, __LINE__);
    // A last record without a closing CR LF is kept, and input that ends in CR LF adds no empty
    // record. So "a,b\r\n" gives one record {a, b}, and "a," gives {a, ""}.
    if (!record.isEmpty() || !field.isEmpty())
        records << (record << field);
    return records;
}

QString XlsxSheet::text(int row, int column) const {
    // value() gives a default for a row or column out of range, so an absent cell reads as "".
    return rows.value(row).value(column).text;
}

QByteArray unzipped(const QString& zipFile, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zipFile, member});
    // A missing member, a non-zero exit or a 30-second timeout all give empty bytes.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

XlsxSheet readXlsx(const QString& path, int index) {
    const QStringList strings =
        sharedStrings(unzipped(path, QStringLiteral("xl/sharedStrings.xml")));
    const QList<bool> bold = boldFormats(unzipped(path, QStringLiteral("xl/styles.xml")));
    // index counts from 1, matching the file names sheet1.xml, sheet2.xml and so on.
    const QByteArray xml = unzipped(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index));
    XlsxSheet sheet;
    QXmlStreamReader reader(xml);
    XlsxCell* cell = nullptr;
    QString type;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("col")) {
            // min and max are 1-based and inclusive. min=2, max=3, width=10 grows widths to 3
            // entries and sets widths[1] and widths[2]; columns that are skipped stay 0.
            const int last = attributes.value("max").toInt();
            while (sheet.widths.size() < last)
                sheet.widths << 0;
            for (int column = attributes.value("min").toInt(); column <= last; ++column)
                sheet.widths[column - 1] = attributes.value("width").toDouble();
        } else if (name == QLatin1String("pane")) {
            // True only for a frozen pane split after exactly one row and with no column split.
            sheet.headerFrozen = attributes.value("state") == QLatin1String("frozen") &&
                                 attributes.value("ySplit") == QLatin1String("1") &&
                                 attributes.value("xSplit").isEmpty();
        } else if (name == QLatin1String("c")) {
            const QStringView reference = attributes.value("r");
            const int row = rowOf(reference);
            const int column = columnOf(reference);
            // Rows and columns are padded with default cells, so the cells that were skipped keep
            // present false.
            while (sheet.rows.size() <= row)
                sheet.rows.append(QList<XlsxCell>());
            while (sheet.rows[row].size() <= column)
                sheet.rows[row].append(XlsxCell());
            // Each <c> resets cell and type, so the <v> or <t> that follows belongs to this cell.
            cell = &sheet.rows[row][column];
            cell->present = true;
            cell->bold = bold.value(attributes.value("s").toInt());
            type = attributes.value("t").toString();
        } else if (cell && name == QLatin1String("v")) {
            const QString value = reader.readElementText();
            // A cell with no t attribute, or with t="n", is a number. With "s" the value is an
            // index into the shared strings. Any other type keeps the literal value as text.
            cell->number = type.isEmpty() || type == QLatin1String("n");
            cell->text = type == QLatin1String("s") ? strings.value(value.toInt()) : value;
        } else if (cell && name == QLatin1String("t")) { // an inline string
            cell->text = reader.readElementText();
        }
    }
    return sheet;
}

} // namespace kegui::test
