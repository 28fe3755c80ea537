#pragma once

#include <QHash>
#include <QString>

namespace kegui::server {

// Slows password guessing: after `maxFailures` failed logins in a row, an
// account, and separately an address, is refused for `lockMs` whatever the
// password. Times are milliseconds of a monotonic clock.
class LoginThrottle {
public:
    static constexpr int maxFailures = 5;
    static constexpr qint64 lockMs = 60000;

    bool refuses(const QString& account, const QString& address, qint64 now) const;
    void failed(const QString& account, const QString& address, qint64 now);
    void succeeded(const QString& account, qint64 now);

private:
    struct Record {
        int failures = 0;
        qint64 lockedUntil = 0;
        qint64 lastFailure = 0;
    };
    static bool locked(const QHash<QString, Record>& records, const QString& key, qint64 now);
    static void count(QHash<QString, Record>& records, const QString& key, qint64 now);
    void forgetStale(qint64 now);

    QHash<QString, Record> m_accounts;
    QHash<QString, Record> m_addresses;
};

} // namespace kegui::server
