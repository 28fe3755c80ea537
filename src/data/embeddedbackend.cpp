/*
 * Serves as a Backend over local SQLite files. open() checks the user against the logins file and,
 * only on success, opens the data connection and wraps it in a tsql::Bridge that runs each
 * statement. Being connected simply means the bridge exists. The login verdict is posted to the
 * event loop instead of being emitted inside open().
 */
#include "embeddedbackend.h"

#include "dberror.h"
#include "embeddeddb.h"
#include "embeddedlogins.h"
#include "tsql/bridge.h"

#include <QLoggingCategory>
#include <QMetaObject>

namespace kegui {
namespace {

Q_LOGGING_CATEGORY(lcEmbedded, "kegui.embedded")

} // namespace

EmbeddedBackend::EmbeddedBackend(QString databaseDir, QObject* parent)
    : Backend(parent)
    , m_dir(std::move(databaseDir)) {}

EmbeddedBackend::~EmbeddedBackend() {
    close();
}

void EmbeddedBackend::open(const ConnectionSettings& settings) {
    close();
    // A database that cannot be opened is no refused login: its error, naming
    // the file and SQLite's reason (never the password), goes to the caller
    // so that an administrator can act.
    bool verified = false;
    try {
        verified = embedded::LoginStore(embedded::loginsFile(m_dir))
                       .verify(settings.userName, settings.password);
        if (verified) {
            m_db = embedded::openDataConnection(m_dir);
            m_bridge = std::make_unique<tsql::Bridge>(m_db.get());
        }
    } catch (const DbError& error) {
        qCWarning(lcEmbedded) << "cannot open the embedded database:" << error.message();
        // Drops a half-made connection, for example when the account verified but the data files
        // failed their check.
        close();
        throw;
    }
    // A refused login sends false here and does not raise.
    answer(verified);
}

void EmbeddedBackend::openLocal() {
    close();
    m_db = embedded::openDataConnection(m_dir);
    m_bridge = std::make_unique<tsql::Bridge>(m_db.get());
}

void EmbeddedBackend::answer(bool verified) {
    // The queued call makes the signal fire after open() returns, so TDM's wait loop receives it
    // the way it would receive a server's reply.
    QMetaObject::invokeMethod(
        this, [this, verified] { emit loginAttempt(verified); }, Qt::QueuedConnection);
}

void EmbeddedBackend::close() {
    // The bridge goes first because it was built on m_db's raw handle.
    m_bridge.reset();
    m_db.reset();
}

ResultSet EmbeddedBackend::query(const QString& tsql) {
    if (!m_bridge)
        throw DbError(QStringLiteral("Not connected"));
    return m_bridge->run(tsql);
}

void EmbeddedBackend::command(const QString& tsql) {
    if (!m_bridge)
        throw DbError(QStringLiteral("Not connected"));
    m_bridge->run(tsql);
}

} // namespace kegui
