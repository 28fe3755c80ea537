#pragma once

#include "data/wire.h"

#include <QCborMap>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

class QSslSocket;

namespace kegui::server {

class SessionWorker;
struct ServerContext;

// One client's connection: reads its frames, keeps the order hello, login,
// then statements, and hands the work to the session's worker thread. A
// broken frame or a request out of order closes this connection only.
class ClientLink : public QObject {
    Q_OBJECT
public:
    // Takes over `socket`, whose TLS handshake is done.
    ClientLink(QSslSocket* socket, ServerContext& context, QObject* parent);
    ~ClientLink() override;

    // The server stops: tell the client, let what runs finish, then close.
    void shutdown();

    static constexpr int loginWindowMs = 30000;
    static const QString shutdownMessage;

private:
    enum class Stage { New, Greeting, Greeted, LoggingIn, LoggedIn };

    void readFrames();
    void handle(const QCborMap& message);
    void greeted(qint64 id, bool ok, const QString& text);
    void loggedIn(qint64 id, bool verified, bool readOnly, const QString& note);
    void answered(const QByteArray& frame);
    void send(const QByteArray& frame);
    void drop(const QString& reason);
    void close();
    void closeWhenIdle();

    ServerContext& m_context;
    QPointer<QSslSocket> m_socket;
    QString m_address;
    QString m_account;
    wire::FrameReader m_reader{wire::requestLimit};
    Stage m_stage = Stage::New;
    int m_pending = 0;
    bool m_stopping = false;
    bool m_closed = false;
    QTimer m_loginWindow;
    QThread m_thread;
    std::unique_ptr<SessionWorker> m_worker;
};

} // namespace kegui::server
