#pragma once

#include "authenticator.h"
#include "datalink.h"
#include "serversettings.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace kegui::embedded {
class AuditLog;
}

namespace kegui::server {

// The part of a client's session that waits on others: the password check
// and every statement, on the session's own thread and own connection to the
// data. Its answers go back to the connection as signals.
class SessionWorker : public QObject {
    Q_OBJECT
public:
    SessionWorker(const ServerSettings& settings, SharedData& shared, embedded::AuditLog& audit,
                  QString address);
    ~SessionWorker() override;

    // Checks the client's application and version against the database's
    // configuration; answers with greeted().
    void greet(qint64 id, const QString& application, const QString& version);
    // Checks the password and the rights the data gives; answers with
    // loggedIn(). The password is wiped here.
    void login(qint64 id, const QString& account, QString password);
    // Runs the statements in order up to the first failure; answers with
    // answered(), a whole result frame.
    void run(qint64 id, const QStringList& texts, bool command);

    static const QString readOnlyRefusal;

signals:
    void greeted(qint64 id, bool ok, const QString& text);
    void loggedIn(qint64 id, bool verified, bool readOnly, const QString& note);
    void answered(const QByteArray& frame);

private:
    DataLink& link();

    const ServerSettings& m_settings;
    SharedData& m_shared;
    embedded::AuditLog& m_audit;
    QString m_address;
    QString m_account;
    bool m_readOnly = true;
    std::unique_ptr<Authenticator> m_auth;
    std::unique_ptr<DataLink> m_link;
};

// Whether dotted version `version` comes before `wanted` (1.0.6.9 < 1.0.6.11).
bool olderVersion(const QString& version, const QString& wanted);

} // namespace kegui::server
