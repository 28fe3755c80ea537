#pragma once

#include "embeddedsqlite.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

// The record kegui-server keeps of every statement that writes: who sent it,
// from where, when, the text and how it ended. A SQLite file (audit.db) in the
// server's database folder; it never holds a password.
namespace kegui::embedded {

QString auditFile(const QString& dir);

class AuditLog {
public:
    struct Entry {
        qint64 ident = 0;
        QString time; // local time, yyyy-MM-dd HH:mm:ss
        QString account;
        QString address;
        QString statement;
        QString outcome; // "ok", "failed: ..." or empty while it runs
    };

    // Opens the log, making it when `create` is set. DbError.
    explicit AuditLog(const QString& path, bool create = true);

    // Records a statement before it runs; returns its entry. Thread-safe.
    qint64 record(const QString& account, const QString& address, const QString& statement);
    // Records how the statement ended. Thread-safe.
    void finish(qint64 ident, const QString& outcome);

    // The entries in order, of one account (when not empty) and from a time
    // on (a date or date and time as yyyy-MM-dd[ HH:mm:ss], when not empty).
    QList<Entry> entries(const QString& account = {}, const QString& since = {});

private:
    QMutex m_lock;
    SqliteHandle m_db;
};

} // namespace kegui::embedded
