#pragma once

#include <QApplication>

namespace kegui {

// Sets the fonts every screen and report relies on (never left to fallback).
void applyStandardFonts();

// The application. Handlers catch their own errors at the connection
// (guarded.h); notify only logs, as a last resort, what escaped one.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kegui
