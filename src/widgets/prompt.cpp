/*
 * Sends every box and file chooser through one Prompt: current() gives the prompt passed to
 * install() or, when none is installed, a MessageBoxPrompt made on first use and kept for the
 * whole process. The base file and folder methods return an empty string, the same answer as a
 * cancel, so a prompt that does not override them acts as if the user always cancels.
 * MessageBoxPrompt parents each box to the active window and captions it with the application's
 * display name.
 */
#include "prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kegui {
namespace {

// Set by install() and not owned, so the object must outlive its installation or be replaced with
// nullptr first.
Prompt* installed = nullptr;

QWidget* owner() {
    return QApplication::activeWindow();
}

QString caption() {
    return QApplication::applicationDisplayName();
}

} // namespace

Prompt& Prompt::current() {
    static MessageBoxPrompt standard;
    return installed ? *installed : standard;
}

void Prompt::install(Prompt* prompt) {
    installed = prompt;
}

QString Prompt::saveFileName(const QString&, const QString&, const QString&) {
    return {};
}

QString Prompt::openFileName(const QString&, const QString&, const QString&) {
    return {};
}

QString Prompt::directory(const QString&, const QString&) {
    return {};
}

void MessageBoxPrompt::message(const QString& text) {
    // Built by hand rather than through a static helper so the box shows no icon.
    QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok, owner());
    box.exec();
}

void MessageBoxPrompt::info(const QString& text) {
    QMessageBox::information(owner(), caption(), text);
}

void MessageBoxPrompt::warning(const QString& text) {
    QMessageBox::warning(owner(), caption(), text);
}

bool MessageBoxPrompt::question(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Yes | QMessageBox::No,
                    owner());
    // Any answer other than Yes, including closing the box, counts as No.
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxPrompt::error(const QString& text) {
    QMessageBox::critical(owner(), caption(), text);
}

QString MessageBoxPrompt::saveFileName(const QString& caption, const QString& suggested,
                                       const QString& filter) {
    return QFileDialog::getSaveFileName(owner(), caption, suggested, filter);
}

QString MessageBoxPrompt::openFileName(const QString& caption, const QString& start,
                                       const QString& filter) {
    return QFileDialog::getOpenFileName(owner(), caption, start, filter);
}

QString MessageBoxPrompt::directory(const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(owner(), caption, start);
}

} // namespace kegui
