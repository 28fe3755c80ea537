/*
 * Catches whatever a handler throws before it can reach Qt's signal or event frames. runGuarded
 * shows a DbError's message, or a std::exception's text, in the Prompt's error box, then emits
 * ErrorBoundary::failed. GuardedFilter sends event filters through the same path.
 */
#include "guarded.h"

#include "data/dberror.h"
#include "prompt.h"

namespace kegui {
namespace {

// Runs the filter's handler inside the boundary.
class GuardedFilter final : public QObject {
public:
    // The filter is a child of the watched object, so it is deleted along with that object.
    GuardedFilter(QObject* watched, std::function<bool(QEvent*)> handler)
        : QObject(watched)
        , m_handler(std::move(handler)) {}

protected:
    // When the handler throws, `stop` keeps its false, so the event still goes on to the watched
    // object.
    bool eventFilter(QObject*, QEvent* event) override {
        bool stop = false;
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

} // namespace kegui
