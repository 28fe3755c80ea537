/*
 * Handlers run inside an error boundary here. runGuarded catches an exception, shows it through
 * the Prompt according to its kind and emits ErrorBoundary::failed. GuardedFilter wraps an event
 * filter the same way. Chained sends keep a stack of Send records: emitChained pushes one, and
 * runChained runs a matching receiver outside the boundary, storing its first failure. finish
 * rethrows that failure in the sender after the signal returns.
 */
#include "guarded.h"

#include "data/dberror.h"
#include "prompt.h"

#include <exception>
#include <vector>

namespace kegui {
namespace {

// Runs the filter's handler inside the boundary.
class GuardedFilter final : public QObject {
public:
    GuardedFilter(QObject* watched, std::function<bool(QEvent*)> handler)
        : QObject(watched)
        , m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        bool stop = false;
        // When the handler throws, stop stays false, so the event still reaches the object.
        runGuarded([&] { stop = m_handler(event); });
        return stop;
    }

private:
    std::function<bool(QEvent*)> m_handler;
};

} // namespace

ErrorBoundary& ErrorBoundary::instance() {
    static ErrorBoundary boundary;
    return boundary;
}

bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const UnsafeInputError& refusal) {
        // Unsafe-input refusals are caught first and shown as a message, not in the error box.
        prompt().message(refusal.message());
    } catch (const DbError& error) {
        prompt().error(error.message());
    } catch (const std::exception& error) {
        prompt().error(QString::fromLocal8Bit(error.what()));
    }
    emit ErrorBoundary::instance().failed();
    return false;
}

void filterGuarded(QObject* watched, std::function<bool(QEvent*)> handler) {
    watched->installEventFilter(new GuardedFilter(watched, std::move(handler)));
}

namespace guarded_detail {
namespace {

struct Send {
    const QObject* sender;
    QMetaMethod signal;
    std::exception_ptr failure;
};

// The emitChained calls under way, innermost last (all on the GUI thread).
std::vector<Send>& sends() {
    static std::vector<Send> underWay;
    return underWay;
}

} // namespace

ChainedSend::ChainedSend(const QObject* sender, const QMetaMethod& signal) {
    sends().push_back({sender, signal, nullptr});
}

ChainedSend::~ChainedSend() {
    sends().pop_back();
}

void ChainedSend::finish() {
    // The failure is cleared before it is rethrown. The destructor still pops the record as the
    // exception unwinds.
    if (std::exception_ptr failure = std::exchange(sends().back().failure, nullptr))
        std::rethrow_exception(failure);
}

void runChained(const QObject* sender, const QMetaMethod& signal,
                const std::function<void()>& handler) {
    std::vector<Send>& underWay = sends();
    // A plain emit, or a signal other than the innermost chained one, runs its receiver in the
    // boundary.
    if (underWay.empty() || underWay.back().sender != sender || underWay.back().signal != signal) {
        runGuarded(handler);
        return;
    }
    // An index is kept rather than a reference because the handler may push nested sends and
    // reallocate the vector.
    const std::size_t send = underWay.size() - 1;
    // After a failed receiver the sender's handler has ended: no other runs.
    if (underWay[send].failure)
        return;
    try {
        handler();
    } catch (...) {
        // Only the first failure is kept, since later receivers of this send are skipped.
        underWay[send].failure = std::current_exception();
    }
}

} // namespace guarded_detail

} // namespace kegui
