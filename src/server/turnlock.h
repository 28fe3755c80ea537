#pragma once

#include <QMutex>
#include <QSet>
#include <QWaitCondition>

namespace kegui::server {

// A read/write lock that admits batches in the order they came: reads side by
// side, a write alone. Under load every session then waits about as long as
// the others, where a plain lock lets an unlucky one wait out its whole limit.
class TurnLock {
public:
    // Waits up to `ms` for the turn; false when it did not come (the place in
    // the line is given up).
    bool lock(bool exclusive, int ms);
    void unlock(bool exclusive);

private:
    void skipAbandoned();

    QMutex m_mutex;
    QWaitCondition m_changed;
    quint64 m_issued = 0;  // tickets handed out
    quint64 m_serving = 0; // the first ticket not yet admitted
    QSet<quint64> m_abandoned;
    int m_readers = 0;
    bool m_writer = false;
};

} // namespace kegui::server
