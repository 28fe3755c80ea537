/*
 * Runs T-SQL through the ODBC wide-character API and turns the driver's answers into ResultSet
 * values. A Connection owns one environment handle, set to ODBC 3 when it is built and kept across
 * logins, and a connection handle that exists only from a successful open until close. open()
 * builds the login's connection text, connects with no prompt and reports the verdict later
 * through a queued loginAttempt(). Each query() allocates its own statement handle, walks every
 * result set of the batch and keeps the last one that has columns. Any failing call becomes a
 * DbError whose text is the driver's diagnostic records.
 */
#include "odbcbackend.h"

#include "dberror.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace kegui {
namespace {

Q_LOGGING_CATEGORY(lcOdbc, "kegui.odbc")

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

// One ODBC handle, freed with its kind.
class Handle {
public:
    // When allocation fails the constructor throws, so no destructor runs for the handle.
    Handle(SQLSMALLINT type, SQLHANDLE parent)
        : m_type(type) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &m_handle)))
            throw DbError(QStringLiteral("ODBC: cannot allocate a handle"));
    }
    ~Handle() { SQLFreeHandle(m_type, m_handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }

private:
    SQLSMALLINT m_type;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

// Reads diagnostic records from 1 upward until SQLGetDiagRecW stops succeeding, and formats each
// as "[SQLSTATE] text". `length` reports the full message even when it was cut, so it is clamped
// to the 1023 characters that fit before the terminator. With no records the text is "ODBC error".
QString diagnostics(const Handle& handle) {
    QStringList messages;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(handle.type(), handle.get(), record, state, &native, text,
                                          SQLSMALLINT(std::size(text)), &length)))
            break;
        const auto chars = std::min<qsizetype>(length, qsizetype(std::size(text)) - 1);
        messages << QStringLiteral("[%1] %2").arg(
            QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5),
            QString::fromUtf16(reinterpret_cast<const char16_t*>(text), chars));
    }
    return messages.isEmpty() ? QStringLiteral("ODBC error") : messages.join(QLatin1Char('\n'));
}

// SQL_SUCCESS_WITH_INFO passes as success; only failing return codes throw.
void check(SQLRETURN rc, const Handle& handle) {
    if (!SQL_SUCCEEDED(rc))
        throw DbError(diagnostics(handle));
}

// The pointer stays valid only while `text` lives unchanged. Its UTF-16 data ends in a null, which
// the SQL_NTS calls rely on.
const SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

// Closing braces are doubled inside the braces. For example, "a}b" becomes "{a}}b}".
QString braced(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// Reads a text column in pieces. The indicator gives the bytes still left, or SQL_NO_TOTAL. A
// piece that fills the buffer holds 2047 characters plus a terminator, so the loop asks again. For
// example, 5000 characters arrive as 2047, 2047 and 906. A null column yields an invalid QVariant.
QVariant readText(const Handle& statement, SQLUSMALLINT column) {
    QString text;
    SQLWCHAR buffer[2048];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement.get(), column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, statement);
        if (indicator == SQL_NULL_DATA)
            return {};
        const bool truncated = indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof buffer);
        const qsizetype chars = truncated ? qsizetype(std::size(buffer)) - 1
                                          : qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR)));
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
        if (!truncated)
            break;
    }
    return text;
}

// Whole-number types, and NUMERIC or DECIMAL with scale 0, come back as qlonglong. Other NUMERIC,
// DECIMAL and floating types come back as double. Every other type, such as dates and strings, is
// read as text.
QVariant readValue(const Handle& statement, SQLUSMALLINT column, SQLSMALLINT type,
                   SQLSMALLINT scale) {
    SQLLEN indicator = 0;
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        SQLBIGINT value = 0;
        check(SQLGetData(statement.get(), column, SQL_C_SBIGINT, &value, 0, &indicator), statement);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(value));
    }
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        if (scale == 0) {
            SQLBIGINT value = 0;
            check(SQLGetData(statement.get(), column, SQL_C_SBIGINT, &value, 0, &indicator),
                  statement);
            return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qlonglong(value));
        }
        [[fallthrough]];
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double value = 0;
        check(SQLGetData(statement.get(), column, SQL_C_DOUBLE, &value, 0, &indicator), statement);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(value);
    }
    default:
        return readText(statement, column);
    }
}

// Describes every column first, because the driver reports names, types and scales before any
// fetch, then fetches rows until SQL_NO_DATA. Column names are clamped to the 255 characters that
// fit.
ResultSet readResult(const Handle& statement, SQLSMALLINT columns) {
    ResultSet result;
    QList<SQLSMALLINT> types;
    QList<SQLSMALLINT> scales;
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT scale = 0;
        SQLSMALLINT nullable = 0;
        check(SQLDescribeColW(statement.get(), column, name, SQLSMALLINT(std::size(name)), &length,
                              &type, &size, &scale, &nullable),
              statement);
        const auto chars = std::min<qsizetype>(length, qsizetype(std::size(name)) - 1);
        result.columns << QString::fromUtf16(reinterpret_cast<const char16_t*>(name), chars);
        types << type;
        scales << scale;
    }
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement.get());
        if (rc == SQL_NO_DATA)
            break;
        check(rc, statement);
        QVariantList row;
        row.reserve(columns);
        for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(columns); ++column)
            row << readValue(statement, column, types[column - 1], scales[column - 1]);
        result.rows << row;
    }
    return result;
}

} // namespace

// `connected` guards SQLDisconnect, which must run only after a successful connect. disconnect()
// also frees the connection handle.
struct OdbcBackend::Connection {
    Handle environment{SQL_HANDLE_ENV, SQL_NULL_HANDLE};
    std::unique_ptr<Handle> connection;
    bool connected = false;

    Connection() {
        check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              environment);
    }
    ~Connection() { disconnect(); }

    void disconnect() {
        if (connected)
            SQLDisconnect(connection->get());
        connected = false;
        connection.reset();
    }
};

OdbcBackend::OdbcBackend(QString connectionString, QObject* parent)
    : Backend(parent)
    , m_connectionString(std::move(connectionString)) {}

OdbcBackend::~OdbcBackend() = default;

// Trailing semicolons are removed first so that no empty attribute appears. For example, site
// "DSN=x;;" with user "u" and password "p}q" gives "DSN=x;UID={u};PWD={p}}q};".
QString OdbcBackend::connectionText(QString site, const QString& user, const QString& password) {
    if (user.isEmpty())
        return site; // the site's string carries its own credential, or none
    while (site.endsWith(QLatin1Char(';')))
        site.chop(1);
    return site + QStringLiteral(";UID=") + braced(user) + QStringLiteral(";PWD=") +
           braced(password) + QLatin1Char(';');
}

// Always closes first and reuses the environment. A DbError from allocating handles is logged and
// counts as a failed login. The verdict is emitted through the event loop, so a slot connected
// right after open() still receives it.
void OdbcBackend::open(const ConnectionSettings& settings) {
    close();
    bool verified = false;
    try {
        if (!m_connection)
            m_connection = std::make_unique<Connection>();
        m_connection->connection =
            std::make_unique<Handle>(SQL_HANDLE_DBC, m_connection->environment.get());
        const Handle& dbc = *m_connection->connection;
        // The login waits at most two seconds for the server.
        SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(2), 0);
        QString text = connectionText(m_connectionString, settings.userName, settings.password);
        const SQLRETURN rc =
            SQLDriverConnectW(dbc.get(), nullptr, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS,
                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // Overwrites this copy of the connection text, which holds the password, once the driver
        // has it.
        text.fill(QLatin1Char(' '));
        if (SQL_SUCCEEDED(rc)) {
            m_connection->connected = true;
            verified = true;
        } else {
            // The driver's message names the server, never the password.
            qCWarning(lcOdbc).noquote() << "login failed:" << diagnostics(dbc);
            // A failed connect leaves no connection handle, so isConnected() stays false.
            m_connection->connection.reset();
        }
    } catch (const DbError& error) {
        qCWarning(lcOdbc).noquote() << error.message();
    }
    QMetaObject::invokeMethod(
        this, [this, verified] { emit loginAttempt(verified); }, Qt::QueuedConnection);
}

// Uses a throwaway Connection with a five-second login timeout; its destructor disconnects when
// the connect succeeded. Only SQLSTATE 28000 counts as a reached server.
OdbcBackend::Reach OdbcBackend::probe(const QString& connectionString, QString& message) {
    try {
        Connection connection;
        connection.connection =
            std::make_unique<Handle>(SQL_HANDLE_DBC, connection.environment.get());
        const Handle& dbc = *connection.connection;
        SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
        const SQLRETURN rc =
            SQLDriverConnectW(dbc.get(), nullptr, const_cast<SQLWCHAR*>(wide(connectionString)),
                              SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (SQL_SUCCEEDED(rc)) {
            connection.connected = true;
            message.clear();
            return Reach::Connected;
        }
        message = diagnostics(dbc);
        // 28000: invalid authorization, said by a server that was reached.
        return message.contains(QLatin1String("[28000]")) ? Reach::AccountNeeded
                                                          : Reach::Unreachable;
    } catch (const DbError& error) {
        message = error.message();
        return Reach::Unreachable;
    }
}

// Drops the connection but keeps the environment handle for the next open().
void OdbcBackend::close() {
    if (m_connection)
        m_connection->disconnect();
}

bool OdbcBackend::isConnected() const {
    return m_connection && m_connection->connected;
}

// The statement handle is freed when the call returns. Sets without columns, such as row counts,
// are skipped. An error in any later set throws, and the earlier sets are lost. With no set that
// has columns, an empty ResultSet is returned.
ResultSet OdbcBackend::query(const QString& tsql) {
    if (!isConnected())
        throw DbError(QStringLiteral("Not connected"));
    const Handle statement(SQL_HANDLE_STMT, m_connection->connection->get());
    SQLRETURN rc = SQLExecDirectW(statement.get(), const_cast<SQLWCHAR*>(wide(tsql)), SQL_NTS);
    ResultSet last;
    while (rc != SQL_NO_DATA) {
        check(rc, statement);
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(statement.get(), &columns), statement);
        if (columns > 0)
            last = readResult(statement, columns);
        rc = SQLMoreResults(statement.get());
    }
    return last;
}

void OdbcBackend::command(const QString& tsql) {
    // The same path as query(), with the result discarded; errors still throw.
    query(tsql);
}

} // namespace kegui
