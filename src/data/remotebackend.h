#pragma once

#include "backend.h"

#include <QString>
#include <QStringList>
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

    // What a server says before any login, as a test of the connection
    // settings: it greets the client (the TLS handshake, the protocol, the
    // application and its version, its own database all passed), refuses it
    // with its reason, or is never reached.
    struct Greeting {
        enum class Outcome {
            Welcomed,
            Refused,       // reasons: the server's
            Untrusted,     // reasons: why its certificate is not trusted
            Unreachable,   // reasons: the socket's error
            Silent,        // no answer within the wait
            Foreign,       // a TLS peer that does not speak the protocol
            NoCertificate, // the CA file holds no certificate
        };
        Outcome outcome;
        QStringList reasons;
    };
    // Blocks for at most `waitMs`; the password in `settings` is not used.
    static Greeting greet(const ConnectionSettings& settings, const QString& caFile,
                          int waitMs = 5000);

private:
    BatchResult exchange(const QString& type, const QStringList& texts);

    struct Link;
    std::unique_ptr<Link> d;
};

} // namespace kegui
