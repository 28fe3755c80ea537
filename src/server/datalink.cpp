/*
 * Opens a session's data connection: either an SQLite file in the database folder, reached through
 * a T-SQL bridge, or SQL Server through ODBC when a connection string is set.
 */
#include "datalink.h"

#include "data/backend.h"
#include "data/dberror.h"
#include "data/embeddeddb.h"
#include "data/odbcbackend.h"
#include "data/tsql/bridge.h"

#include <QScopeGuard>

namespace kegui::server {
namespace {

class EmbeddedLink final : public DataLink {
public:
    EmbeddedLink(const QString& dir, SharedData& shared)
        : m_db(embedded::openDataConnection(dir))
        , m_bridge(m_db.get())
        , m_shared(shared) {}

    ResultSet run(const QString& tsql, bool writes) override {
        TurnLock& access = m_shared.access;
        // Takes the shared lock in write or read mode and waits up to writeWaitMs (5000 ms); on
        // timeout the batch fails with busyMessage. The scope guard releases the lock on return
        // and also when the bridge throws.
        if (!access.lock(writes, writeWaitMs))
            throw DbError(busyMessage);
        const auto held = qScopeGuard([&access, writes] { access.unlock(writes); });
        return m_bridge.run(tsql);
    }

    void makeReadOnly() override { embedded::exec(m_db.get(), "PRAGMA query_only = ON"); }

private:
    embedded::SqliteHandle m_db;
    tsql::Bridge m_bridge;
    SharedData& m_shared;
};

class OdbcLink final : public DataLink {
public:
    explicit OdbcLink(const ServerSettings& settings)
        : m_backend(settings.odbc) {
        ConnectionSettings credential;
        credential.userName = settings.odbcUser;
        credential.password = settings.odbcPassword;
        m_backend.open(credential);
        // Blanks the local copy of the password once the connection has been attempted.
        credential.password.fill(QLatin1Char(' '));
        if (!m_backend.isConnected())
            throw DbError(QStringLiteral("cannot connect to the SQL Server (see the log)"));
        // A write waits a few seconds for another's lock, then fails.
        m_backend.command(QStringLiteral("SET LOCK_TIMEOUT %1").arg(writeWaitMs));
    }

    // writes is unused here: SQL Server does its own locking under the LOCK_TIMEOUT set above, and
    // makeReadOnly stays the base class's no-op.
    ResultSet run(const QString& tsql, bool) override { return m_backend.query(tsql); }

private:
    OdbcBackend m_backend;
};

} // namespace

std::unique_ptr<DataLink> openDataLink(const ServerSettings& settings, SharedData& shared) {
    // A non-empty ODBC string wins over the folder.
    if (!settings.odbc.isEmpty())
        return std::make_unique<OdbcLink>(settings);
    return std::make_unique<EmbeddedLink>(settings.databaseDir, shared);
}

} // namespace kegui::server
