#include "bridge.h"

#include "../dberror.h"
#include "functions.h"
#include "translator.h"

#include <sqlite3.h>

namespace kegui::tsql {

struct Bridge::Impl {
    sqlite3* db = nullptr;
};

Bridge::Bridge(sqlite3* db)
    : d(std::make_unique<Impl>()) {
    d->db = db;
    registerSqlServerSemantics(db);
}

Bridge::~Bridge() = default;

ResultSet Bridge::run(const QString& tsql) {
    Translator(tsql).translate();
    throw DbError(QStringLiteral("The SQLite bridge cannot run batches yet."));
}

} // namespace kegui::tsql
