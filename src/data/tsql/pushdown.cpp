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
        const QStringList added =
            size_t(select) < m_added.size() ? m_added[size_t(select)] : QStringList();
        if (!added.isEmpty()) {
            const QString conditions = added.join(QStringLiteral(" AND "));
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

// What holds in every row one select returns: which of its FROM tables are
// present (no LEFT JOIN's NULL extension), and which of their columns equal
// each other and which constants. It rests on the WHERE clause, the
// constants the enclosing query fixes select-list columns to, every inner
// join's condition, and the condition of a LEFT JOIN whose table some of
// these prove present (a column equal to something is not NULL). Only
// columns and literals of one type are related, so equality stays transitive
// under the comparisons SQLite makes.
class ConstantPushdown::SelectFacts {
public:
    SelectFacts(const ConstantPushdown& owner, int select, const QList<Constants>& fixedOutputs)
        : m_owner(owner)
        , m_select(select)
        , m_shape(owner.m_shapes.selects[size_t(select)]) {
        QList<Equality> facts = m_shape.where;
        for (int p = 0; p < fixedOutputs.size() && p < m_shape.outputs.size(); ++p)
            for (const QString& constant : fixedOutputs[p]) {
                Equality e;
                e.left.kind = Operand::Kind::Column;
                e.left.column = m_shape.outputs[p].column;
                e.right.kind = Operand::Kind::Literal;
                e.right.sql = constant;
                facts.append(e);
            }
        const int count = int(m_shape.sources.size());
        // A RIGHT JOIN right after the first table may leave that table out:
        // once a fact proves it present, the join is an inner one.
        m_rightAfterFirst = count > 1 && m_shape.sources[1].join == JoinKind::Right;
        QList<bool> taken(count);
        for (int i = 0; i < count; ++i)
            m_present.append(m_shape.sources[i].join != JoinKind::Left &&
                             !(m_rightAfterFirst && i == 0));
        for (bool grew = true; grew;) {
            grew = false;
            for (int i = 0; i < count; ++i)
                if (!taken[i] && m_present[i] && (!m_rightAfterFirst || i != 1 || m_present[0])) {
                    facts += m_shape.sources[i].on;
                    taken[i] = grew = true;
                }
            for (const Equality& e : std::as_const(facts))
                for (const Operand* o : {&e.left, &e.right}) {
                    const int source = o->kind == Operand::Kind::Column
                                           ? m_owner.resolve(m_select, o->column)
                                           : -1;
                    if (source >= 0 && !m_present[source])
                        m_present[source] = grew = true;
                }
        }
        for (const Equality& e : std::as_const(facts)) {
            const bool leftIsColumn = e.left.kind == Operand::Kind::Column;
            const int a = node(leftIsColumn ? e.left : e.right);
            const Operand& other = leftIsColumn ? e.right : e.left;
            if (a < 0)
                continue;
            if (const QString constant = literalFor(a, other); !constant.isEmpty())
                m_equal.fix(a, constant);
            else if (const int b = node(other); b >= 0 && m_classes[b] == m_classes[a])
                m_equal.unite(a, b);
        }
    }

    // The constants a column of a FROM table is fixed to. Of a LEFT JOIN's
    // table that may be absent, also those its join condition meets: a row
    // that fails the condition is joined to no row.
    Constants constants(int source, const QString& column) {
        Constants found;
        const auto add = [&found](const Constants& more) {
            for (const QString& c : more)
                if (!found.contains(c))
                    found.append(c);
        };
        if (const auto it = m_nodes.constFind(Node{source, column}); it != m_nodes.constEnd())
            add(m_equal.constants(*it));
        if (m_present[source])
            return found;
        for (const Equality& e : m_shape.sources[source].on)
            for (const auto& [side, other] :
                 {std::pair{&e.left, &e.right}, std::pair{&e.right, &e.left}}) {
                if (side->kind != Operand::Kind::Column || side->column.name != column ||
                    m_owner.resolve(m_select, side->column) != source)
                    continue;
                const int a = node(*side);
                if (a < 0)
                    continue;
                if (const QString constant = literalFor(a, *other); !constant.isEmpty())
                    add({constant});
                else if (const int b = node(*other); b >= 0 && m_classes[b] == m_classes[a])
                    add(m_equal.constants(b));
            }
        return found;
    }

    // Whether rows some join keeps are beyond these rules: a FULL JOIN, or a
    // RIGHT JOIN other than one right after the first table, proved present.
    bool beyondRules() const {
        for (int i = 0; i < m_shape.sources.size(); ++i) {
            const JoinKind join = m_shape.sources[i].join;
            if (join == JoinKind::Full || (join == JoinKind::Right && (i != 1 || !m_present[0])))
                return true;
        }
        return false;
    }

private:
    // The set a column operand belongs to; -1 for anything else.
    int node(const Operand& o) {
        if (o.kind != Operand::Kind::Column)
            return -1;
        const int source = m_owner.resolve(m_select, o.column);
        if (source < 0)
            return -1;
        const Node key{source, o.column.name};
        if (const auto it = m_nodes.constFind(key); it != m_nodes.constEnd())
            return *it;
        const Class type = m_owner.columnClass(m_select, source, o.column.name);
        if (type == Class::Unknown)
            return -1;
        const int n = m_equal.add();
        m_classes.append(type);
        m_nodes.insert(key, n);
        return n;
    }

    // `o` when it is a literal of the type of node `n`'s column.
    QString literalFor(int n, const Operand& o) const {
        return o.kind == Operand::Kind::Literal && literalClass(o.sql) == m_classes[n] ? o.sql
                                                                                       : QString();
    }

    const ConstantPushdown& m_owner;
    int m_select;
    const SelectShape& m_shape;
    QList<bool> m_present;
    bool m_rightAfterFirst = false;
    EqualColumns m_equal;
    QHash<Node, int> m_nodes;
    QList<Class> m_classes;
};

// Which constants reach the derived tables of `select`. `fixedOutputs` holds,
// per select-list position, constants the enclosing query fixes that column
// to, added to the WHERE clause.
void ConstantPushdown::plan(int select, const QList<Constants>& fixedOutputs) {
    const SelectShape& s = m_shapes.selects[size_t(select)];
    SelectFacts facts(*this, select, fixedOutputs);
    // Rows a RIGHT or FULL JOIN keeps are beyond these rules: nothing moves.
    const bool rules = !facts.beyondRules();
    for (int i = 0; i < s.sources.size(); ++i) {
        const int query = s.sources[i].query;
        if (query < 0)
            continue;
        const SelectShape& first =
            m_shapes.selects[size_t(m_shapes.queries[size_t(query)].arms.first())];
        QList<Constants> constants(first.outputs.size());
        for (int p = 0; rules && p < first.outputs.size(); ++p) {
            const QString& name = first.outputs[p].name;
            if (!name.isEmpty() && outputPosition(query, name) == p)
                constants[p] = facts.constants(i, name);
        }
        pushInto(query, constants);
    }
}

// Adds to every arm of a derived table's query the constants its columns are
// fixed to, by position: filtering the table's rows by a column filters each
// arm's rows by its column there, as long as the arm is a plain select of
// bare columns. Then on into the arms' own derived tables.
void ConstantPushdown::pushInto(int query, const QList<Constants>& constants) {
    const QueryShape& q = m_shapes.queries[size_t(query)];
    for (int arm : q.arms) {
        const SelectShape& a = m_shapes.selects[size_t(arm)];
        QList<Constants> fixed;
        if (q.unionOnly && a.simple && a.outputsKnown) {
            fixed.resize(a.outputs.size());
            for (int p = 0; p < constants.size() && p < a.outputs.size(); ++p) {
                // Constants come only for a column every arm has bare and of
                // the constants' type.
                const OutputColumn& out = a.outputs[p];
                if (!out.bare)
                    continue;
                for (const QString& c : constants[p]) {
                    fixed[p].append(c);
                    const QString condition = out.sql + u" = " + c;
                    if (!m_added[size_t(arm)].contains(condition))
                        m_added[size_t(arm)].append(condition);
                }
            }
        }
        plan(arm, fixed);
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
    // A shared literal is a parameter that says what it became.
    if (sql.size() > 1 && sql[0] == u':')
        return sql[1] == textParam     ? Class::Text
               : sql[1] == numberParam ? Class::Number
                                       : Class::Unknown;
    if (sql.startsWith(u'\''))
        return Class::Text;
    if (!sql.isEmpty() && (sql[0].isDigit() || sql[0] == u'-' || sql[0] == u'.'))
        return Class::Number;
    return Class::Unknown;
}

} // namespace kegui::tsql
