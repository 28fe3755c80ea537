/*
 * Keeps the audit log in a SQLite file of its own. The constructor opens or creates the file and
 * its table. record() adds a row before a statement runs and returns that row's ident, and
 * finish() later writes the outcome onto the same row. entries() reads rows back with optional
 * filters. All three share one connection under m_lock, so an insert and the rowid read that
 * follows it cannot interleave with another call on the same log.
 */
#include "auditlog.h"

#include "dberror.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace kegui::embedded {

QString auditFile(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("audit.db"));
}

AuditLog::AuditLog(const QString& path, bool create) {
    // With create off, a missing file is an error rather than being made silently.
    if (!create && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("no audit log at %1").arg(path));
    m_db = openSqliteFile(path, create);
    // The log stands alone: WAL keeps writers from waiting on readers.
    exec(m_db.get(), "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                     "CREATE TABLE IF NOT EXISTS audit (ident INTEGER PRIMARY KEY, "
                     "time TEXT NOT NULL, account TEXT NOT NULL, address TEXT NOT NULL, "
                     "statement TEXT NOT NULL, outcome TEXT); "
                     "CREATE INDEX IF NOT EXISTS audit_account ON audit (account, time)");
}

qint64 AuditLog::record(const QString& account, const QString& address, const QString& statement) {
    const QMutexLocker locked(&m_lock);
    Statement insert(m_db.get(), "INSERT INTO audit (time, account, address, statement) "
                                 "VALUES (?1, ?2, ?3, ?4)");
    insert.run(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
               account, address, statement);
    // The lock is still held here, so the rowid is the one this insert produced.
    return sqlite3_last_insert_rowid(m_db.get());
}

void AuditLog::finish(qint64 ident, const QString& outcome) {
    const QMutexLocker locked(&m_lock);
    Statement update(m_db.get(), "UPDATE audit SET outcome = ?1 WHERE ident = ?2");
    update.run(outcome, ident);
}

QList<AuditLog::Entry> AuditLog::entries(const QString& account, const QString& since) {
    const QMutexLocker locked(&m_lock);
    Statement select(m_db.get(),
                     "SELECT ident, time, account, address, statement, outcome FROM audit "
                     "WHERE (?1 = '' OR account = ?1 COLLATE NOCASE) AND (?2 = '' OR time >= ?2) "
                     "ORDER BY ident");
    select.bind(1, account).bind(2, since);
    QList<Entry> found;
    while (select.step())
        found.append({select.integer(0), select.text(1), select.text(2), select.text(3),
                      select.text(4), select.text(5)});
    return found;
}

} // namespace kegui::embedded
