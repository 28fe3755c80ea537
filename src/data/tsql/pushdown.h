#pragma once

#include "queryshape.h"
#include "translator.h"

#include <QPair>
#include <QStringList>

#include <vector>

namespace kegui::tsql {

// SQL Server carries the constants a query's WHERE clause fixes through the
// join equalities into its derived tables and the arms of their unions;
// SQLite builds a derived table it cannot merge into the query (a UNION, or
// one on the right of a LEFT JOIN) whole before it joins it. ConstantPushdown
// does what SQL Server does, on the shape of the query the translator
// records, by adding those constant conditions to the WHERE clause of every
// arm (a plain derived select is an arm of its own). It adds only conditions
// the rest of the query already implies, so no result changes.

class ConstantPushdown {
public:
    ConstantPushdown(const QueryShapes& shapes, const ColumnTypes* columns);
    // `sql` with every mark replaced: by the conditions added to that select,
    // or by nothing.
    QString apply(const QString& sql);

private:
    enum class Class { Unknown, Text, Number };
    using Constants = QStringList;    // literals as translated
    using Node = QPair<int, QString>; // FROM table index, column name
    class SelectFacts;

    void plan(int select, const QList<Constants>& fixedOutputs);
    void pushInto(int query, const QList<Constants>& constants);
    int resolve(int select, const ColumnName& column) const;
    Class columnClass(int select, int source, const QString& column) const;
    Class outputClass(int query, int position) const;
    int outputPosition(int query, const QString& name) const;
    static Class literalClass(const QString& sql);

    const QueryShapes& m_shapes;
    const ColumnTypes* m_columns;
    std::vector<QStringList> m_added; // per select: conditions added to its WHERE
};

} // namespace kegui::tsql
