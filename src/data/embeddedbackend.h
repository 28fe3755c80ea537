#pragma once

#include "backend.h"
#include "embeddedsqlite.h"

#include <QString>
#include <memory>

namespace kegui {

namespace tsql {
class Bridge;
}

// The embedded database folder as the client's server: the login is checked
// against the Argon2id hashes of the folder's login accounts, and statements
// run on the attached SQLite files through the T-SQL bridge.
class EmbeddedBackend final : public Backend {
    Q_OBJECT
public:
    explicit EmbeddedBackend(QString databaseDir, QObject* parent = nullptr);
    ~EmbeddedBackend() override;

    const QString& databaseDir() const { return m_dir; }

    // Checks the account at once; the verdict is delivered through
    // loginAttempt() once control returns to the event loop, as a server's
    // answer would be. Only a verified account opens the data connection.
    void open(const ConnectionSettings& settings) override;
    // Opens the data connection without a login, for the command-line tools
    // (kegui-report) that whoever may read the folder runs, as kegui-sql does.
    void openLocal();
    void close() override;
    bool isConnected() const override { return m_bridge != nullptr; }
    ResultSet query(const QString& tsql) override;
    void command(const QString& tsql) override;

private:
    void answer(bool verified);

    QString m_dir;
    embedded::SqliteHandle m_db;
    std::unique_ptr<tsql::Bridge> m_bridge;
};

} // namespace kegui
