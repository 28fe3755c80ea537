#pragma once

#include "backend.h"

#include <QString>
#include <memory>

namespace kegui {

// Microsoft SQL Server (or any ODBC data source) through the platform's
// driver manager. The T-SQL text passes through unchanged; the account and
// password of the login are added to the site's connection string.
class OdbcBackend final : public Backend {
    Q_OBJECT
public:
    explicit OdbcBackend(QString connectionString, QObject* parent = nullptr);
    ~OdbcBackend() override;

    // Connects at once (the driver's login timeout is the login wait); the
    // verdict is delivered through loginAttempt() from the event loop.
    void open(const ConnectionSettings& settings) override;
    void close() override;
    bool isConnected() const override;
    // The last result set the batch returns, as SQL Server sends it.
    ResultSet query(const QString& tsql) override;
    void command(const QString& tsql) override;

    // How far the site's connection string reaches without an account: the
    // driver connected, the server answered and wants the login's account, or
    // nothing answered. `message` receives the driver's words.
    enum class Reach { Connected, AccountNeeded, Unreachable };
    static Reach probe(const QString& connectionString, QString& message);

    // The site's connection string with UID and PWD of the login added, each
    // value braced so that it cannot add attributes of its own; unchanged
    // without a user.
    static QString connectionText(QString site, const QString& user, const QString& password);

private:
    struct Connection;
    QString m_connectionString;
    std::unique_ptr<Connection> m_connection;
};

} // namespace kegui
