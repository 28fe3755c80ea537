/*
 * Counts failed logins per account and per client address in two maps, and refuses a key for
 * lockMs once it reaches maxFailures failures. refuses only reads the maps. failed first drops
 * stale records, then counts both keys. succeeded clears only the account's record, so the address
 * keeps its count.
 */
#include "throttle.h"

namespace kegui::server {
namespace {

// A run of failures older than this starts again from nothing.
constexpr qint64 forgetAfterMs = 15 * 60000;

// Accounts are matched trimmed and lower-cased, so " Alice" and "alice" share one record.
QString accountKey(const QString& account) {
    return account.trimmed().toLower();
}

} // namespace

bool LoginThrottle::locked(const QHash<QString, Record>& records, const QString& key, qint64 now) {
    const auto it = records.constFind(key);
    return it != records.constEnd() && it->lockedUntil > now;
}

// A gap of more than 15 minutes since the last failure restarts the count. The fifth failure sets
// a 60-second lock and resets the count to zero.
void LoginThrottle::count(QHash<QString, Record>& records, const QString& key, qint64 now) {
    Record& record = records[key];
    if (now - record.lastFailure > forgetAfterMs)
        record.failures = 0;
    record.lastFailure = now;
    if (++record.failures >= maxFailures) {
        record.failures = 0;
        record.lockedUntil = now + lockMs;
    }
}

bool LoginThrottle::refuses(const QString& account, const QString& address, qint64 now) const {
    return locked(m_accounts, accountKey(account), now) || locked(m_addresses, address, now);
}

void LoginThrottle::failed(const QString& account, const QString& address, qint64 now) {
    forgetStale(now);
    count(m_accounts, accountKey(account), now);
    count(m_addresses, address, now);
}

void LoginThrottle::succeeded(const QString& account, qint64 /*now*/) {
    m_accounts.remove(accountKey(account));
}

void LoginThrottle::forgetStale(qint64 now) {
    for (QHash<QString, Record>* records : {&m_accounts, &m_addresses})
        records->removeIf([now](const QHash<QString, Record>::iterator it) {
            return it->lockedUntil <= now && now - it->lastFailure > forgetAfterMs;
        });
}

} // namespace kegui::server
