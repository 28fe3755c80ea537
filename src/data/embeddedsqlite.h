#pragma once

#include "dberror.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// Thin RAII helpers over the sqlite3 C API for the embedded database's own
// work (creating, filling, logins). The client's statements do not use them:
// they go through the T-SQL bridge.
namespace kegui::embedded {

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens (or, with `create`, makes) one SQLite file. DbError on failure.
SqliteHandle openSqliteFile(const QString& path, bool create);
// Opens a database file that must exist, never creating it, and reads its
// header. A file missing, damaged or no database raises DbError
// "資料庫無法開啟：" with the file and SQLite's reason.
SqliteHandle openExistingDatabase(const QString& path);
// PRAGMA user_version of the connection's main database.
int userVersion(sqlite3* db);
// The error for a database file that cannot be used.
DbError unavailable(const QString& path, const QString& reason);
// Runs statements without results; DbError with SQLite's message on failure.
void exec(sqlite3* db, const char* sql);

// One prepared statement, bound by position and run to completion or read
// row by row.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    Statement& bind(int index, long long value);
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* utf8);

    // Binds every argument in order, runs the statement to its end and resets
    // it for the next call.
    template <typename... Values> void run(const Values&... values) {
        int index = 0;
        (bind(++index, values), ...);
        step();
        reset();
    }

    // Advances to the next row; false at the end. DbError on failure.
    bool step();
    void reset();

    long long integer(int column) const;
    QString text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    sqlite3* m_db;
    bool m_open = true;
};

} // namespace kegui::embedded
