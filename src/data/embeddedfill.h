#pragma once

#include "embeddeddb.h"

#include <QList>
#include <QString>

struct sqlite3;

// What creates and fills a new embedded database; used by embeddeddb.cpp.
namespace kegui::embedded {

inline constexpr int firstYear = 96;
inline constexpr int lastYear = 115;

// The schema text (db/schema.sql).
const char* schemaSql();

// The shared configuration rows, program types, unit types, roles and staff.
// Returns the staff's login accounts (without passwords).
QList<DemoAccount> fillCommonData(sqlite3* db);

// 國立翠峰大學, years 96 to 115, with the data of a handful of units.
void fillDemoData(sqlite3* db);

// A whole university per `factor`, for benchmarks.
void fillScaleData(sqlite3* db, int factor);

// The staff's role assignments (prog_role_member.ident) that units are given to.
enum class Assignee {
    None = 0,
    Science = 2,
    Humanities = 3,
    Education = 4,
    Departed = 5,
    OtherSystem = 8,
};

// The unit tree as the academic master data holds it. A class is a row of
// type B (or M, P) under a department or college; groups are rows of type G
// under a class.
struct ClassDef {
    char type = 'B';
    int number = 1;
    QString name;
    QString s1Class;
    QList<ClassDef> groups;
    int from = firstYear;
    int to = lastYear;
};

struct DepartmentDef {
    QString code; // four characters, the unit code (sub_class.class_id)
    QString name;
    QString shortName;
    QList<ClassDef> classes;
    int from = firstYear;
    Assignee assignee = Assignee::None;
};

struct CollegeDef {
    QString code;
    QString name;
    QString location;
    QList<ClassDef> classes; // the college's own classes, the first one its rules' unit
    QList<DepartmentDef> departments;
    Assignee assignee = Assignee::None;
};

// Year code of a unit: its unit code, the year in three digits, the type
// letter and four digits; class codes are thus 12 characters long and begin
// with the unit code. A group's number is its class number × 100 + its own.
QString depyrCode(const QString& unitCode, int year, char type, int number = 0);

// Writes the unit tree of every year from `from` to `to` (the university as
// X, its teaching units as Y, then the colleges), the unit-year traces of
// every class and group, the sub_class rows and the staff assignments.
void writeUnitTree(sqlite3* db, const QList<CollegeDef>& colleges, int from, int to);

// The INSERTs of the rules tables that the demo and the scale fill both
// write, bound by position; the dates are bound once for create and update.
struct RuleInserts {
    explicit RuleInserts(sqlite3* db);
    Statement program;
    Statement subject;
    Statement relation;
    Statement use;
    Statement subjectUse;
    Statement programChoice;
    Statement programMember;
    Statement subjectChoice;
    Statement subjectMember;
    Statement previous;
    Statement group;
    Statement groupMember;
    Statement basic;
};

// Dates as SQL Server's getdate() gives them.
QString stamp(int year, int minute);

// Per-year counters behind the unique keys of pGetUniqueKey: a key is
// year × 10000000 + a number that starts at 1 in every year.
class KeyCounters {
public:
    long long next(int family, int table, int year);
    void store(sqlite3* db) const;

private:
    struct Counter {
        int family;
        int table;
        int year;
        long long last;
    };
    QList<Counter> m_counters;
};

} // namespace kegui::embedded
