#pragma once

#include "datalink.h"
#include "serversettings.h"
#include "throttle.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSslServer>
#include <memory>

namespace kegui::embedded {
class AuditLog;
}

namespace kegui::server {

// What the connections of one server share.
struct ServerContext {
    ServerSettings settings;
    SharedData shared;
    std::unique_ptr<embedded::AuditLog> audit;
    LoginThrottle throttle; // the main thread's only
    QElapsedTimer clock;    // monotonic time for the throttle
};

// kegui-server: accepts TLS connections and gives each its session.
class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(ServerSettings settings, QObject* parent = nullptr);
    ~Server() override;

    // Loads the certificate and key, opens the audit log and listens.
    // Returns what went wrong, or an empty text.
    QString start();
    // Stops accepting, tells every client, lets running statements finish,
    // closes; emits stopped() when the last connection is gone.
    void shutdown();

    quint16 port() const { return m_listener.serverPort(); }

signals:
    void stopped();

private:
    void accept();
    void linkGone();

    ServerContext m_context;
    QSslServer m_listener;
    int m_links = 0;
    bool m_stopping = false;
};

} // namespace kegui::server
