#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <type_traits>

// The error boundary. A failing statement throws DbError; Qt's signal and
// event frames cannot carry an exception, so every handler that can reach a
// statement is connected through these helpers, which catch it before it
// leaves the handler and show it in the standard error box.
namespace kegui {

// Runs `handler`; an exception it raises ends it there and is shown through
// the Prompt (a refusal of unsafe input as that refusal, anything else in the
// error box). True when the handler ran to its end.
bool runGuarded(const std::function<void()>& handler);

// Tells, after it was shown, of every failure the boundary caught, so that
// panels can put their buttons back in line with their mode.
class ErrorBoundary final : public QObject {
    Q_OBJECT
public:
    static ErrorBoundary& instance();

signals:
    void failed();

private:
    ErrorBoundary() = default;
};

namespace guarded_detail {

template <typename Receiver, typename R, typename Class, typename... Args>
auto memberSlot(Receiver* receiver, R (Class::*handler)(Args...)) {
    return
        [receiver, handler](Args... args) { runGuarded([&] { (receiver->*handler)(args...); }); };
}

template <typename Functor, typename R, typename Class, typename... Args>
auto functorSlot(Functor functor, R (Class::*)(Args...) const) {
    return [functor = std::move(functor)](Args... args) { runGuarded([&] { functor(args...); }); };
}

} // namespace guarded_detail

// connect() whose slot runs inside the error boundary. `handler` is a method
// of `receiver` or a lambda; the connection ends with `receiver`.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, Receiver* receiver,
                                       Handler handler) {
    if constexpr (std::is_member_function_pointer_v<Handler>)
        return QObject::connect(sender, signal, receiver,
                                guarded_detail::memberSlot(receiver, handler));
    else
        return QObject::connect(
            sender, signal, receiver,
            guarded_detail::functorSlot(std::move(handler), &Handler::operator()));
}

// Passes every event `watched` receives to `handler` inside the error
// boundary before the object itself sees it; `handler` returns true to stop
// the event there. The filter belongs to `watched`.
void filterGuarded(QObject* watched, std::function<bool(QEvent*)> handler);

} // namespace kegui
