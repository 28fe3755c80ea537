#include "application.h"

#include <QFont>
#include <QIcon>
#include <QLoggingCategory>
#include <exception>

// The icons live in the static UI library: their resource must be pulled in
// by name, from outside any namespace.
static void loadIconResource() {
    Q_INIT_RESOURCE(icons);
}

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
    // The desktop file's name, so that the desktop shows its icon and name.
    setDesktopFileName(QStringLiteral("org.kegui.Kegui"));
    loadIconResource();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/kegui-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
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
