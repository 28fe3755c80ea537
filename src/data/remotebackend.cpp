/*
 * Talks to a database server over TLS in framed CBOR messages. open() starts an asynchronous
 * handshake, Greeting to LoggingIn to Ready, which the readyRead handler drives. exchange() sends
 * one numbered request and blocks until that handler files the reply under its id. Link holds the
 * state those handlers, exchange() and close() share; the socket signals move it to Closed or
 * Lost. greet() is a separate blocking check on its own socket that changes no state of the
 * backend.
 */
#include "remotebackend.h"

#include "dberror.h"
#include "wire.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

namespace kegui {
namespace {

Q_LOGGING_CATEGORY(lcRemote, "kegui.remote")

// How long a statement waits for its answer before the connection is given
// up as lost: well beyond the server's own lock wait.
constexpr int replyWaitMs = 120000;

// TLS 1.2 or later with the server's certificate verified, with its host
// name, trusting `caFile` (PEM) besides the system's. False when the file
// holds no certificate.
bool trusting(const QString& caFile, QSslConfiguration& tls) {
    // The default configuration already carries the system's certificates; an empty `caFile` adds
    // none and succeeds.
    tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return caFile.isEmpty() || tls.addCaCertificates(caFile);
}

// Carries no id, because send() and greet() each stamp one.
QCborMap hello(const ConnectionSettings& settings) {
    return {{wire::key::type, wire::type::hello},
            {wire::key::version, wire::protocolVersion},
            {wire::key::application, settings.applicationName},
            {wire::key::applicationVersion, settings.applicationVersion}};
}

} // namespace

struct RemoteBackend::Link {
    // Lost is set only from Ready, by a socket error or disconnect; it makes isConnected() false
    // and makes a waiting exchange() throw.
    enum class State { Closed, Greeting, LoggingIn, Ready, Lost };

    QString caFile;
    QPointer<QSslSocket> socket; // a child of the backend
    State state = State::Closed;
    wire::FrameReader reader{wire::replyLimit};
    QString account;
    QString password; // held only until the login is sent
    // Never reset by open(), so request ids keep rising across reconnects of one backend.
    qint64 nextId = 1;
    // Replies by request id, inserted by the readyRead handler and taken by exchange().
    QHash<qint64, QCborMap> replies;
    bool readOnly = false;

    // Overwrites the characters before clearing, so the text does not linger in this string's
    // buffer.
    void forgetPassword() {
        password.fill(QLatin1Char(' '));
        password.clear();
    }
    qint64 send(QCborMap message) {
        const qint64 id = nextId++;
        message.insert(wire::key::id, id);
        socket->write(wire::frame(message));
        socket->flush();
        return id;
    }
};

RemoteBackend::RemoteBackend(QString caFile, QObject* parent)
    : Backend(parent)
    , d(std::make_unique<Link>()) {
    d->caFile = std::move(caFile);
}

RemoteBackend::~RemoteBackend() {
    close();
}

// Closes any earlier link first. A certificate failure is reported through the event loop,
// matching the asynchronous verdict of a real attempt. `refuse` logs the reason, drops the
// password, sets Closed and emits loginAttempt(false).
void RemoteBackend::open(const ConnectionSettings& settings) {
    close();
    auto refuse = [this](const QString& why) {
        qCWarning(lcRemote).noquote() << "login failed:" << why;
        d->forgetPassword();
        d->state = Link::State::Closed;
        emit loginAttempt(false);
    };

    QSslConfiguration tls;
    if (!trusting(d->caFile, tls)) {
        QMetaObject::invokeMethod(
            this,
            [refuse, file = d->caFile] { refuse(QStringLiteral("no certificate in ") + file); },
            Qt::QueuedConnection);
        return;
    }

    auto* socket = new QSslSocket(this);
    d->socket = socket;
    socket->setSslConfiguration(tls);
    // A fresh reader drops any partial frame left from an earlier connection.
    d->reader = wire::FrameReader(wire::replyLimit);
    d->replies.clear();
    d->readOnly = false;
    d->account = settings.userName;
    d->password = settings.password;
    d->state = Link::State::Greeting;

    // The greeting is built now and captured, because `settings` is not kept after open() returns.
    connect(socket, &QSslSocket::encrypted, this, [this, greeting = hello(settings)] {
        d->socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        // Each request is one frame the window waits on: no Nagle delay.
        d->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        d->send(greeting);
    });
    // Drains every complete frame from the reader. A broken frame aborts the socket, and the error
    // and disconnect handlers then update the state. A hello or login frame counts only in its
    // matching state; any other frame type is ignored.
    connect(socket, &QSslSocket::readyRead, this, [this, refuse] {
        d->reader.append(d->socket->readAll());
        QCborMap message;
        QString why;
        for (;;) {
            const auto status = d->reader.next(message, why);
            if (status == wire::FrameReader::Status::Incomplete)
                return;
            if (status == wire::FrameReader::Status::Broken) {
                qCWarning(lcRemote).noquote() << "the server sent" << why;
                d->socket->abort();
                return;
            }
            const QString type = message.value(wire::key::type).toString();
            if (type == wire::type::message) {
                emit codedMessage(int(message.value(wire::key::code).toInteger()),
                                  message.value(wire::key::text).toString());
            } else if (type == wire::type::result) {
                d->replies.insert(message.value(wire::key::id).toInteger(), message);
            } else if (type == wire::type::hello && d->state == Link::State::Greeting) {
                if (!message.value(wire::key::ok).toBool()) {
                    refuse(message.value(wire::key::text).toString());
                    // After a refusal the state is Closed, so later hello or login frames in the
                    // same read are ignored.
                    continue;
                }
                d->state = Link::State::LoggingIn;
                d->send({{wire::key::type, wire::type::login},
                         {wire::key::account, d->account},
                         {wire::key::password, d->password}});
                // The password is dropped as soon as the login frame has been written.
                d->forgetPassword();
            } else if (type == wire::type::login && d->state == Link::State::LoggingIn) {
                if (message.value(wire::key::ok).toBool()) {
                    d->state = Link::State::Ready;
                    d->readOnly = message.value(wire::key::readOnly).toBool();
                    emit loginAttempt(true);
                } else {
                    refuse(QStringLiteral("the server refused the account or password"));
                }
            }
        }
    });
    // During the handshake an error refuses the login; once Ready it only marks the link Lost for
    // exchange() to notice.
    connect(socket, &QSslSocket::errorOccurred, this,
            [this, refuse](QAbstractSocket::SocketError error) {
                // A statement's wait that ran out of time is no fault of the link.
                if (error == QAbstractSocket::SocketTimeoutError)
                    return;
                if (d->state == Link::State::Greeting || d->state == Link::State::LoggingIn)
                    refuse(d->socket->errorString());
                else if (d->state == Link::State::Ready)
                    d->state = Link::State::Lost;
            });
    connect(socket, &QSslSocket::disconnected, this, [this] {
        if (d->state == Link::State::Ready)
            d->state = Link::State::Lost;
    });
    socket->connectToHostEncrypted(settings.serverAddress, settings.port);
}

// Detaches the handlers first, so that the abort or disconnect below neither refuses a login nor
// marks the link Lost. A bye is sent only on a ready, connected link. deleteLater() leaves the
// actual deletion to the event loop.
void RemoteBackend::close() {
    d->forgetPassword();
    d->replies.clear();
    if (QSslSocket* socket = d->socket) {
        disconnect(socket, nullptr, this, nullptr);
        if (d->state == Link::State::Ready && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(wire::frame({{wire::key::type, wire::type::bye}}));
            socket->disconnectFromHost();
        } else {
            socket->abort();
        }
        socket->deleteLater();
        d->socket = nullptr;
    }
    d->state = Link::State::Closed;
}

bool RemoteBackend::isConnected() const {
    return d->state == Link::State::Ready && d->socket &&
           d->socket->state() == QAbstractSocket::ConnectedState;
}

bool RemoteBackend::readOnly() const {
    return d->readOnly;
}

// One deadline covers both the handshake and the reply. Handshake errors give Untrusted, a timeout
// gives Silent, and any other failure gives Unreachable. A broken frame or a dropped connection
// gives Foreign; a hello answered with failure gives Refused, and an accepted hello gives Welcomed
// after a bye.
RemoteBackend::Greeting RemoteBackend::greet(const ConnectionSettings& settings,
                                             const QString& caFile, int waitMs) {
    using Outcome = Greeting::Outcome;
    QSslConfiguration tls;
    if (!trusting(caFile, tls))
        return {Outcome::NoCertificate, {caFile}};
    QSslSocket socket;
    socket.setSslConfiguration(tls);
    const QDeadlineTimer deadline(waitMs);
    socket.connectToHostEncrypted(settings.serverAddress, settings.port);
    if (!socket.waitForEncrypted(int(deadline.remainingTime()))) {
        QStringList untrusted;
        for (const QSslError& error : socket.sslHandshakeErrors())
            untrusted << error.errorString();
        if (!untrusted.isEmpty())
            return {Outcome::Untrusted, untrusted};
        if (socket.error() == QAbstractSocket::SocketTimeoutError)
            return {Outcome::Silent, {}};
        return {Outcome::Unreachable, {socket.errorString()}};
    }

    QCborMap greeting = hello(settings);
    greeting.insert(wire::key::id, 1);
    socket.write(wire::frame(greeting));
    wire::FrameReader reader(wire::replyLimit);
    QCborMap message;
    QString why;
    for (;;) {
        // The first pass finds no data and returns Incomplete, which leads to the wait below.
        const auto status = reader.next(message, why);
        if (status == wire::FrameReader::Status::Broken)
            return {Outcome::Foreign, {why}};
        if (status == wire::FrameReader::Status::Message) {
            // A refusal comes as a message first, then the hello's answer.
            if (message.value(wire::key::type).toString() != wire::type::hello)
                continue;
            if (!message.value(wire::key::ok).toBool())
                return {Outcome::Refused, {message.value(wire::key::text).toString()}};
            socket.write(wire::frame({{wire::key::type, wire::type::bye}}));
            socket.disconnectFromHost();
            if (socket.state() != QAbstractSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return {Outcome::Welcomed, {}};
        }
        if (deadline.hasExpired())
            return {Outcome::Silent, {}};
        // A wait that ends while the socket is still connected just loops back to the deadline
        // check.
        if (!socket.waitForReadyRead(int(deadline.remainingTime())) &&
            socket.state() != QAbstractSocket::ConnectedState)
            return {Outcome::Foreign, {socket.errorString()}};
        reader.append(socket.readAll());
    }
}

// Sends the texts under a new id and waits up to two minutes in slices of at most one second. The
// readyRead handler runs during each wait and may file the reply or mark the link Lost. Running
// out of time closes the whole link before throwing.
BatchResult RemoteBackend::exchange(const QString& type, const QStringList& texts) {
    if (!isConnected())
        throw DbError(lostConnection);
    const qint64 id =
        d->send({{wire::key::type, type}, {wire::key::sql, QCborArray::fromStringList(texts)}});
    QElapsedTimer clock;
    clock.start();
    while (!d->replies.contains(id)) {
        if (d->state != Link::State::Ready || !d->socket)
            throw DbError(lostConnection);
        const qint64 left = replyWaitMs - clock.elapsed();
        if (left <= 0) {
            qCWarning(lcRemote) << "no answer from the server within" << replyWaitMs << "ms";
            close();
            throw DbError(lostConnection);
        }
        // Blocks the window, as every statement does; readyRead files the reply.
        if (!d->socket->waitForReadyRead(int(std::min<qint64>(left, 1000))) && d->socket &&
            d->socket->state() != QAbstractSocket::ConnectedState)
            d->state = Link::State::Lost;
    }
    const QCborMap reply = d->replies.take(id);
    BatchResult batch;
    // Result sets keep the server's order; `error` is set only when the reply carries one.
    for (const QCborValue& set : reply.value(wire::key::sets).toArray())
        batch.sets << wire::decodeResult(set.toMap());
    if (reply.contains(wire::key::error))
        batch.error = reply.value(wire::key::error).toString();
    return batch;
}

BatchResult RemoteBackend::queryMany(const QStringList& texts) {
    return exchange(wire::type::query, texts);
}

// Throws when the batch reports an error, even if sets came back; otherwise returns the first set,
// or an empty one.
ResultSet RemoteBackend::query(const QString& tsql) {
    BatchResult batch = exchange(wire::type::query, {tsql});
    if (batch.error)
        throw DbError(*batch.error);
    return batch.sets.isEmpty() ? ResultSet() : batch.sets.takeFirst();
}

// Any sets the server returns are ignored; only an error throws.
void RemoteBackend::command(const QString& tsql) {
    const BatchResult batch = exchange(wire::type::command, {tsql});
    if (batch.error)
        throw DbError(*batch.error);
}

} // namespace kegui
