#include "application.h"

#include <QFont>
#include <QLoggingCategory>
#include <exception>

namespace kegui {
namespace {

Q_LOGGING_CATEGORY(lcApplication, "kegui.application")

} // namespace

void applyStandardFonts() {
    QFont font(QStringLiteral("Noto Sans CJK TC"), 10);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    // No display name: the platform would append it to every window caption.
    setApplicationName(QStringLiteral("kegui"));
    setApplicationVersion(QStringLiteral(KEGUI_VERSION));
    applyStandardFonts();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // An exception here has already unwound through Qt's frames: a handler
    // was connected without the boundary. Log it rather than end the program.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        qCCritical(lcApplication) << "an error escaped its handler:" << error.what();
    } catch (...) {
        qCCritical(lcApplication) << "an unknown error escaped its handler";
    }
    return false;
}

} // namespace kegui
