#pragma once

#include "resultset.h"

#include <QByteArray>
#include <QCborMap>
#include <QString>

// The messages between kegui-server and its clients: each is a CBOR map sent
// as one frame, a 4-byte big-endian length followed by a flag byte and the
// CBOR bytes, zlib-compressed (qCompress) when the flag is 1.
namespace kegui::wire {

inline constexpr int protocolVersion = 1;
// Frames larger than this travel compressed.
inline constexpr qsizetype compressAbove = 4 * 1024;
// What a server accepts from a client in one frame, packed or unpacked.
inline constexpr qsizetype requestLimit = 4 * 1024 * 1024;
// What a client accepts from the server (whole result sets of reports).
inline constexpr qsizetype replyLimit = 512 * 1024 * 1024;

// Message types ("t") and the keys of their fields.
namespace type {
inline const QString hello = QStringLiteral("hello");
inline const QString login = QStringLiteral("login");
inline const QString query = QStringLiteral("query");
inline const QString command = QStringLiteral("command");
inline const QString result = QStringLiteral("result");
inline const QString message = QStringLiteral("message");
inline const QString bye = QStringLiteral("bye");
} // namespace type

namespace key {
inline const QString type = QStringLiteral("t");
inline const QString id = QStringLiteral("id");
inline const QString version = QStringLiteral("v");
inline const QString application = QStringLiteral("app");
inline const QString applicationVersion = QStringLiteral("appv");
inline const QString account = QStringLiteral("account");
inline const QString password = QStringLiteral("password");
inline const QString ok = QStringLiteral("ok");
inline const QString readOnly = QStringLiteral("ro");
inline const QString text = QStringLiteral("text");
inline const QString sql = QStringLiteral("sql");
inline const QString sets = QStringLiteral("sets");
inline const QString error = QStringLiteral("error");
inline const QString code = QStringLiteral("code");
inline const QString columns = QStringLiteral("columns");
inline const QString rows = QStringLiteral("rows");
} // namespace key

// One frame holding `message`.
QByteArray frame(const QCborMap& message);

// Cuts frames out of a byte stream. A frame over the limit (as sent or once
// unpacked), a bad flag, bytes that do not unpack or a payload that is not a
// CBOR map make the stream broken for good.
class FrameReader {
public:
    explicit FrameReader(qsizetype limit)
        : m_limit(limit) {}

    enum class Status { Incomplete, Message, Broken };

    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The next whole message into `message`; why the stream broke into `why`.
    Status next(QCborMap& message, QString& why);

private:
    QByteArray m_buffer;
    qsizetype m_limit;
    bool m_broken = false;
};

// Result sets as CBOR: columns, then rows of null, integer, double or text.
QCborMap encodeResult(const ResultSet& result);
ResultSet decodeResult(const QCborMap& encoded);

} // namespace kegui::wire
