#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace kegui {

class TDM;

// A unit's whole rule sheet of one rule year, read in one go, for the year
// tools: what two years differ in, and what does not add up.
struct SheetSubject {
    qlonglong sysno = 0;
    QString code;
    QString name;
    QString engname;
    double credit = 0;
    QString level;
    QString seme;
    QString mustSele;
    QString note;
    int seq = 0;
};

struct SheetProgram {
    qlonglong id = 0;
    qlonglong dna = 0;
    QString type;
    QString mustSele;
    double credit = 0;
    QString name;
    QString engname;
    QString memo;
    QString engmemo;
    QString note;
    int seq = 0;
    // A college's foundation program that applies to this department.
    bool applied = false;
    QList<SheetSubject> subjects;

    const SheetSubject* subject(qlonglong sysno) const;
};

struct SheetPrerequisite {
    qlonglong program = 0;
    qlonglong sysno = 0;
    QString type; // "*" prerequisite, "#" background
    qlonglong pre = 0;
};

struct SheetSubjectChoice {
    qlonglong id = 0;
    qlonglong program = 0;
    int n = 0;
    int m = 0;
    double leastCredit = 0;
    int seq = 0;
    QList<qlonglong> members;
};

struct SheetGroup {
    qlonglong id = 0;
    QString name;
    QString engname;
    int seq = 0;
    // Program and subject of each membership.
    QList<QPair<qlonglong, qlonglong>> members;
};

struct SheetProgramChoice {
    qlonglong id = 0;
    int n = 0;
    int m = 0;
    QList<qlonglong> members;
};

// A foundation program applied to a department's class.
struct SheetApplication {
    qlonglong program = 0;
    QString collegeId;
    QString classId;
    QString depyrCode;
    QString className;
    double credit = 0;
};

struct SheetBasics {
    bool present = false;
    double graduateCredit = 0;
    double mustCredit = 0;
    double generalCredit = 0;
    QString memo;
    QString engmemo;
};

struct SheetSubjectName {
    QString code;
    QString name;
    double credit = 0;
};

struct RuleSheet {
    QString ruleYear;
    QString depId;
    QString depyrCode;
    SheetBasics basics;
    QList<SheetProgram> programs;
    QList<SheetPrerequisite> prerequisites;
    QList<SheetSubjectChoice> subjectChoices;
    QList<SheetGroup> groups;
    QList<SheetProgramChoice> programChoices;
    QList<SheetApplication> applications;
    // Every subject the sheet names (prerequisites and group members outside
    // the programs included), by system number.
    QHash<qlonglong, SheetSubjectName> subjectNames;

    const SheetProgram* program(qlonglong id) const;
    // "name (code)" of a subject the sheet names, or its number.
    QString subjectLabel(qlonglong sysno) const;
};

// Reads the rules of the unit (dep_id, depyr_code) in `ruleYear`.
RuleSheet readRuleSheet(TDM& dm, const QString& ruleYear, const QString& depId,
                        const QString& depyrCode);

// The year code the unit `depyrCode` of `ruleYear` has in `otherYear`
// (through the year trace), or "" when it has none.
QString unitCodeInYear(TDM& dm, const QString& ruleYear, const QString& depyrCode,
                       const QString& otherYear);

// program_id → program_dna of every program of the unit's line in any year.
QHash<qlonglong, qlonglong> readLineage(TDM& dm, const QString& ruleYear, const QString& depyrCode);

} // namespace kegui
