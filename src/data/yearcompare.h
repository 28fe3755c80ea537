#pragma once

#include "rulesheet.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kegui {

// One difference between a unit's rules of two years.
struct YearChange {
    enum Kind { Added, Removed, Changed };
    Kind kind = Changed;
    // "課規基本資料", a program's name, "課群或學群", "學程N選M" or "基礎學程適用系所".
    QString section;
    // The row within the section ("" for the section itself): a subject, a
    // prerequisite, a group.
    QString item;
    // The field that changed ("" when the whole row came or went).
    QString field;
    QString before;
    QString after;

    bool operator==(const YearChange&) const = default;
};

struct YearComparison {
    QString olderYear;
    QString newerYear;
    QList<YearChange> changes;

    int count(YearChange::Kind kind) const;
    // "新增 3　刪除 1　修改 5"
    QString counts() const;
};

QString changeKindName(YearChange::Kind kind);

// What changed from `older` to `newer`. Programs are matched by their
// lineage (program_id → program_dna of the unit's programs in any year; a
// program continues the one its chain of program_dna reaches), and failing
// that by name; subjects within a program by course code, else by name and
// credits. Memo texts are compared line by line.
YearComparison compareSheets(const RuleSheet& older, const RuleSheet& newer,
                             const QHash<qlonglong, qlonglong>& lineage);

} // namespace kegui
