/*
 * Reads typed values from the current row of a Dataset's result. Each typed reader goes through
 * field(), which looks the column up by name and raises DbError for a column the result lacks. It
 * then turns NULL into an empty or zero value and parses text forms when the backend delivered
 * strings. TDM calls reset() before each run, which replaces the text, clears the rows and rewinds
 * the cursor to row 0.
 */
#include "dataset.h"

#include "dberror.h"

namespace kegui {

Dataset::Dataset(QString name, QString presetText)
    : m_name(std::move(name))
    , m_text(std::move(presetText)) {}

void Dataset::reset(const QString& text) {
    m_text = text;
    // Clearing the result here means a statement that throws leaves the dataset empty under its
    // new text rather than holding the previous statement's rows.
    m_result = {};
    m_row = 0;
}

QVariant Dataset::field(const QString& column) const {
    const int index = m_result.columnIndex(column);
    // The column check comes before the eof check, so an unknown column raises even on an empty
    // result, while a known column past the last row reads as a null QVariant.
    if (index < 0)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(m_name, column));
    if (eof())
        return {};
    return m_result.rows[m_row].value(index);
}

bool Dataset::fieldIsNull(const QString& column) const {
    return field(column).isNull();
}

QString Dataset::fieldText(const QString& column) const {
    const QVariant value = field(column);
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

qlonglong Dataset::fieldInt(const QString& column) const {
    const QVariant value = field(column);
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double)
        return qlonglong(value.toDouble());
    bool ok = false;
    // Any other type is read as trimmed text: " 42 " gives 42, while "4x" raises DbError.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    return number;
}

double Dataset::fieldDouble(const QString& column) const {
    const QVariant value = field(column);
    if (value.isNull())
        return 0;
    bool ok = false;
    // Every non-null value goes through its text form, so a numeric variant and the string "3.5"
    // parse alike.
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw DbError(
            QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    return number;
}

QDateTime Dataset::fieldDateTime(const QString& column) const {
    const QVariant value = field(column);
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    // SQL Server sends "yyyy-MM-dd HH:mm:ss.zzz"; date-only columns as "yyyy-MM-dd".
    const QString text = value.toString().trimmed();
    // The ISO form with milliseconds is tried first, then each fixed form in turn while no earlier
    // one gave a valid stamp; a date-only text falls through to QDate and reads as the start of
    // that day.
    QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
    for (const QString& form :
         {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
          QStringLiteral("yyyy-MM-dd HH:mm")})
        if (!stamp.isValid())
            stamp = QDateTime::fromString(text, form);
    if (!stamp.isValid())
        if (const QDate day = QDate::fromString(text, Qt::ISODate); day.isValid())
            stamp = day.startOfDay();
    if (!stamp.isValid())
        throw DbError(QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
    return stamp;
}

} // namespace kegui
