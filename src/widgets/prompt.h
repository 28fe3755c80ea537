#pragma once

#include <QString>

class QWidget;

namespace kegui {

// The one way the system talks to the user in a box. Production shows
// QMessageBox; tests install a scripted prompt that records every text.
class Prompt {
public:
    virtual ~Prompt() = default;

    // A plain message box with an OK button (the usual refusal or notice).
    virtual void message(const QString& text) = 0;
    virtual void info(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    // Yes/No without an icon, as asked before deletes. True means Yes.
    virtual bool question(const QString& text) = 0;
    // The standard error box for a failed statement.
    virtual void error(const QString& text) = 0;
    // The file to save an export to; empty when the user cancels.
    virtual QString saveFileName(const QString& caption, const QString& suggested,
                                 const QString& filter);
    // An existing file to open; empty when the user cancels.
    virtual QString openFileName(const QString& caption, const QString& start,
                                 const QString& filter);
    // A folder; empty when the user cancels.
    virtual QString directory(const QString& caption, const QString& start);

    static Prompt& current();
    // Installs `prompt` for the whole process (not owned); nullptr restores
    // the message-box prompt.
    static void install(Prompt* prompt);
};

inline Prompt& prompt() {
    return Prompt::current();
}

class MessageBoxPrompt final : public Prompt {
public:
    void message(const QString& text) override;
    void info(const QString& text) override;
    void warning(const QString& text) override;
    bool question(const QString& text) override;
    void error(const QString& text) override;
    QString saveFileName(const QString& caption, const QString& suggested,
                         const QString& filter) override;
    QString openFileName(const QString& caption, const QString& start,
                         const QString& filter) override;
    QString directory(const QString& caption, const QString& start) override;
};

} // namespace kegui
