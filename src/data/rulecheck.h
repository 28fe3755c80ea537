#pragma once

#include "rulesheet.h"

#include <QList>
#include <QString>

namespace kegui {

// One thing in a unit's rules that does not add up, and where it is mended.
struct RuleFinding {
    enum Severity { Error, Warning };
    // The sheet on which the row can be mended.
    enum Place {
        RuleBasics,     // 基本資料維護
        Program,        // 學程基本資料, the program's row
        ProgramSubject, // 科目明細維護, the program's subjects (the subject's row)
        SubjectChoice,  // 科目N選M, the group
        SubjectGroup,   // 課群或學群(領域)維護, the group
        Application,    // 基礎學程適用系所維護, the program's departments
        ProgramChoice,  // 專業選修學程N選M
    };
    Severity severity = Error;
    Place place = Program;
    QString text;
    qlonglong program = 0;
    qlonglong subject = 0;
    // The N-choose-M group or subject group.
    qlonglong id = 0;
};

QString severityName(RuleFinding::Severity severity);

// The findings of the unit's rules, errors first. Reads nothing more.
QList<RuleFinding> checkRules(const RuleSheet& sheet);

} // namespace kegui
