#pragma once

#include "backend.h"

#include <QString>
#include <memory>

namespace kegui {

// kegui-server over TLS. open() returns at once; the server's verdict on the
// login arrives through loginAttempt(). Statements block until the server
// answers; a connection that breaks raises DbError(lostConnection).
class RemoteBackend final : public Backend {
    Q_OBJECT
public:
    static inline const QString lostConnection = QStringLiteral("與伺服器的連線已中斷");

    // `caFile`: certificates to trust besides the system's (PEM); empty for
    // none. The server's certificate is always verified, with its host name.
    explicit RemoteBackend(QString caFile, QObject* parent = nullptr);
    ~RemoteBackend() override;

    void open(const ConnectionSettings& settings) override;
    void close() override;
    bool isConnected() const override;
    ResultSet query(const QString& tsql) override;
    void command(const QString& tsql) override;
    BatchResult queryMany(const QStringList& texts) override;

    // Whether the server gave this login a session that may only read.
    bool readOnly() const;

private:
    BatchResult exchange(const QString& type, const QStringList& texts);

    struct Link;
    std::unique_ptr<Link> d;
};

} // namespace kegui
