#pragma once

#include "../resultset.h"
#include "translator.h"

#include <QString>

#include <memory>

struct sqlite3;

namespace kegui::tsql {

// Column types of every table of the databases attached to `db`.
ColumnTypes readColumnTypes(sqlite3* db);

// Runs T-SQL text, as the client composes it for SQL Server, on a SQLite
// connection that has tavo_dbase, academic and redere_ro attached.
class Bridge {
public:
    explicit Bridge(sqlite3* db); // registers registerSqlServerSemantics(db); does not own db
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Runs one T-SQL batch as SQL Server would; returns the last result set the
    // batch produced (columns + rows; QVariant null / qlonglong / double /
    // QString), an empty ResultSet when none. DbError on any failure, naming
    // the unsupported construct when that is the cause.
    ResultSet run(const QString& tsql);

    // Whether batches are translated with ConstantPushdown (the default);
    // translations made the other way are dropped.
    void setPushConstants(PushConstants push);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kegui::tsql
