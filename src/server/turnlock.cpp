/*
 * Admits lock requests strictly by ticket. Each caller waits until its ticket is the one being
 * served and the lock is free for its kind. It then moves m_serving past its own ticket and any
 * abandoned ones. A caller that times out either passes its turn on or marks its ticket as
 * abandoned.
 */
#include "turnlock.h"

#include <QDeadlineTimer>

namespace kegui::server {

bool TurnLock::lock(bool exclusive, int ms) {
    const QDeadlineTimer deadline(ms);
    const QMutexLocker locked(&m_mutex);
    const quint64 ticket = m_issued++;
    auto free = [&] { return !m_writer && (!exclusive || m_readers == 0); };
    while (ticket != m_serving || !free()) {
        // After a timeout the turn is checked again, since it may have come at that moment.
        if (!m_changed.wait(&m_mutex, deadline) && (ticket != m_serving || !free())) {
            if (ticket == m_serving) {
                ++m_serving;
                skipAbandoned();
            } else {
                m_abandoned.insert(ticket);
            }
            m_changed.wakeAll();
            return false;
        }
    }
    ++m_serving;
    skipAbandoned();
    if (exclusive)
        m_writer = true;
    else
        ++m_readers;
    // The next in line may be a read that can join this one.
    m_changed.wakeAll();
    return true;
}

void TurnLock::unlock(bool exclusive) {
    const QMutexLocker locked(&m_mutex);
    if (exclusive)
        m_writer = false;
    else
        --m_readers;
    m_changed.wakeAll();
}

void TurnLock::skipAbandoned() {
    while (m_abandoned.remove(m_serving))
        ++m_serving;
}

} // namespace kegui::server
