#pragma once

#include "data/resultset.h"
#include "serversettings.h"

#include <QMutex>
#include <QString>
#include <memory>

namespace kegui::server {

// What every session shares: for the embedded database, the one lock that
// lets a single batch write at a time (SQLite cannot queue writers across
// connections without risking "database is locked" mid-batch).
struct SharedData {
    QMutex writer;
};

// One session's own connection to the data, with the server's credential.
class DataLink {
public:
    virtual ~DataLink() = default;
    // Runs one T-SQL batch; `writes` says whether it may change data. Returns
    // the last result set. DbError.
    virtual ResultSet run(const QString& tsql, bool writes) = 0;
    // From now on the connection refuses every change (where it can tell).
    virtual void makeReadOnly() {}
};

// A write waits this long for another session's write before it fails.
inline constexpr int writeWaitMs = 5000;
inline const QString busyMessage =
    QStringLiteral("資料正由其他使用者修改中，請稍候再試一次 (the data is locked by another "
                   "session's change)");

// The embedded folder, or with settings.odbc the SQL Server. DbError.
std::unique_ptr<DataLink> openDataLink(const ServerSettings& settings, SharedData& shared);

} // namespace kegui::server
