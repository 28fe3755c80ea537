/*
 * Runs the listening side of kegui-server. start() loads the TLS certificate and key, opens the
 * audit log, checks that the data can be reached and then listens, returning the first failure as
 * text. accept() wraps each new socket in a ClientLink parented to the server and counts it, and
 * each link's deletion lowers the count through linkGone. shutdown() closes the listener and asks
 * every link to finish; stopped() is emitted once the count reaches zero.
 */
#include "server.h"

#include "clientlink.h"
#include "data/auditlog.h"
#include "data/dberror.h"
#include "serverlog.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace kegui::server {
namespace {

QSslKey readKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    // Tries the PEM as EC, then RSA, then DSA, and keeps the first that parses. No passphrase is
    // given, so an encrypted key yields a null key.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

Server::Server(ServerSettings settings, QObject* parent)
    : QObject(parent) {
    m_context.settings = std::move(settings);
    // The throttle measures time from here.
    m_context.clock.start();
    connect(&m_listener, &QSslServer::pendingConnectionAvailable, this, &Server::accept);
    // A connection whose TLS handshake fails is logged with its address and never reaches
    // accept().
    connect(&m_listener, &QSslServer::errorOccurred, this,
            [](QSslSocket* socket, QAbstractSocket::SocketError) {
                logLine(QStringLiteral("refused %1: %2")
                            .arg(socket->peerAddress().toString(), socket->errorString()));
            });
}

Server::~Server() = default;

QString Server::start() {
    const ServerSettings& settings = m_context.settings;
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(settings.certFile, QSsl::Pem);
    if (chain.isEmpty())
        return QStringLiteral("no certificate in %1 (PEM expected)").arg(settings.certFile);
    const QSslKey key = readKey(settings.keyFile);
    if (key.isNull())
        return QStringLiteral("no private key in %1 (unencrypted PEM expected)")
            .arg(settings.keyFile);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients log in with a password
    m_listener.setSslConfiguration(tls);

    try {
        m_context.audit =
            std::make_unique<embedded::AuditLog>(embedded::auditFile(settings.databaseDir));
        // Reach the data once now, so that a wrong folder or connection string
        // stops the start rather than every login.
        openDataLink(settings, m_context.shared);
    } catch (const DbError& error) {
        return error.message();
    }
    if (!m_listener.listen(settings.address, settings.port))
        return QStringLiteral("cannot listen on %1:%2: %3")
            .arg(settings.address.toString())
            .arg(settings.port)
            .arg(m_listener.errorString());
    // Logs the port actually bound, which differs from settings.port when that is 0 and the system
    // picks one.
    logLine(
        QStringLiteral("listening on %1:%2 (%3 login, %4)")
            .arg(settings.address.toString())
            .arg(m_listener.serverPort())
            .arg(settings.auth, settings.odbc.isEmpty()
                                    ? QStringLiteral("embedded database ") + settings.databaseDir
                                    : QStringLiteral("SQL Server through ODBC")));
    return {};
}

void Server::accept() {
    // Drains every pending connection; once shutdown has begun, new connections are aborted and
    // deleted instead of getting a link.
    while (m_listener.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_listener.nextPendingConnection());
        if (!socket)
            continue;
        if (m_stopping) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* link = new ClientLink(socket, m_context, this);
        ++m_links;
        connect(link, &QObject::destroyed, this, &Server::linkGone);
    }
}

void Server::linkGone() {
    --m_links;
    if (m_stopping && m_links == 0)
        emit stopped();
}

void Server::shutdown() {
    if (m_stopping)
        return;
    m_stopping = true;
    logLine(QStringLiteral("stopping: %1 connection(s) to close").arg(m_links));
    m_listener.close();
    // The direct ClientLink children are the links made in accept(); with none open, stopped() is
    // emitted at once.
    for (ClientLink* link : findChildren<ClientLink*>(Qt::FindDirectChildrenOnly))
        link->shutdown();
    if (m_links == 0)
        emit stopped();
}

} // namespace kegui::server
