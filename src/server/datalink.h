#pragma once

#include "data/resultset.h"
#include "serversettings.h"
#include "turnlock.h"

#include <QString>
#include <memory>

namespace kegui::server {

// What every session shares: for the embedded database, the lock that lets
// batches read side by side but write one at a time, with no reader in
// between. SQLite cannot queue writers across connections without risking
// "database is locked" mid-batch, and its own waits (sleeps of up to 100 ms
// while a reader holds the file) would hold every other session up.
struct SharedData {
    TurnLock access;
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

// A batch waits this long for another session's write (a write also for the
// reads under way) before it fails.
inline constexpr int writeWaitMs = 5000;
inline const QString busyMessage =
    QStringLiteral("資料正由其他使用者修改中，請稍候再試一次 (the data is locked by another "
                   "session's change)");

// The embedded folder, or with settings.odbc the SQL Server. DbError.
std::unique_ptr<DataLink> openDataLink(const ServerSettings& settings, SharedData& shared);

} // namespace kegui::server
