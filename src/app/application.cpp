#include "application.h"

#include "data/dberror.h"
#include "widgets/prompt.h"

#include <QFont>

namespace kegui {

void runGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const DbError& error) {
        prompt().error(error.message());
    }
}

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
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace kegui
