/*
 * Wraps the SQLite C API for the embedded database: opening connections with shared settings,
 * running SQL text, prepared statements with typed binding and column reads, and an immediate
 * transaction guard. Failures are raised as DbError carrying SQLite's message. SqliteHandle closes
 * its connection through SqliteCloser. Statement and Transaction keep only the raw pointer, so
 * they must not outlive the handle.
 */
#include "embeddedsqlite.h"

#include "dberror.h"

#include <sqlite3.h>

namespace kegui::embedded {
namespace {

[[noreturn]] void fail(sqlite3* db, const QString& what) {
    throw DbError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

void SqliteCloser::operator()(sqlite3* db) const {
    // close_v2 defers the close until any unfinalized statements are finalized.
    sqlite3_close_v2(db);
}

SqliteHandle openSqliteFile(const QString& path, bool create) {
    sqlite3* raw = nullptr;
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // Wrapped before the check because sqlite3_open_v2 can return a handle even when opening
    // fails, and that handle still needs closing. It is null only when memory ran out, hence the
    // sqlite3_errstr fallback.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        const QString message =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw DbError(QStringLiteral("cannot open %1: %2").arg(path, message));
    }
    // Extended codes give finer error results; the busy timeout waits up to 5 seconds for another
    // connection's lock before failing.
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

DbError unavailable(const QString& path, const QString& reason) {
    return DbError(QStringLiteral("資料庫無法開啟：%1（%2）").arg(path, reason));
}

SqliteHandle openExistingDatabase(const QString& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteHandle db(raw);
    const auto reason = [&] {
        return raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
    };
    if (rc != SQLITE_OK)
        throw unavailable(path, reason());
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    // Opening reads nothing yet: a damaged file shows when its schema is read.
    if (sqlite3_exec(raw, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw unavailable(path, reason());
    return db;
}

int userVersion(sqlite3* db) {
    Statement version(db, "PRAGMA user_version");
    // An empty result reads as version 0.
    return version.step() ? int(version.integer(0)) : 0;
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message from sqlite3_exec is memory SQLite allocated; it is copied first and then
        // freed.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw DbError(message);
    }
}

Statement::Statement(sqlite3* db, const char* sql)
    : m_db(db) {
    // PERSISTENT tells SQLite the statement will be kept and run many times.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
        fail(db, QStringLiteral("cannot prepare \"%1\"").arg(QString::fromUtf8(sql)));
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, std::nullptr_t) {
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

Statement& Statement::bind(int index, long long value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is freed when bind returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, const char* utf8) {
    if (!utf8)
        return bind(index, nullptr);
    sqlite3_bind_text(m_stmt, index, utf8, -1, SQLITE_TRANSIENT);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString sql = QString::fromUtf8(sqlite3_sql(m_stmt));
    // Reset after an error so the statement can run again; fail never returns, so no return value
    // is needed.
    sqlite3_reset(m_stmt);
    fail(m_db, sql);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    // Clearing sets every parameter back to NULL, so values from a previous run do not carry into
    // the next.
    sqlite3_clear_bindings(m_stmt);
}

long long Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::text(int column) const {
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives a null QString; passing the byte count keeps text with embedded NUL
    // characters whole.
    return utf8 ? QString::fromUtf8(utf8, sqlite3_column_bytes(m_stmt, column)) : QString();
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::Transaction(sqlite3* db)
    : m_db(db) {
    // IMMEDIATE takes the write lock at once, so a lock conflict shows up here, after the busy
    // timeout.
    exec(db, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // While m_open is set the destructor rolls back, ignoring ROLLBACK's result.
    if (m_open)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    exec(m_db, "COMMIT");
    // Cleared only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
    m_open = false;
}

} // namespace kegui::embedded
