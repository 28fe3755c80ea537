#pragma once

#include <QEvent>
#include <QMetaMethod>
#include <QObject>
#include <functional>
#include <type_traits>
#include <utility>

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

namespace guarded_detail {

// One emitChained under way: while its signal runs, a failing receiver's
// error is kept here and raised again in the sender once the signal returns.
class ChainedSend {
public:
    ChainedSend(const QObject* sender, const QMetaMethod& signal);
    ~ChainedSend();
    ChainedSend(const ChainedSend&) = delete;
    ChainedSend& operator=(const ChainedSend&) = delete;
    // Raises the error a receiver left, if any.
    void finish();
};

// Runs a receiver of `signal` from `sender`: as a step of the innermost
// emitChained when that one sends it, else inside the error boundary.
void runChained(const QObject* sender, const QMetaMethod& signal,
                const std::function<void()>& handler);

template <typename Receiver, typename R, typename Class, typename... Args>
auto chainedMemberSlot(const QObject* sender, const QMetaMethod& signal, Receiver* receiver,
                       R (Class::*handler)(Args...)) {
    return [sender, signal, receiver, handler](Args... args) {
        runChained(sender, signal, [&] { (receiver->*handler)(args...); });
    };
}

template <typename Functor, typename R, typename Class, typename... Args>
auto chainedFunctorSlot(const QObject* sender, const QMetaMethod& signal, Functor functor,
                        R (Class::*)(Args...) const) {
    return [sender, signal, functor = std::move(functor)](Args... args) {
        runChained(sender, signal, [&] { functor(args...); });
    };
}

} // namespace guarded_detail

// A signal by which one page makes another do something as a step of its own
// handler, as the tree click has the window run the fetch. The window
// connects it with connectChained and the page sends it with emitChained: a
// failure in the receiving handler then ends the sending handler too, as a
// direct call would, without crossing Qt's signal frames. Sent with a plain
// emit, the receiver runs inside the error boundary like connectGuarded's.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectChained(const Sender* sender, Signal signal, Receiver* receiver,
                                       Handler handler) {
    const QMetaMethod sent = QMetaMethod::fromSignal(signal);
    if constexpr (std::is_member_function_pointer_v<Handler>)
        return QObject::connect(sender, signal, receiver,
                                guarded_detail::chainedMemberSlot(sender, sent, receiver, handler));
    else
        return QObject::connect(sender, signal, receiver,
                                guarded_detail::chainedFunctorSlot(sender, sent, std::move(handler),
                                                                   &Handler::operator()));
}

template <typename Sender, typename... Params, typename... Args>
void emitChained(Sender* sender, void (Sender::*signal)(Params...), Args&&... args) {
    guarded_detail::ChainedSend send(sender, QMetaMethod::fromSignal(signal));
    (sender->*signal)(std::forward<Args>(args)...);
    send.finish();
}

// Passes every event `watched` receives to `handler` inside the error
// boundary before the object itself sees it; `handler` returns true to stop
// the event there. The filter belongs to `watched`.
void filterGuarded(QObject* watched, std::function<bool(QEvent*)> handler);

} // namespace kegui
