#pragma once

#include "queryshape.h"
#include "translator.h"

#include <QPair>
#include <QStringList>

#include <vector>

namespace kegui::tsql {

// SQL Server carries the constants a query's WHERE clause fixes through the
// join equalities into the arms of a UNION derived table; SQLite builds such
// a table whole before it joins it. ConstantPushdown does what SQL Server
// does, on the shape of the query the translator records, by adding those
// constant conditions to the WHERE clause of every arm. It adds only
// conditions the rest of the query already implies, so no result changes.

class ConstantPushdown {
public:
    ConstantPushdown(const QueryShapes& shapes, const ColumnTypes* columns);
    // `sql` with every mark replaced: by the conditions added to that select,
    // or by nothing.
    QString apply(const QString& sql);

private:
    enum class Class { Unknown, Text, Number };
    struct Constant {
        QString sql;
        Class type = Class::Unknown;
    };
    using Constants = QList<Constant>;
    using Node = QPair<int, QString>; // source index, column name

    void plan(int select, const QList<Constants>& fixedOutputs);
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
