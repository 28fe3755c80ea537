#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kegui::test {

// What desks of an office do at once through one kegui-server: each logs in
// on its own thread and makes its edits on the unit given: a program added
// with a new key, that program's note changed, a subject added to it with a
// new key in one transaction, its subjects renumbered; round after round.
struct Office {
    quint16 port = 0;
    QString caFile;
    QString account;
    QString password;
    QString ruleYear;
    QString depId;
    QString depyrCode;
};

struct DeskResult {
    QStringList programKeys;
    QStringList subjectKeys;
    QList<qint64> statementNs; // how long each statement took, in nanoseconds
    QString error;             // the first failure, if any
};

QList<DeskResult> runOffice(const Office& office, int desks, int editsPerDesk);

} // namespace kegui::test
