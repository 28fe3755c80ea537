/*
 * Turns CBOR maps into length-prefixed frames and back, and converts result sets to and from CBOR.
 * frame writes a 4-byte length that counts the flag byte plus the payload, and compresses the
 * payload only when it exceeds compressAbove. FrameReader collects stream bytes through append;
 * each call to next removes at most one whole frame, so callers keep calling next until it stops
 * returning Message. Any framing, size, decompression or CBOR error clears the buffer and latches
 * the reader as broken.
 */
#include "wire.h"

#include <QCborArray>
#include <QCborValue>
#include <QtEndian>

namespace kegui::wire {
namespace {

constexpr qsizetype headerSize = 4;
constexpr char plain = 0;
constexpr char packed = 1;

// Bools and all integer types go out as CBOR integers, so a bool comes back from decodeValue as 1
// or 0. Any other type, such as a date, travels as its toString text.
QCborValue encodeValue(const QVariant& value) {
    if (value.isNull())
        return QCborValue(QCborValue::Null);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return QCborValue(value.toLongLong());
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    default:
        return QCborValue(value.toString());
    }
}

// CBOR types outside integer, double and string, including null, decode to an invalid QVariant.
QVariant decodeValue(const QCborValue& value) {
    if (value.isInteger())
        return qlonglong(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return value.toString();
    return {};
}

} // namespace

QByteArray frame(const QCborMap& message) {
    QByteArray payload = message.toCborValue().toCbor();
    char flag = plain;
    if (payload.size() > compressAbove) {
        payload = qCompress(payload);
        flag = packed;
    }
    QByteArray bytes(headerSize, Qt::Uninitialized);
    // The length includes the flag byte. For example, a 10-byte payload writes length 11, and the
    // whole frame is 15 bytes.
    qToBigEndian<quint32>(quint32(payload.size() + 1), bytes.data());
    bytes.append(flag);
    bytes.append(payload);
    return bytes;
}

FrameReader::Status FrameReader::next(QCborMap& message, QString& why) {
    if (m_broken)
        return Status::Broken;
    auto broken = [&](const QString& reason) {
        why = reason;
        m_broken = true;
        m_buffer.clear();
        return Status::Broken;
    };
    if (m_buffer.size() < headerSize)
        return Status::Incomplete;
    const qsizetype length = qFromBigEndian<quint32>(m_buffer.constData());
    // A length of 0 would leave no room for the flag byte. The upper bound adds 1 for the flag, so
    // the payload itself may be exactly m_limit bytes.
    if (length < 1 || length > m_limit + 1)
        return broken(QStringLiteral("frame of %1 bytes is over the limit").arg(length));
    if (m_buffer.size() < headerSize + length)
        return Status::Incomplete;
    const char flag = m_buffer.at(headerSize);
    QByteArray payload = m_buffer.mid(headerSize + 1, length - 1);
    // The frame is removed before it is checked, so a successful next leaves the buffer starting
    // at the following frame.
    m_buffer.remove(0, headerSize + length);
    if (flag == packed) {
        // qCompress puts the unpacked size first: check it before unpacking.
        if (payload.size() < 4)
            return broken(QStringLiteral("packed frame too short"));
        const qsizetype unpacked = qFromBigEndian<quint32>(payload.constData());
        // Checking the declared size before calling qUncompress keeps a small packed frame from
        // allocating beyond the limit.
        if (unpacked > m_limit)
            return broken(
                QStringLiteral("frame unpacks to %1 bytes, over the limit").arg(unpacked));
        payload = qUncompress(payload);
        if (payload.isEmpty())
            return broken(QStringLiteral("frame does not unpack"));
    } else if (flag != plain) {
        return broken(QStringLiteral("unknown frame flag"));
    }
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(payload, &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return broken(QStringLiteral("frame is not a CBOR map"));
    message = value.toMap();
    // A map passes only when it has a text value under "t"; a missing or non-text type breaks the
    // stream.
    if (!message.value(key::type).isString())
        return broken(QStringLiteral("message without a type"));
    return Status::Message;
}

QCborMap encodeResult(const ResultSet& result) {
    QCborArray rows;
    for (const QVariantList& row : result.rows) {
        QCborArray cells;
        for (const QVariant& value : row)
            cells.append(encodeValue(value));
        rows.append(cells);
    }
    return QCborMap{{key::columns, QCborArray::fromStringList(result.columns)}, {key::rows, rows}};
}

// Missing keys decode as empty arrays, which give an empty result. A row that is not an array
// becomes a row with no cells.
ResultSet decodeResult(const QCborMap& encoded) {
    ResultSet result;
    for (const QCborValue& column : encoded.value(key::columns).toArray())
        result.columns << column.toString();
    const QCborArray rows = encoded.value(key::rows).toArray();
    result.rows.reserve(rows.size());
    for (const QCborValue& row : rows) {
        QVariantList cells;
        const QCborArray values = row.toArray();
        cells.reserve(values.size());
        for (const QCborValue& value : values)
            cells << decodeValue(value);
        result.rows << cells;
    }
    return result;
}

} // namespace kegui::wire
