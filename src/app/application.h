#pragma once

#include <QApplication>
#include <functional>

namespace kegui {

// Runs `action`; a DbError it raises is shown in the standard error box and
// ends the action, as the event boundary does for a user's click.
void runGuarded(const std::function<void()>& action);

// Sets the fonts every screen and report relies on (never left to fallback).
void applyStandardFonts();

// The event boundary: a DbError that escapes a handler ends that handler and
// is shown through the Prompt.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kegui
