/*
 * Runs one client connection on the thread that owns the link, while its statements run on a
 * worker moved to a thread of its own. readFrames turns socket bytes into messages, and handle
 * checks each one against the stage and posts the work to the worker. The worker's signals come
 * back through greeted, loggedIn and answered, which send the reply frames. m_pending counts jobs
 * posted and not yet answered, and during shutdown closeWhenIdle waits for it to reach zero before
 * sending bye. Closing quits the worker thread, and the end of that thread deletes the link.
 */
#include "clientlink.h"

#include "data/auditlog.h"
#include "server.h"
#include "serverlog.h"
#include "sessionworker.h"

#include <QCborArray>
#include <QSslSocket>

namespace kegui::server {
namespace {

// The coded message id the client keeps as the server's last message.
constexpr int serverMessageId = 5000;

QString peer(const QSslSocket& socket) {
    QString host = socket.peerAddress().toString();
    if (host.startsWith(QLatin1String("::ffff:")))
        host = host.mid(7);
    return host;
}

} // namespace

const QString ClientLink::shutdownMessage = QStringLiteral("伺服器即將關閉，請稍後重新登入");

ClientLink::ClientLink(QSslSocket* socket, ServerContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_socket(socket)
    , m_address(peer(*socket)) {
    socket->setParent(this);
    // Requests and answers are single small frames: send them at once.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_worker = std::make_unique<SessionWorker>(context.settings, context.shared, *context.audit,
                                               m_address);
    // The worker's calls run on m_thread, and its signals reach the link's slots as queued calls
    // on the link's own thread.
    m_worker->moveToThread(&m_thread);
    connect(m_worker.get(), &SessionWorker::greeted, this, &ClientLink::greeted);
    connect(m_worker.get(), &SessionWorker::loggedIn, this, &ClientLink::loggedIn);
    connect(m_worker.get(), &SessionWorker::answered, this, &ClientLink::answered);
    // After close() quits the thread and the thread finishes, the link deletes itself; Server
    // counts that deletion.
    connect(&m_thread, &QThread::finished, this, &QObject::deleteLater);
    m_thread.start();

    connect(socket, &QSslSocket::readyRead, this, &ClientLink::readFrames);
    connect(socket, &QSslSocket::disconnected, this, [this] {
        logLine(QStringLiteral("closed %1").arg(m_address));
        close();
    });
    // Drops a connection that has not logged in within loginWindowMs (30000 ms); a successful
    // login or close() stops the timer.
    m_loginWindow.setSingleShot(true);
    connect(&m_loginWindow, &QTimer::timeout, this,
            [this] { drop(QStringLiteral("no login within 30 s")); });
    m_loginWindow.start(loginWindowMs);
    logLine(QStringLiteral("connection from %1").arg(m_address));
    readFrames(); // bytes that came with the handshake
}

ClientLink::~ClientLink() {
    // Quits the thread and waits for it, so the worker is running nothing when m_worker is
    // destroyed right after this body.
    m_thread.quit();
    m_thread.wait();
}

void ClientLink::readFrames() {
    if (!m_socket || m_closed)
        return;
    m_reader.append(m_socket->readAll());
    QCborMap message;
    QString why;
    // Handles every complete frame already buffered. After close or shutdown the rest stays
    // unread, so no new work is taken.
    while (!m_closed && !m_stopping) {
        const auto status = m_reader.next(message, why);
        // Incomplete keeps the partial frame in the reader and waits for the next readyRead.
        if (status == wire::FrameReader::Status::Incomplete)
            return;
        if (status == wire::FrameReader::Status::Broken) {
            drop(why);
            return;
        }
        handle(message);
    }
}

void ClientLink::handle(const QCborMap& message) {
    const QString type = message.value(wire::key::type).toString();
    const qint64 id = message.value(wire::key::id).toInteger(-1);
    if (type == wire::type::bye) {
        close();
    } else if (type == wire::type::hello) {
        if (m_stage != Stage::New)
            return drop(QStringLiteral("a second hello"));
        // A wrong protocol version is refused without the worker: greeted() sends the refusal and
        // closes, and m_stage stays New.
        if (message.value(wire::key::version).toInteger() != wire::protocolVersion)
            return greeted(
                id, false,
                QStringLiteral("this server speaks protocol %1").arg(wire::protocolVersion));
        m_stage = Stage::Greeting;
        ++m_pending;
        QMetaObject::invokeMethod(
            m_worker.get(),
            [worker = m_worker.get(), id, app = message.value(wire::key::application).toString(),
             version = message.value(wire::key::applicationVersion).toString()] {
                worker->greet(id, app, version);
            });
    } else if (type == wire::type::login) {
        if (m_stage != Stage::Greeted)
            return drop(QStringLiteral("a login out of order"));
        m_account = message.value(wire::key::account).toString();
        // A throttled account gets ok false without reaching the worker. The stage stays Greeted,
        // so the client may try again later.
        if (m_context.throttle.refuses(m_account, m_address, m_context.clock.elapsed())) {
            logLine(QStringLiteral("login %1 from %2: refused, too many failures")
                        .arg(m_account, m_address));
            send(wire::frame({{wire::key::type, wire::type::login},
                              {wire::key::id, id},
                              {wire::key::ok, false}}));
            return;
        }
        m_stage = Stage::LoggingIn;
        ++m_pending;
        QMetaObject::invokeMethod(m_worker.get(),
                                  [worker = m_worker.get(), id, account = m_account,
                                   password = message.value(wire::key::password).toString()] {
                                      worker->login(id, account, password);
                                  });
    } else if (type == wire::type::query || type == wire::type::command) {
        if (m_stage != Stage::LoggedIn)
            return drop(QStringLiteral("a statement before login"));
        const QCborArray sql = message.value(wire::key::sql).toArray();
        QStringList texts;
        // Every element of sql must be text, and the list must hold at least one statement with an
        // id of zero or more; otherwise the connection is dropped.
        for (const QCborValue& text : sql) {
            if (!text.isString())
                return drop(QStringLiteral("a statement that is no text"));
            texts << text.toString();
        }
        if (texts.isEmpty() || id < 0)
            return drop(QStringLiteral("a request without statements or id"));
        ++m_pending;
        QMetaObject::invokeMethod(m_worker.get(), [worker = m_worker.get(), id, texts,
                                                   command = type == wire::type::command] {
            worker->run(id, texts, command);
        });
    } else {
        drop(QStringLiteral("an unknown message"));
    }
}

void ClientLink::greeted(qint64 id, bool ok, const QString& text) {
    // Lowers m_pending only for a hello that was posted; a version refusal from handle() arrives
    // here at stage New with nothing pending.
    if (m_pending > 0 && m_stage == Stage::Greeting)
        --m_pending;
    if (!ok) {
        logLine(QStringLiteral("refused %1: %2").arg(m_address, text));
        // A refusal is sent twice, first as a coded message the client keeps and then as the hello
        // answer with ok false, and then the link closes.
        send(wire::frame({{wire::key::type, wire::type::message},
                          {wire::key::code, serverMessageId},
                          {wire::key::text, text}}));
    }
    send(wire::frame({{wire::key::type, wire::type::hello},
                      {wire::key::id, id},
                      {wire::key::version, wire::protocolVersion},
                      {wire::key::ok, ok},
                      {wire::key::text, text}}));
    if (!ok) {
        close();
        return;
    }
    m_stage = Stage::Greeted;
    closeWhenIdle();
}

void ClientLink::loggedIn(qint64 id, bool verified, bool readOnly, const QString& note) {
    --m_pending;
    const qint64 now = m_context.clock.elapsed();
    if (verified)
        m_context.throttle.succeeded(m_account, now);
    else
        m_context.throttle.failed(m_account, m_address, now);
    logLine(QStringLiteral("login %1 from %2: %3%4")
                .arg(m_account, m_address,
                     verified ? (readOnly ? QStringLiteral("accepted, read-only")
                                          : QStringLiteral("accepted"))
                              : QStringLiteral("refused"),
                     note.isEmpty() ? QString() : QStringLiteral(" (") + note + QLatin1Char(')')));
    send(wire::frame({{wire::key::type, wire::type::login},
                      {wire::key::id, id},
                      {wire::key::ok, verified},
                      {wire::key::readOnly, readOnly}}));
    if (verified) {
        m_stage = Stage::LoggedIn;
        m_loginWindow.stop();
    } else {
        // A refused login returns to Greeted, so another login may follow within the login window.
        m_stage = Stage::Greeted;
    }
    // If shutdown came while this job ran, the link may now be idle and close.
    closeWhenIdle();
}

void ClientLink::answered(const QByteArray& frame) {
    --m_pending;
    send(frame);
    closeWhenIdle();
}

void ClientLink::send(const QByteArray& frame) {
    // m_socket is a QPointer that becomes null once the socket is deleted; nothing is written
    // after close.
    if (m_socket && !m_closed)
        m_socket->write(frame);
}

void ClientLink::drop(const QString& reason) {
    if (m_closed)
        return;
    logLine(QStringLiteral("closed %1: %2").arg(m_address, reason));
    // abort() discards unsent data at once, unlike the orderly disconnectFromHost in close().
    if (m_socket)
        m_socket->abort();
    close();
}

void ClientLink::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_loginWindow.stop();
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
    // The worker finishes what it runs; then the link goes.
    m_thread.quit();
}

void ClientLink::shutdown() {
    if (m_closed || m_stopping)
        return;
    // Setting m_stopping also stops readFrames from taking further requests.
    m_stopping = true;
    send(wire::frame({{wire::key::type, wire::type::message},
                      {wire::key::code, serverMessageId},
                      {wire::key::text, shutdownMessage}}));
    closeWhenIdle();
}

void ClientLink::closeWhenIdle() {
    // Acts only during shutdown with no job left: bye is written and flushed before the socket is
    // told to disconnect.
    if (!m_stopping || m_pending > 0 || m_closed)
        return;
    send(wire::frame({{wire::key::type, wire::type::bye}}));
    if (m_socket)
        m_socket->flush();
    close();
}

} // namespace kegui::server
