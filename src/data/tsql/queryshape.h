#pragma once

#include <QList>
#include <QString>

#include <vector>

namespace kegui::tsql {

// What the translator records of a statement's queries for ConstantPushdown
// (pushdown.h): the tables of each FROM clause, the equalities the WHERE and
// ON conditions imply, and the select lists.

// A column as written: the table alias (empty when unqualified) and its name,
// both lower case.
struct ColumnName {
    QString table;
    QString name;
};

// One side of an equality: a bare column, or a literal as it was translated
// for the column it meets. Anything else is neither.
struct Operand {
    enum class Kind { Other, Column, Literal };
    Kind kind = Kind::Other;
    ColumnName column;
    QString sql;
};

// A condition of the form a = b that holds wherever the condition containing
// it holds.
struct Equality {
    Operand left;
    Operand right;
};

enum class JoinKind { First, Cross, Inner, Left, Right, Full };

// A table of a FROM clause.
struct TableSource {
    QString alias;    // lower case: the alias, or the table's own name
    QString tableKey; // base table: "schema.table" as in ColumnTypes, lower case
    int query = -1;   // derived table: index into QueryShapes::queries
    JoinKind join = JoinKind::First;
    QList<Equality> on; // what the join condition implies
};

// A column of a select list.
struct OutputColumn {
    QString name; // lower case; empty for a computed value without alias
    bool bare = false;
    ColumnName column; // when bare
    QString sql;       // when bare: the column as translated
};

// One SELECT ... FROM ... WHERE ... of a query.
struct SelectShape {
    QList<TableSource> sources;
    QList<Equality> where;
    QList<OutputColumn> outputs;
    bool outputsKnown = true; // no * in the select list
    bool simple = true;       // no DISTINCT, TOP, GROUP BY, HAVING or aggregate
    bool derivedArm = false;  // an arm of a derived table's query
};

// The selects of a query, joined by set operators.
struct QueryShape {
    QList<int> arms;       // indexes into QueryShapes::selects
    bool unionOnly = true; // UNION or UNION ALL only, without ORDER BY or TOP
};

// The shape of one translated statement.
struct QueryShapes {
    std::vector<SelectShape> selects;
    std::vector<QueryShape> queries;
};

// Marks in the translated text where a select's WHERE clause may grow: around
// the condition of a select with WHERE, or at its end without one. They use
// noncharacters, so the translator emits them only for a text that holds none.
QString whereOpenMark(int select);
QString whereCloseMark(int select);
QString whereEndMark(int select);
bool holdsMarks(const QString& text);

} // namespace kegui::tsql
