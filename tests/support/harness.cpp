#include "harness.h"

#include <QRegularExpression>

namespace kegui::test {

bool ScriptedPrompt::question(const QString& text) {
    record(Kind::Question, text);
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__,
                     __LINE__);
        return false;
    }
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
    QVERIFY2(button, "no such button");
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName() + " is disabled"));
    button->click();
}

void act(const std::function<void()>& handler) {
    runGuarded(handler);
}

QString folded(const QString& sql) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(sql).replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace kegui::test
