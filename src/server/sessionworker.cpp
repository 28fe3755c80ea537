/*
 * Does a session's blocking work: the greeting check, the login and the statements, each answering
 * with a signal that carries the request id. The data link is opened on first use by link() and
 * kept for the session; the authenticator is made once, in the constructor. login sets the account
 * and the read-only flag that run then uses. run relies on that flag to refuse writes and on the
 * account to name the audit entries. Before a successful login the session is read-only and its
 * account is empty.
 */
#include "sessionworker.h"

#include "data/auditlog.h"
#include "data/dberror.h"
#include "data/textutil.h"
#include "data/wire.h"
#include "serverlog.h"
#include "statementkind.h"

#include <QCborArray>
#include <QThread>

namespace kegui::server {
namespace {

// Returns the given column of the first row as text, or an empty text when there are no rows or no
// such column.
QString firstText(const ResultSet& rows, const QString& column) {
    const int index = rows.columnIndex(column);
    if (rows.rows.isEmpty() || index < 0)
        return {};
    return rows.rows.first().value(index).toString();
}

} // namespace

const QString SessionWorker::readOnlyRefusal =
    QStringLiteral("此帳號只能查詢，不能修改資料 (this session may only read)");

bool olderVersion(const QString& version, const QString& wanted) {
    const QStringList have = trim_spaces(version).split(QLatin1Char('.'));
    const QStringList want = trim_spaces(wanted).split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(have.size(), want.size()); ++i) {
        const int a = have.value(i).toInt();
        const int b = want.value(i).toInt();
        if (a != b)
            return a < b;
    }
    return false;
}

SessionWorker::SessionWorker(const ServerSettings& settings, SharedData& shared,
                             embedded::AuditLog& audit, QString address)
    : m_settings(settings)
    , m_shared(shared)
    , m_audit(audit)
    , m_address(std::move(address))
    , m_auth(makeAuthenticator(settings)) {}

SessionWorker::~SessionWorker() = default;

// The connection is opened on the first call and kept; greet, login and run all reach the data
// through here.
DataLink& SessionWorker::link() {
    if (!m_link)
        m_link = openDataLink(m_settings, m_shared);
    return *m_link;
}

void SessionWorker::greet(qint64 id, const QString& application, const QString& version) {
    // The application name must match the configured one exactly after trimming spaces. If it does
    // not, the client is refused before the database is touched.
    if (trim_spaces(application) != m_settings.applicationName) {
        emit greeted(id, false,
                     QStringLiteral("此伺服器只服務「%1」").arg(m_settings.applicationName));
        return;
    }
    QString wanted;
    // A database error while reading the wanted version refuses the greeting and is logged with
    // the client's address.
    try {
        wanted =
            firstText(link().run(QStringLiteral("SELECT * FROM TAVO_DBASE..SUBJSELE_CONFIG  WHERE "
                                                "ITEM_NAME = '一般學程課規程式版本'"),
                                 false),
                      QStringLiteral("ITEM_VALUE"));
    } catch (const DbError& error) {
        logLine(QStringLiteral("error %1: cannot read the client version wanted: %2")
                    .arg(m_address, error.message()));
        emit greeted(id, false, QStringLiteral("伺服器無法連上資料庫"));
        return;
    }
    // When no version is configured, every client is let in. An older client is refused with a
    // text naming the wanted version.
    if (!wanted.isEmpty() && olderVersion(version, wanted)) {
        emit greeted(id, false,
                     QStringLiteral("版本更新為『") + wanted +
                         QStringLiteral("』，請重新下載新版本!!"));
        return;
    }
    emit greeted(id, true, {});
}

void SessionWorker::login(qint64 id, const QString& account, QString password) {
    bool verified = false;
    QString note;
    try {
        // When plausibleCredentials fails, verify is not called, but lastProblem is still read as
        // the note.
        verified = plausibleCredentials(account, password) && m_auth->verify(account, password);
        note = m_auth->lastProblem();
    } catch (const DbError& error) {
        note = error.message();
    }
    // The local copy of the password is overwritten and emptied before any answer is emitted.
    password.fill(QLatin1Char(' '));
    password.clear();
    // A failed check answers not verified and read-only, with the authenticator's note or the
    // database error.
    if (!verified) {
        emit loggedIn(id, false, true, note);
        return;
    }

    // The rights come from the data, as the client reads them: a person who
    // has left is refused; without a maintenance role the session only reads.
    try {
        // The account is put into the statement through quote_sql_text. The false argument is the
        // same flag run passes for a statement that does not write.
        const ResultSet staff = link().run(
            QStringLiteral("SELECT ident,account,u_id,p_status,p_cname FROM redere_ro..user_data "
                           "WHERE u_id='") +
                quote_sql_text(account) + QStringLiteral("'"),
            false);
        // An account with no user_data row logs in read-only.
        bool readOnly = true;
        if (!staff.rows.isEmpty()) {
            // A p_status of "0", after trimming, refuses the login.
            if (trim_spaces(firstText(staff, QStringLiteral("p_status"))) == QLatin1String("0")) {
                emit loggedIn(id, false, true, QStringLiteral("the person has left"));
                return;
            }
            // The role query is given the person's ident from the staff row.
            const ResultSet roles =
                link().run(QStringLiteral("exec REDERE_RO..tavo_role_query 0,") +
                               firstText(staff, QStringLiteral("ident")),
                           false);
            // The last row decides, as at the client.
            const int column = roles.columnIndex(QStringLiteral("role_name"));
            // Each row overwrites readOnly, so only the last role counts: the session may write
            // only if that role is one of the three named here. No rows, or no role_name column,
            // leaves it read-only.
            for (const QVariantList& row : roles.rows) {
                const QString role = row.value(column).toString();
                readOnly = role != QStringLiteral("課務組") &&
                           role != QStringLiteral("程式設計員") &&
                           role != QStringLiteral("課務系統使用人員");
            }
        }
        // The account and the rights are stored only after both queries have succeeded.
        m_account = account;
        m_readOnly = readOnly;
        // A read-only session also has its link made read-only, besides the refusal that run
        // applies.
        if (readOnly)
            link().makeReadOnly();
        emit loggedIn(id, true, readOnly, {});
    } catch (const DbError& error) {
        emit loggedIn(id, false, true, error.message());
    }
}

// Runs the statements in order, and the first refusal or failure stops the batch. The reply holds
// the result sets of the statements that ran before it, plus the error text.
void SessionWorker::run(qint64 id, const QStringList& texts, bool command) {
    QCborArray sets;
    QString failure;
    for (const QString& text : texts) {
        const bool writes = writesData(text);
        // A write in a read-only session is refused before anything is recorded or run.
        if (writes && m_readOnly) {
            failure = readOnlyRefusal;
            logLine(QStringLiteral("refused %1 from %2: a write in a read-only session")
                        .arg(m_account, m_address));
            break;
        }
        // What the log says about a write must not decide its outcome.
        auto note = [this](qint64 entry, const QString& outcome) {
            try {
                if (entry > 0)
                    m_audit.finish(entry, outcome);
            } catch (const DbError& error) {
                logLine(QStringLiteral("error: the audit log: ") + error.message());
            }
        };
        // entry stays 0 when nothing was recorded, so note does nothing for reads.
        qint64 entry = 0;
        try {
            // A write is recorded before it runs: a crash leaves its trace.
            if (writes)
                entry = m_audit.record(m_account, m_address, text);
            const ResultSet result = link().run(text, writes);
            // A command sends back no result sets, but its failure is still reported.
            if (!command)
                sets.append(wire::encodeResult(result));
            note(entry, QStringLiteral("ok"));
        } catch (const DbError& error) {
            failure = error.message();
            note(entry, QStringLiteral("failed: ") + failure);
            logLine(QStringLiteral("error %1 from %2: %3").arg(m_account, m_address, failure));
            break;
        }
    }
    // The delay is taken once per batch, on this thread, just before the reply.
    if (m_settings.replyDelayMs > 0)
        QThread::msleep(ulong(m_settings.replyDelayMs));
    QCborMap reply{
        {wire::key::type, wire::type::result}, {wire::key::id, id}, {wire::key::sets, sets}};
    // failure stays null unless a statement was refused or failed.
    if (!failure.isNull())
        reply.insert(wire::key::error, failure);
    emit answered(wire::frame(reply));
}

} // namespace kegui::server
