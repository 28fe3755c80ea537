/*
 * Implements the scripted prompt and the helpers that drive widgets and read what the data module
 * sent. Shown texts and queued answers live in the prompt; sentStatements folds each logged text
 * and splits guarded transaction batches back into single statements.
 */
#include "harness.h"

#include "data/dm.h"

#include <QRegularExpression>

#include <algorithm>

namespace kegui::test {

bool ScriptedPrompt::question(const QString& text) {
    // Recorded before the queue is checked, so an unexpected question still appears in shown().
    record(Kind::Question, text);
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__,
                     __LINE__);
        // An unqueued question counts as No.
        return false;
    }
    // Answers are used in the order they were queued.
    return m_answers.takeFirst();
}

QStringList ScriptedPrompt::texts() const {
    QStringList all;
    for (const Shown& entry : m_shown)
        all.append(entry.text);
    return all;
}

QStringList ScriptedPrompt::errors() const {
    QStringList all;
    for (const Shown& entry : m_shown)
        if (entry.kind == Kind::Error)
            all.append(entry.text);
    return all;
}

void click(QAbstractButton* button) {
    // QVERIFY2 returns from click on failure, so a null or disabled button is never clicked; the
    // failure is recorded.
    QVERIFY2(button, "no such button");
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName() + " is disabled"));
    button->click();
}

void act(const std::function<void()>& handler) {
    runGuarded(handler);
}

// "select  a\n from t " becomes "select a from t".
QString folded(const QString& sql) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(sql).replace(blanks, QStringLiteral(" ")).trimmed();
}

QStringList sentStatements(const TDM& dm) {
    static const QString begin = QStringLiteral("BEGIN TRANSACTION ");
    static const QString end = QStringLiteral(" COMMIT TRANSACTION select 1 as done");
    // Matches " IF (@@ERROR<>0)", an optional " OR (@@ROWCOUNT<>1)" and " BEGIN ROLLBACK
    // TRANSACTION RETURN END", then a blank or the end of the text.
    static const QRegularExpression guard(
        QStringLiteral(" IF \\(@@ERROR<>0\\)( OR \\(@@ROWCOUNT<>1\\))? BEGIN ROLLBACK "
                       "TRANSACTION RETURN END( |$)"));
    QStringList statements;
    for (const QString& text : dm.statementLog()) {
        const QString sql = folded(text);
        // "BEGIN TRANSACTION insert A <guard> insert B <guard> COMMIT TRANSACTION select 1 as
        // done" loses its head and tail, leaving "insert A <guard> insert B <guard>", which splits
        // into "insert A" and "insert B"; the empty tail is dropped.
        if (sql.startsWith(begin) && sql.endsWith(end))
            statements << sql.mid(begin.size(), sql.size() - begin.size() - end.size())
                              .split(guard, Qt::SkipEmptyParts);
        else
            statements << sql;
    }
    return statements;
}

QStringList sentStartingWith(const TDM& dm, const QString& head, Qt::CaseSensitivity cs) {
    QStringList found;
    for (const QString& sql : sentStatements(dm))
        if (sql.startsWith(head, cs))
            found << sql;
    return found;
}

// A statement is listed once even when several heads match it.
QStringList sentStartingWith(const TDM& dm, const QStringList& heads) {
    QStringList found;
    for (const QString& sql : sentStatements(dm))
        if (std::any_of(heads.begin(), heads.end(),
                        [&](const QString& head) { return sql.startsWith(head); }))
            found << sql;
    return found;
}

} // namespace kegui::test
