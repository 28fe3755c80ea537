#include "pushdown.h"

#include <QHash>

namespace kegui::tsql {

namespace {

constexpr char16_t markStart = 0xFDD0;
constexpr char16_t markOpen = 0xFDD1;
constexpr char16_t markClose = 0xFDD2;
constexpr char16_t markEnd = 0xFDD3;

QString mark(int select, char16_t kind) {
    return QChar(markStart) + QString::number(select) + QChar(kind);
}

// Columns joined by equalities: each set knows the constants one of its
// columns is fixed to.
class EqualColumns {
public:
    int find(int node) {
        while (m_parent[node] != node)
            node = m_parent[node] = m_parent[m_parent[node]];
        return node;
    }
    int add() {
        m_parent.append(int(m_parent.size()));
        m_constants.append(QStringList());
        return int(m_parent.size()) - 1;
    }
    void unite(int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        m_parent[b] = a;
        for (const QString& c : std::as_const(m_constants[b]))
            fix(a, c);
    }
    void fix(int node, const QString& constant) {
        QStringList& set = m_constants[find(node)];
        if (!set.contains(constant))
            set.append(constant);
    }
    QStringList constants(int node) { return m_constants[find(node)]; }

private:
    QList<int> m_parent;
    QList<QStringList> m_constants;
};

} // namespace

QString whereOpenMark(int select) {
    return mark(select, markOpen);
}

QString whereCloseMark(int select) {
    return mark(select, markClose);
}

QString whereEndMark(int select) {
    return mark(select, markEnd);
}

bool holdsMarks(const QString& text) {
    return text.contains(QChar(markStart));
}

ConstantPushdown::ConstantPushdown(const QueryShapes& shapes, const ColumnTypes* columns)
    : m_shapes(shapes)
    , m_columns(columns) {}

QString ConstantPushdown::apply(const QString& sql) {
    m_added.assign(m_shapes.selects.size(), {});
    for (size_t i = 0; i < m_shapes.selects.size(); ++i)
        if (!m_shapes.selects[i].derivedArm)
            plan(int(i), {});

    QString out;
    out.reserve(sql.size() + 64);
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = sql.indexOf(QChar(markStart), from);
        if (start < 0)
            break;
        out += QStringView(sql).mid(from, start - from);
        qsizetype end = start + 1;
        while (sql[end].isDigit())
            ++end;
        const int select = QStringView(sql).mid(start + 1, end - start - 1).toInt();
        const QStringList& added = m_added[size_t(select)];
        const QString conditions = added.join(QStringLiteral(" AND "));
        if (!added.isEmpty()) {
            const char16_t kind = sql[end].unicode();
            if (kind == markOpen)
                out += u'(';
            else if (kind == markClose)
                out += u") AND " + conditions;
            else
                out += u" WHERE " + conditions;
        }
        from = end + 1;
    }
    out += QStringView(sql).mid(from);
    return out;
}

// What every row `select` returns satisfies decides which constants reach its
// derived tables. `fixedOutputs` holds, per select-list position, constants
// the enclosing query fixes that column to, as if written in the WHERE clause.
void ConstantPushdown::plan(int select, const QList<Constants>& fixedOutputs) {
    const SelectShape& s = m_shapes.selects[size_t(select)];
    const int count = int(s.sources.size());
    QList<QList<Constants>> pushed(count);

    bool outerOnRight = false;
    for (const TableSource& t : s.sources)
        outerOnRight = outerOnRight || t.join == JoinKind::Right || t.join == JoinKind::Full;
    // Rows that RIGHT or FULL JOIN keep are beyond these rules: nothing moves.
    if (!outerOnRight) {
        // Facts that hold in every row returned: the WHERE clause, the fixed
        // outputs, every inner join's condition, and the condition of a LEFT
        // JOIN whose table some fact proves present (a column equal to
        // something is not NULL, so that row was no NULL extension).
        QList<Equality> facts = s.where;
        for (int p = 0; p < fixedOutputs.size() && p < s.outputs.size(); ++p)
            for (const Constant& c : fixedOutputs[p]) {
                Equality e;
                e.left.kind = Operand::Kind::Column;
                e.left.column = s.outputs[p].column;
                e.right.kind = Operand::Kind::Literal;
                e.right.sql = c.sql;
                facts.append(e);
            }
        QList<bool> present(count);
        QList<bool> taken(count);
        for (int i = 0; i < count; ++i)
            present[i] = s.sources[i].join != JoinKind::Left;
        for (bool grew = true; grew;) {
            grew = false;
            for (int i = 0; i < count; ++i)
                if (!taken[i] && present[i]) {
                    facts += s.sources[i].on;
                    taken[i] = grew = true;
                }
            for (const Equality& e : std::as_const(facts))
                for (const Operand* o : {&e.left, &e.right}) {
                    if (o->kind != Operand::Kind::Column)
                        continue;
                    const int source = resolve(select, o->column);
                    if (source >= 0 && !present[source])
                        present[source] = grew = true;
                }
        }

        EqualColumns equal;
        QHash<Node, int> nodes;
        QList<Class> classes;
        auto nodeOf = [&](const Operand& o) -> int {
            if (o.kind != Operand::Kind::Column)
                return -1;
            const int source = resolve(select, o.column);
            if (source < 0)
                return -1;
            const Node key{source, o.column.name};
            if (const auto it = nodes.constFind(key); it != nodes.constEnd())
                return *it;
            const Class type = columnClass(select, source, o.column.name);
            if (type == Class::Unknown)
                return -1;
            const int node = equal.add();
            classes.append(type);
            nodes.insert(key, node);
            return node;
        };
        // A column and what it equals in one fact: a column's node, or the
        // literal that fits the column's type.
        auto relate = [&](const Operand& column, const Operand& other, auto&& onColumn,
                          auto&& onLiteral) {
            const int a = nodeOf(column);
            if (a < 0)
                return;
            if (other.kind == Operand::Kind::Literal) {
                if (literalClass(other.sql) == classes[a])
                    onLiteral(a, other.sql);
            } else if (const int b = nodeOf(other); b >= 0 && classes[b] == classes[a]) {
                onColumn(a, b);
            }
        };
        for (const Equality& e : std::as_const(facts)) {
            const bool leftIsColumn = e.left.kind == Operand::Kind::Column;
            relate(
                leftIsColumn ? e.left : e.right, leftIsColumn ? e.right : e.left,
                [&](int a, int b) { equal.unite(a, b); },
                [&](int a, const QString& sql) { equal.fix(a, sql); });
        }

        for (int i = 0; i < count; ++i) {
            const TableSource& t = s.sources[i];
            if (t.query < 0)
                continue;
            const QueryShape& q = m_shapes.queries[size_t(t.query)];
            const SelectShape& first = m_shapes.selects[size_t(q.arms.first())];
            pushed[i].resize(first.outputs.size());
            for (int p = 0; p < first.outputs.size(); ++p) {
                const QString& name = first.outputs[p].name;
                if (name.isEmpty() || outputPosition(t.query, name) != p)
                    continue;
                QStringList constants;
                if (const auto it = nodes.constFind(Node{i, name}); it != nodes.constEnd())
                    constants = equal.constants(*it);
                // A LEFT JOIN's table, maybe absent: a row that fails its
                // condition is never joined, and the rows its condition meets
                // have the constants the other side is fixed to.
                if (!present[i])
                    for (const Equality& e : t.on)
                        for (const auto& [mine, other] :
                             {std::pair{&e.left, &e.right}, std::pair{&e.right, &e.left}}) {
                            if (mine->kind != Operand::Kind::Column || mine->column.name != name ||
                                resolve(select, mine->column) != i)
                                continue;
                            relate(
                                *mine, *other,
                                [&](int, int b) {
                                    for (const QString& c : equal.constants(b))
                                        if (!constants.contains(c))
                                            constants.append(c);
                                },
                                [&](int, const QString& sql) {
                                    if (!constants.contains(sql))
                                        constants.append(sql);
                                });
                        }
                for (const QString& c : std::as_const(constants))
                    pushed[i][p].append({c, literalClass(c)});
            }
        }
    }

    for (int i = 0; i < count; ++i) {
        const TableSource& t = s.sources[i];
        if (t.query < 0)
            continue;
        const QueryShape& q = m_shapes.queries[size_t(t.query)];
        for (int arm : q.arms) {
            const SelectShape& a = m_shapes.selects[size_t(arm)];
            QList<Constants> armFixed;
            // Filtering a UNION's rows by a column filters each arm's rows by
            // its column in that position, as long as the arm is a plain
            // select of bare columns.
            if (q.unionOnly && a.simple && a.outputsKnown) {
                armFixed.resize(a.outputs.size());
                for (int p = 0; p < pushed[i].size() && p < a.outputs.size(); ++p) {
                    const OutputColumn& out = a.outputs[p];
                    if (!out.bare || pushed[i][p].isEmpty())
                        continue;
                    const int source = resolve(arm, out.column);
                    if (source < 0)
                        continue;
                    const Class type = columnClass(arm, source, out.column.name);
                    for (const Constant& c : std::as_const(pushed[i][p])) {
                        if (c.type != type)
                            continue;
                        armFixed[p].append(c);
                        const QString condition = out.sql + u" = " + c.sql;
                        if (q.arms.size() > 1 && !m_added[size_t(arm)].contains(condition))
                            m_added[size_t(arm)].append(condition);
                    }
                }
            }
            plan(arm, armFixed);
        }
    }
}

// The index of the FROM table `column` belongs to, or -1.
int ConstantPushdown::resolve(int select, const ColumnName& column) const {
    const SelectShape& s = m_shapes.selects[size_t(select)];
    int found = -1;
    for (int i = 0; i < s.sources.size(); ++i) {
        const bool match = column.table.isEmpty()
                               ? columnClass(select, i, column.name) != Class::Unknown
                               : s.sources[i].alias == column.table;
        if (!match)
            continue;
        if (found >= 0)
            return -1; // ambiguous
        found = i;
    }
    return found;
}

ConstantPushdown::Class ConstantPushdown::columnClass(int select, int source,
                                                      const QString& column) const {
    const TableSource& t = m_shapes.selects[size_t(select)].sources[source];
    if (t.query >= 0) {
        const int position = outputPosition(t.query, column);
        return position < 0 ? Class::Unknown : outputClass(t.query, position);
    }
    if (!m_columns)
        return Class::Unknown;
    const auto table = m_columns->tables.constFind(t.tableKey);
    if (table == m_columns->tables.constEnd())
        return Class::Unknown;
    switch (table->value(column, Affinity::Unknown)) {
    case Affinity::Text:
        return Class::Text;
    case Affinity::Integer:
    case Affinity::Real:
        return Class::Number;
    case Affinity::Unknown:
        break;
    }
    return Class::Unknown;
}

// The type the arms of a query agree on for one column: each arm's is that
// of a bare column there.
ConstantPushdown::Class ConstantPushdown::outputClass(int query, int position) const {
    Class type = Class::Unknown;
    for (int arm : m_shapes.queries[size_t(query)].arms) {
        const SelectShape& a = m_shapes.selects[size_t(arm)];
        if (!a.outputsKnown || position >= a.outputs.size() || !a.outputs[position].bare)
            return Class::Unknown;
        const ColumnName& column = a.outputs[position].column;
        const int source = resolve(arm, column);
        const Class armType = source < 0 ? Class::Unknown : columnClass(arm, source, column.name);
        if (armType == Class::Unknown || (type != Class::Unknown && armType != type))
            return Class::Unknown;
        type = armType;
    }
    return type;
}

// Where a derived table's column `name` stands; -1 when it is not one name
// of the first arm's list exactly once.
int ConstantPushdown::outputPosition(int query, const QString& name) const {
    const SelectShape& first =
        m_shapes.selects[size_t(m_shapes.queries[size_t(query)].arms.first())];
    if (!first.outputsKnown)
        return -1;
    int found = -1;
    for (int p = 0; p < first.outputs.size(); ++p) {
        if (first.outputs[p].name != name)
            continue;
        if (found >= 0)
            return -1;
        found = p;
    }
    return found;
}

ConstantPushdown::Class ConstantPushdown::literalClass(const QString& sql) {
    if (sql.startsWith(u'\''))
        return Class::Text;
    if (!sql.isEmpty() && (sql[0].isDigit() || sql[0] == u'-' || sql[0] == u'.'))
        return Class::Number;
    return Class::Unknown;
}

} // namespace kegui::tsql
