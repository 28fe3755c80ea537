#pragma once

#include "app/application.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QTest>

namespace kegui {
class TDM;
}

namespace kegui::test {

// A Prompt that records every text shown and answers questions from a queue.
// A question with no queued answer fails the running test.
class ScriptedPrompt final : public Prompt {
public:
    enum class Kind { Message, Info, Warning, Question, Error, SaveFile, OpenFile, Directory };
    struct Shown {
        Kind kind;
        QString text;
    };

    ScriptedPrompt() { Prompt::install(this); }
    ~ScriptedPrompt() override { Prompt::install(nullptr); }
    ScriptedPrompt(const ScriptedPrompt&) = delete;
    ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

    void message(const QString& text) override { record(Kind::Message, text); }
    void info(const QString& text) override { record(Kind::Info, text); }
    void warning(const QString& text) override { record(Kind::Warning, text); }
    bool question(const QString& text) override;
    void error(const QString& text) override { record(Kind::Error, text); }
    // Records the caption and answers with the next queued file name (empty:
    // the user cancels).
    QString saveFileName(const QString& caption, const QString&, const QString&) override {
        return chosen(Kind::SaveFile, caption);
    }
    // The open-file and folder dialogs answer from the same queue.
    QString openFileName(const QString& caption, const QString&, const QString&) override {
        return chosen(Kind::OpenFile, caption);
    }
    QString directory(const QString& caption, const QString&) override {
        return chosen(Kind::Directory, caption);
    }

    // Queues the answer to the next question: true is Yes.
    void answer(bool yes) { m_answers.append(yes); }
    // Queues the file or folder name the next file dialog returns.
    void answerFileName(const QString& path) { m_fileNames.append(path); }
    void clear() { m_shown.clear(); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    QStringList errors() const;

private:
    void record(Kind kind, const QString& text) { m_shown.append({kind, text}); }
    QString chosen(Kind kind, const QString& caption) {
        record(kind, caption);
        return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
    }

    QList<Shown> m_shown;
    QList<bool> m_answers;
    QStringList m_fileNames;
};

// Clicks a button as a user would (its connection catches and shows an error
// of the handler).
void click(QAbstractButton* button);
// Runs a handler directly, inside the error boundary.
void act(const std::function<void()>& handler);

// Folds runs of white space to one blank and trims, for comparing statement
// texts whose blanks are free.
QString folded(const QString& sql);

// The statements the client sent since the log was last cleared, folded; a
// batch that guards its statements one by one (ending in "select 1 as done")
// counts as its statements, without the transaction and the guards.
QStringList sentStatements(const TDM& dm);
// Those of them that start with `head`.
QStringList sentStartingWith(const TDM& dm, const QString& head,
                             Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Those of them that start with one of `heads`, in the order they were sent.
QStringList sentStartingWith(const TDM& dm, const QStringList& heads);

} // namespace kegui::test

// A test main that runs the test object in the application, with the
// standard fonts.
#define KEGUI_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char** argv) {                                                              \
        kegui::Application app(argc, argv);                                                        \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
