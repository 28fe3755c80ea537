/*
 * Translates T-SQL conditions and values into SQLite SQL text for the Translator, by recursive
 * descent. The levels run from the loosest to the tightest: condition (OR), conjunction (AND),
 * negation (NOT), predicate (comparisons, IS, LIKE, IN, BETWEEN), expression (+, -),
 * multiplicative, unary and primary. Each level returns an Expr carrying its SQL, its kind, and,
 * for columns and variables, an affinity taken from the ColumnTypes readColumnTypes builds.
 * Comparisons go through compare. It keeps SQLite's own operator where a column or number literals
 * decide the types, and calls tsql_cmp otherwise. A string literal that meets a column may become
 * a shared literal: a parameter plus an entry in m_program.literals holding its token index, which
 * Bridge uses to run other batches of the same shape on this translation.
 */
#include "../dberror.h"
#include "functions.h"
#include "translator.h"

#include <charconv>

namespace kegui::tsql {

// Looks up the lower-cased name alone. A name absent from the map comes back Unknown, and
// readColumnTypes stores Unknown for a name whose affinity differs between tables.
Affinity ColumnTypes::column(const QString& name) const {
    return names.value(name.toLower(), Affinity::Unknown);
}

// A known table answers only for its own columns, so a column it lacks is Unknown and is not
// looked up by name. Only a table missing from the map falls back to the name-only lookup.
// readColumnTypes keys tables as schema.table, lower-cased.
Affinity ColumnTypes::column(const QString& table, const QString& name) const {
    const auto it = tables.constFind(table.toLower());
    if (it == tables.constEnd())
        return column(name);
    return it->value(name.toLower(), Affinity::Unknown);
}

namespace {

// Only symbol tokens count, so words such as LIKE or IN never reach predicate's comparison branch.
// The T-SQL-only forms !=, !< and !> are accepted here and renamed later by sqliteOperator.
bool isComparison(const Token& t) {
    if (t.kind != Token::Kind::Symbol)
        return false;
    static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    for (const char* op : ops)
        if (t.text == QLatin1StringView(op))
            return true;
    return false;
}

bool isNumber(Affinity a) {
    return a == Affinity::Integer || a == Affinity::Real;
}

// A number in SQLite's literal form, or empty when `text` is no number of
// the column's type (SQL Server's strict conversion: blanks around it
// allowed, an empty text is 0, '3.0' is no int).
QString numberLiteral(const QString& text, Affinity target) {
    const QByteArray utf8 = text.toUtf8();
    if (target == Affinity::Integer) {
        qint64 i = 0;
        return parseIntText(utf8, i) ? QString::number(i) : QString();
    }
    // A real column takes the shortest text that reads back as the same double, so '2.50' gives
    // 2.5.
    double d = 0;
    if (!parseFloatText(utf8, d))
        return {};
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, d); // shortest exact form
    return QString::fromLatin1(buf, res.ptr - buf);
}

// Maps the T-SQL-only spellings to SQLite's: a !< 5 becomes a >= 5 and a != b becomes a <> b.
// Every other operator passes through.
QString sqliteOperator(const QString& op) {
    if (op == u"!=")
        return QStringLiteral("<>");
    if (op == u"!<")
        return QStringLiteral(">=");
    if (op == u"!>")
        return QStringLiteral("<=");
    return op;
}

} // namespace

// ---- conditions --------------------------------------------------------------

Translator::Expr Translator::condition() {
    // OR is the loosest level and associates to the left, and each side is checked as a condition
    // once an OR is seen. A lone operand comes back unchecked, which lets primary parse a
    // parenthesized value through here. The OR result carries no facts, because an equality on one
    // side need not hold for the whole condition.
    Expr left = conjunction();
    while (acceptWord(QLatin1StringView("or"))) {
        const Expr right = requireCondition(conjunction());
        left = {requireCondition(left).sql + u" OR " + right.sql, Expr::Kind::Condition, {}};
    }
    return left;
}

Translator::Expr Translator::conjunction() {
    Expr left = negation();
    while (acceptWord(QLatin1StringView("and"))) {
        const Expr right = requireCondition(negation());
        // Equalities from both sides are kept, since under AND each still holds for every row that
        // passes. They are saved here because the next line builds a fresh Expr with empty facts.
        QList<Equality> facts = left.facts + right.facts;
        left = {requireCondition(left).sql + u" AND " + right.sql, Expr::Kind::Condition, {}};
        left.facts = std::move(facts);
    }
    return left;
}

// NOT recurses, so NOT NOT x is accepted; the negated condition keeps no facts.
Translator::Expr Translator::negation() {
    if (acceptWord(QLatin1StringView("not")))
        return {u"NOT " + requireCondition(negation()).sql, Expr::Kind::Condition, {}};
    return predicate();
}

Translator::Expr Translator::predicate() {
    // EXISTS reads a full query in a fresh QueryContext and passes it through as SQLite's EXISTS.
    if (acceptWord(QLatin1StringView("exists"))) {
        expectSymbol(QLatin1StringView("("));
        const QString sql = query(QueryContext());
        expectSymbol(QLatin1StringView(")"));
        return {u"EXISTS (" + sql + u')', Expr::Kind::Condition, {}};
    }
    const Expr left = expression();
    if (left.kind == Expr::Kind::Condition)
        return left; // a parenthesized condition
    const Token& t = peek();
    if (isComparison(t)) {
        const QString op = next().text;
        // ALL, ANY and SOME after the operator are caught before the right side is parsed, so x =
        // ANY (SELECT ...) reports the construct rather than a syntax error.
        if (atWord(QLatin1StringView("all")) || atWord(QLatin1StringView("any")) ||
            atWord(QLatin1StringView("some")))
            unsupported(QStringLiteral("comparison with %1").arg(peek().text.toUpper()));
        return compare(left, op, requireValue(expression()));
    }
    if (acceptWord(QLatin1StringView("is"))) {
        const bool negated = acceptWord(QLatin1StringView("not"));
        expectWord(QLatin1StringView("null"));
        return {left.sql + (negated ? u" IS NOT NULL" : u" IS NULL"), Expr::Kind::Condition, {}};
    }
    // This is the infix NOT of NOT LIKE, NOT IN or NOT BETWEEN, recognized one token ahead. Any
    // other NOT is left to negation.
    const bool negated =
        atWord(QLatin1StringView("not")) &&
        (atWord(QLatin1StringView("like"), 1) || atWord(QLatin1StringView("in"), 1) ||
         atWord(QLatin1StringView("between"), 1));
    if (negated)
        next();
    const QString notText = negated ? QStringLiteral("NOT ") : QString();
    if (acceptWord(QLatin1StringView("like"))) {
        const Expr pattern = requireValue(expression());
        // LIKE becomes a tsql_like call, with the ESCAPE value as an optional third argument and
        // NOT placed in front of the call.
        QString sql = u"tsql_like(" + requireValue(left).sql + u", " + pattern.sql;
        if (acceptWord(QLatin1StringView("escape")))
            sql += u", " + requireValue(expression()).sql;
        return {notText + sql + u')', Expr::Kind::Condition, {}};
    }
    if (acceptWord(QLatin1StringView("in"))) {
        requireValue(left);
        expectSymbol(QLatin1StringView("("));
        if (atWord(QLatin1StringView("select"))) {
            const QString sub = query(QueryContext());
            expectSymbol(QLatin1StringView(")"));
            // A column brings its own collation; anything else compares as
            // the column type of the database would.
            const QString lhs =
                left.kind == Expr::Kind::Column ? left.sql : left.sql + u" COLLATE TSQL";
            return {lhs + u' ' + notText + u"IN (" + sub + u')', Expr::Kind::Condition, {}};
        }
        // In a literal list against a column, each item is fitted to the column's affinity by
        // asNumber. For example, id IN ('1', '2') on an integer column gives id IN (1, 2). These
        // items never become shared literals.
        QList<Expr> items;
        do
            items.append(requireValue(expression()));
        while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
        if (left.kind == Expr::Kind::Column) {
            QStringList values;
            for (const Expr& e : items)
                values.append(asNumber(e, left.affinity));
            return {left.sql + u' ' + notText + u"IN (" + values.join(QStringLiteral(", ")) + u')',
                    Expr::Kind::Condition,
                    {}};
        }
        // Without a column, each item is tested as a written = would be, and the tests are joined
        // with OR: x NOT IN (1, 2) becomes NOT (test1 OR test2). The tests' facts are dropped.
        QStringList tests;
        for (const Expr& e : items)
            tests.append(compare(left, QStringLiteral("="), e).sql);
        return {
            notText + u'(' + tests.join(QStringLiteral(" OR ")) + u')', Expr::Kind::Condition, {}};
    }
    if (acceptWord(QLatin1StringView("between"))) {
        // The low bound stops before AND because expression never reads AND. The left side's SQL
        // is written twice, once per bound, and no fact is kept.
        const Expr low = requireValue(expression());
        expectWord(QLatin1StringView("and"));
        const Expr high = requireValue(expression());
        return {notText + u'(' + compare(left, QStringLiteral(">="), low).sql + u" AND " +
                    compare(left, QStringLiteral("<="), high).sql + u')',
                Expr::Kind::Condition,
                {}};
    }
    if (negated)
        syntaxError();
    // This is a plain value with no predicate; callers that need a condition reject it through
    // requireCondition.
    return left;
}

// Text compares as SQL Server compares it: a column carries the TSQL
// collation and the affinity of its type, which SQLite applies to the other
// side; without a column, tsql_cmp converts and compares at run time. Where
// text meets a number column SQL Server converts the text to the column's
// type, failing on anything that is no number; where a text column meets a
// bare number it converts the column's text, which tsql_cmp does row by row
// (no index on that column serves such a comparison).
Translator::Expr Translator::compare(const Expr& left, const QString& op, const Expr& right) {
    const QString sqlOp = sqliteOperator(op);
    requireValue(left);
    requireValue(right);
    const bool leftColumn = left.kind == Expr::Kind::Column;
    const bool rightColumn = right.kind == Expr::Kind::Column;
    // A text column against a bare number, as in name = 5, is sent to tsql_cmp even though a
    // column is present.
    const bool textMeetsNumber =
        (leftColumn && left.affinity == Affinity::Text && right.kind == Expr::Kind::Number) ||
        (rightColumn && right.affinity == Affinity::Text && left.kind == Expr::Kind::Number);
    // Native means SQLite's own operator. For example, an integer column amount = '42' gives
    // amount = 42, or a shared literal parameter in place of 42. A variable against a string
    // literal is not native.
    const bool native = !textMeetsNumber &&
                        (leftColumn || rightColumn ||
                         (left.kind == Expr::Kind::Number && right.kind == Expr::Kind::Number) ||
                         left.kind == Expr::Kind::Null || right.kind == Expr::Kind::Null);
    if (native) {
        // Only a non-column side facing a column is converted, through meeting. Column against
        // column, number against number, and comparisons with NULL keep their text.
        const QString lhs = rightColumn && !leftColumn ? meeting(left, right) : left.sql;
        const QString rhs = leftColumn && !rightColumn ? meeting(right, left) : right.sql;
        Expr result{lhs + u' ' + sqlOp + u' ' + rhs, Expr::Kind::Condition, {}};
        // A column equal to a column or to a literal (a text converted at run
        // time is neither: it may fail where the original did not run).
        auto operand = [](const Expr& e, const QString& sql) {
            Operand o;
            if (e.kind == Expr::Kind::Column) {
                o.kind = Operand::Kind::Column;
                o.column = {e.qualifier.toLower(), e.name.toLower()};
            } else if ((e.kind == Expr::Kind::String || e.kind == Expr::Kind::Number) &&
                       !sql.startsWith(u"tsql_")) {
                o.kind = Operand::Kind::Literal;
            }
            o.sql = sql;
            return o;
        };
        const Equality fact{operand(left, lhs), operand(right, rhs)};
        // A fact is recorded only for =, with both sides a column or a literal and at least one of
        // them a column. So code = '7' yields one, while 1 = 1 and code = @v yield none. A shared
        // literal parameter counts as a literal because its text does not start with tsql_.
        if (sqlOp == u"=" && fact.left.kind != Operand::Kind::Other &&
            fact.right.kind != Operand::Kind::Other && (leftColumn || rightColumn))
            result.facts = {fact};
        return result;
    }
    // Otherwise the two sides go to tsql_cmp, and its result is compared with 0 using the renamed
    // operator. For example, a text variable < 'b' becomes tsql_cmp(var, 'b') < 0.
    return {u"tsql_cmp(" + left.sql + u", " + right.sql + u") " + sqlOp + u" 0",
            Expr::Kind::Condition,
            {}};
}

// `e` as it meets `column`: asNumber, and a string literal that converts
// becomes a shared literal (outside select lists).
QString Translator::meeting(const Expr& e, const Expr& column) {
    // Only a string literal with a known token index is shared, and only if its conversion stayed
    // a literal. A text that is no number of the column's type keeps its tsql_num call and is not
    // shared.
    const QString sql = asNumber(e, column.affinity);
    if (!m_shareLiterals || m_selectList > 0 || e.kind != Expr::Kind::String || e.token < 0 ||
        sql.startsWith(u"tsql_"))
        return sql;
    SharedLiteral shared;
    shared.token = e.token;
    // The recorded conversion tells Bridge how to convert the same token of another batch; bind
    // gives up on this translation when the new text does not convert that way.
    shared.as = column.affinity == Affinity::Integer ? SharedLiteral::As::Integer
                : column.affinity == Affinity::Real  ? SharedLiteral::As::Real
                                                     : SharedLiteral::As::Text;
    m_program.literals.append(shared);
    // The parameter's name is textParam or numberParam followed by the literal's index in
    // m_program.literals. Bridge::Impl::bind fills its values in that same order.
    return u':' + QChar(shared.as == SharedLiteral::As::Text ? textParam : numberParam) +
           QString::number(m_program.literals.size() - 1);
}

// `e` as it meets a column of affinity `target`: for a number column a text
// becomes a number of the column's type, a literal at once (so an index still
// serves the comparison), anything else through tsql_num at run time; a text
// that is no number fails there with SQL Server's message.
QString Translator::asNumber(const Expr& e, Affinity target) const {
    // A text or unknown column takes the value as written.
    if (!isNumber(target))
        return e.sql;
    // The conversion target goes to tsql_num as its enum number.
    const int to = int(target == Affinity::Integer ? ConvertTarget::Int : ConvertTarget::Float);
    switch (e.kind) {
    // '42' against an integer column becomes 42, while '3.0' finds no integer and falls through to
    // tsql_num.
    case Expr::Kind::String: {
        const QString number = numberLiteral(e.name, target);
        if (!number.isEmpty())
            return number;
        break;
    }
    // Only a text variable needs converting; an integer or float variable is returned as it is.
    case Expr::Kind::Variable:
        if (e.affinity != Affinity::Text)
            return e.sql;
        break;
    // Computed values and subqueries always convert at run time, since their type is not known
    // here.
    case Expr::Kind::Value:
    case Expr::Kind::Subquery:
        break;
    // Columns, number literals and NULL pass through unchanged.
    default:
        return e.sql;
    }
    return u"tsql_num(" + e.sql + u", " + QString::number(to) + u')';
}

// The message quotes the token after the expression, the one the parser has reached.
Translator::Expr Translator::requireCondition(const Expr& e) const {
    if (e.kind != Expr::Kind::Condition)
        throw DbError(QStringLiteral("An expression of non-boolean type specified in a context "
                                     "where a condition is expected, near '%1'.")
                          .arg(peek().text));
    return e;
}

// A condition where a value belongs, as in a = (b = c), is a syntax error.
Translator::Expr Translator::requireValue(const Expr& e) const {
    if (e.kind == Expr::Kind::Condition)
        syntaxError();
    return e;
}

// ---- values ------------------------------------------------------------------

Translator::Expr Translator::expression() {
    // Plus and minus associate to the left over products: a - b + c becomes tsql_add(tsql_sub(a,
    // b), c). The result is a Value, so compare no longer treats an arithmetic result as a column.
    Expr left = multiplicative();
    for (;;) {
        QString fn;
        if (atSymbol(QLatin1StringView("+")))
            fn = QStringLiteral("tsql_add");
        else if (atSymbol(QLatin1StringView("-")))
            fn = QStringLiteral("tsql_sub");
        else if (atSymbol(QLatin1StringView("&")) || atSymbol(QLatin1StringView("|")) ||
                 atSymbol(QLatin1StringView("^")))
            unsupported(QStringLiteral("bitwise operator '%1'").arg(peek().text));
        else
            return left;
        next();
        // The left side is checked only once an operator follows, so a condition can still pass
        // through here to predicate.
        const Expr right = requireValue(multiplicative());
        left = {
            fn + u'(' + requireValue(left).sql + u", " + right.sql + u')', Expr::Kind::Value, {}};
    }
}

// Products bind tighter because expression reads each operand through here: a + b * c gives
// tsql_add(a, tsql_mul(b, c)).
Translator::Expr Translator::multiplicative() {
    Expr left = unary();
    for (;;) {
        QString fn;
        if (atSymbol(QLatin1StringView("*")))
            fn = QStringLiteral("tsql_mul");
        else if (atSymbol(QLatin1StringView("/")))
            fn = QStringLiteral("tsql_div");
        else if (atSymbol(QLatin1StringView("%")))
            fn = QStringLiteral("tsql_mod");
        else
            return left;
        next();
        const Expr right = requireValue(unary());
        left = {
            fn + u'(' + requireValue(left).sql + u", " + right.sql + u')', Expr::Kind::Value, {}};
    }
}

Translator::Expr Translator::unary() {
    if (atSymbol(QLatin1StringView("-"))) {
        next();
        // A minus directly before a number token folds into a negative Number literal such as -5,
        // which keeps its kind for compare and asNumber. Any other operand becomes tsql_sub(0, x).
        if (peek().kind == Token::Kind::Number)
            return {u'-' + next().text, Expr::Kind::Number, {}};
        return {u"tsql_sub(0, " + requireValue(unary()).sql + u')', Expr::Kind::Value, {}};
    }
    // Unary plus returns the operand as it is, kind included.
    if (acceptSymbol(QLatin1StringView("+")))
        return requireValue(unary());
    if (atSymbol(QLatin1StringView("~")))
        unsupported(QStringLiteral("bitwise operator '~'"));
    return primary();
}

Translator::Expr Translator::primary() {
    const Token& t = peek();
    switch (t.kind) {
    case Token::Kind::Number: {
        QString n = next().text;
        // SQLite reads 00000001 as 1, as T-SQL does; a leading zero before a
        // decimal point is kept.
        return {n, Expr::Kind::Number, {}};
    }
    case Token::Kind::String: {
        // The name field keeps the raw text for numberLiteral. The token field is the literal's
        // index in the batch's tokens, read before next() moves past it; Bridge uses that index to
        // find the same literal in another batch of this shape.
        Expr e{literal(t.text), Expr::Kind::String, t.text};
        e.token = m_pos;
        next();
        return e;
    }
    case Token::Kind::Variable:
    case Token::Kind::System:
        return variableRef();
    case Token::Kind::Symbol:
        if (acceptSymbol(QLatin1StringView("("))) {
            if (atWord(QLatin1StringView("select"))) {
                const QString sql = query(QueryContext());
                expectSymbol(QLatin1StringView(")"));
                return {u'(' + sql + u')', Expr::Kind::Subquery, {}};
            }
            // condition() accepts both conditions and values here. Inside parentheses a condition
            // or column keeps its kind, a number stays a Number, and anything else becomes a
            // Value. So ('42') is no longer a String: it is never shared, and it meets a number
            // column through tsql_num.
            Expr inner = condition();
            expectSymbol(QLatin1StringView(")"));
            inner.sql = u'(' + inner.sql + u')';
            if (inner.kind != Expr::Kind::Condition && inner.kind != Expr::Kind::Column)
                inner.kind =
                    inner.kind == Expr::Kind::Number ? Expr::Kind::Number : Expr::Kind::Value;
            return inner;
        }
        syntaxError();
    case Token::Kind::Word:
        if (t.isWord(QLatin1StringView("null"))) {
            next();
            return {QStringLiteral("NULL"), Expr::Kind::Null, {}};
        }
        if (t.isWord(QLatin1StringView("case")))
            return caseExpression();
        // CONVERT and CAST are special only when followed by an opening parenthesis. Any other
        // word followed by one is a function call, and a bare word is a column.
        if (t.isWord(QLatin1StringView("convert")) && atSymbol(QLatin1StringView("("), 1))
            return conversion(false);
        if (t.isWord(QLatin1StringView("cast")) && atSymbol(QLatin1StringView("("), 1))
            return conversion(true);
        if (atSymbol(QLatin1StringView("("), 1))
            return function();
        return columnRef();
    case Token::Kind::QuotedName:
        return columnRef();
    case Token::Kind::End:
        break;
    }
    syntaxError();
}

Translator::Expr Translator::columnRef() {
    QStringList parts;
    for (;;) {
        const Token& t = peek();
        // The first part must be a quoted name or pass atIdentifier, but a word after a dot is
        // accepted whatever it is.
        if (t.kind == Token::Kind::QuotedName ||
            (t.kind == Token::Kind::Word && (atIdentifier() || !parts.isEmpty())))
            parts.append(next().text);
        else
            syntaxError();
        if (!atSymbol(QLatin1StringView(".")))
            break;
        next();
    }
    // Three-part names such as db.t.c are rejected.
    if (parts.size() > 2)
        unsupported(QStringLiteral("column name '%1'").arg(parts.join(u'.')));
    QStringList sql;
    for (const QString& p : parts)
        sql.append(ident(p));
    // Affinity is looked up by the column name alone, not by the qualifier, and is Unknown when
    // there are no ColumnTypes. The qualifier is kept for the facts compare records.
    return {sql.join(u'.'), Expr::Kind::Column, parts.last(),
            m_columns ? m_columns->column(parts.last()) : Affinity::Unknown,
            parts.size() == 2 ? parts.first() : QString()};
}

Translator::Expr Translator::variableRef() {
    const Token& t = next();
    // @@ERROR, @@ROWCOUNT and @@TRANCOUNT read fixed frame slots that Bridge::run keeps current,
    // all as integers. Every other @@ value is unsupported.
    if (t.kind == Token::Kind::System) {
        const QString name = t.text.toLower();
        if (name == u"@@error")
            return {param(SlotError), Expr::Kind::Variable, {}, Affinity::Integer};
        if (name == u"@@rowcount")
            return {param(SlotRowCount), Expr::Kind::Variable, {}, Affinity::Integer};
        if (name == u"@@trancount")
            return {param(SlotTranCount), Expr::Kind::Variable, {}, Affinity::Integer};
        unsupported(QStringLiteral("system value %1").arg(t.text));
    }
    // Variables are matched case-insensitively, and an undeclared one fails with SQL Server's
    // message.
    const auto it = m_slots.constFind(t.text.toLower());
    if (it == m_slots.constEnd())
        throw DbError(QStringLiteral("Must declare the scalar variable \"%1\".").arg(t.text));
    const VarType::Base base = m_program.variables[*it - FirstVariableSlot].type.base;
    // Text maps to Text, Float to Real, and any other base to Integer. This decides whether
    // asNumber converts the variable.
    const Affinity affinity = base == VarType::Base::Text    ? Affinity::Text
                              : base == VarType::Base::Float ? Affinity::Real
                                                             : Affinity::Integer;
    return {param(*it), Expr::Kind::Variable, {}, affinity};
}

QList<Translator::Expr> Translator::arguments(int min, int max, const QString& function) {
    QList<Expr> args;
    expectSymbol(QLatin1StringView("("));
    // An empty pair of parentheses gives no arguments, so getdate() passes its check of zero to
    // zero.
    if (!atSymbol(QLatin1StringView(")"))) {
        do
            args.append(requireValue(expression()));
        while (acceptSymbol(QLatin1StringView(",")));
    }
    expectSymbol(QLatin1StringView(")"));
    // A max of -1 leaves the count unbounded, as for coalesce.
    if (args.size() < min || (max >= 0 && args.size() > max))
        throw DbError(QStringLiteral("The %1 function requires %2 argument(s).")
                          .arg(function, min == max
                                             ? QString::number(min)
                                             : QStringLiteral("%1 to %2").arg(min).arg(max)));
    return args;
}

Translator::Expr Translator::function() {
    const QString written = next().text;
    const QString name = written.toLower();
    auto join = [](const QList<Expr>& args) {
        QStringList s;
        for (const Expr& e : args)
            s.append(e.sql);
        return s.join(QStringLiteral(", "));
    };
    auto call = [&](const QString& fn, int min, int max) -> Expr {
        const QList<Expr> args = arguments(min, max, written);
        return {fn + u'(' + join(args) + u')', Expr::Kind::Value, {}};
    };

    // Aggregates keep SQLite's own: min and max honour the column's collation.
    if (name == u"count" || name == u"max" || name == u"min" || name == u"sum") {
        // Each aggregate takes one argument, or * for COUNT only. DISTINCT is kept, and ALL is
        // read and dropped.
        expectSymbol(QLatin1StringView("("));
        QString inner;
        if (name == u"count" && acceptSymbol(QLatin1StringView("*"))) {
            inner = QStringLiteral("*");
        } else {
            if (acceptWord(QLatin1StringView("distinct")))
                inner = QStringLiteral("DISTINCT ");
            else
                acceptWord(QLatin1StringView("all"));
            inner += requireValue(expression()).sql;
        }
        expectSymbol(QLatin1StringView(")"));
        if (atWord(QLatin1StringView("over")))
            unsupported(QStringLiteral("window function OVER"));
        // Any aggregate clears the simple flag of the select being translated.
        currentSelect()->simple = false;
        return {name + u'(' + inner + u')', Expr::Kind::Value, {}};
    }
    // ISNULL maps to SQLite's ifnull with exactly two arguments, and COALESCE takes two or more.
    if (name == u"isnull")
        return call(QStringLiteral("ifnull"), 2, 2);
    if (name == u"coalesce")
        return call(QStringLiteral("coalesce"), 2, -1);
    if (name == u"nullif")
        return call(QStringLiteral("nullif"), 2, 2);
    if (name == u"getdate") {
        arguments(0, 0, written);
        return {QStringLiteral("tsql_getdate()"), Expr::Kind::Value, {}};
    }
    struct Builtin {
        const char* name;
        int min;
        int max;
    };
    static const Builtin builtins[] = {{"left", 2, 2},    {"right", 2, 2},    {"substring", 3, 3},
                                       {"len", 1, 1},     {"ltrim", 1, 1},    {"rtrim", 1, 1},
                                       {"upper", 1, 1},   {"lower", 1, 1},    {"char", 1, 1},
                                       {"replace", 3, 3}, {"charindex", 2, 3}};
    // A listed builtin becomes tsql_ plus its lower-cased name, so LEN(x) gives tsql_len(x),
    // checked against the table's argument counts. Any other name is unsupported and reported as
    // written.
    for (const Builtin& b : builtins)
        if (name == QLatin1StringView(b.name))
            return call(u"tsql_" + name, b.min, b.max);
    unsupported(QStringLiteral("function '%1'").arg(written));
}

Translator::Expr Translator::caseExpression() {
    next(); // CASE
    QString sql = QStringLiteral("CASE");
    // A CASE not followed at once by WHEN is the simple form, and its base value is read before
    // the first WHEN.
    const bool simple = !atWord(QLatin1StringView("when"));
    Expr base;
    if (simple)
        base = requireValue(expression());
    if (!atWord(QLatin1StringView("when")))
        syntaxError();
    while (acceptWord(QLatin1StringView("when"))) {
        // Each WHEN of the simple form is compare(base, =, value), so it follows the same text and
        // number rules as a written =. The base's SQL is repeated in every test, and the tests'
        // facts are dropped.
        const Expr test = simple ? compare(base, QStringLiteral("="), requireValue(expression()))
                                 : requireCondition(condition());
        expectWord(QLatin1StringView("then"));
        sql += u" WHEN " + test.sql + u" THEN " + requireValue(expression()).sql;
    }
    if (acceptWord(QLatin1StringView("else")))
        sql += u" ELSE " + requireValue(expression()).sql;
    expectWord(QLatin1StringView("end"));
    return {sql + u" END", Expr::Kind::Value, {}};
}

// convert(type, value [, style]) and cast(value as type) become
// tsql_convert(target, length, scale, value, style).
Translator::Expr Translator::conversion(bool isCast) {
    next(); // CONVERT / CAST
    expectSymbol(QLatin1StringView("("));
    Expr value;
    if (isCast) {
        value = requireValue(expression());
        expectWord(QLatin1StringView("as"));
    }
    if (peek().kind != Token::Kind::Word)
        syntaxError();
    const QString typeName = peek().text.toLower();
    ConvertTarget target = ConvertTarget::Int;
    int length = 0;
    int scale = 0;
    // Precision goes in length, 18 by default, and scale defaults to 0. For example, CAST(x AS
    // decimal(10,2)) gives tsql_convert(target, 10, 2, x, NULL).
    if (typeName == u"decimal" || typeName == u"numeric") {
        next();
        target = ConvertTarget::Decimal;
        length = 18;
        if (acceptSymbol(QLatin1StringView("("))) {
            if (peek().kind != Token::Kind::Number)
                syntaxError();
            length = next().text.toInt();
            if (acceptSymbol(QLatin1StringView(","))) {
                if (peek().kind != Token::Kind::Number)
                    syntaxError();
                scale = next().text.toInt();
            }
            expectSymbol(QLatin1StringView(")"));
        }
    } else if (typeName == u"datetime" || typeName == u"smalldatetime") {
        next();
        target = ConvertTarget::DateTime;
    } else {
        // Other types are read, and consumed, by dataType. The name read beforehand tells char and
        // nchar apart from the varying kinds, which share the Text base.
        const VarType type = dataType(false);
        switch (type.base) {
        case VarType::Base::Int:
            target = ConvertTarget::Int;
            break;
        case VarType::Base::BigInt:
            target = ConvertTarget::BigInt;
            break;
        case VarType::Base::SmallInt:
            target = ConvertTarget::SmallInt;
            break;
        case VarType::Base::TinyInt:
            target = ConvertTarget::TinyInt;
            break;
        case VarType::Base::Float:
            target = ConvertTarget::Float;
            break;
        case VarType::Base::Text:
            target = typeName == u"char" || typeName == u"nchar" ? ConvertTarget::Char
                                                                 : ConvertTarget::VarChar;
            length = type.length;
            break;
        }
    }
    // CAST has no style. CONVERT's style must be a number token, either 0 or a supported date
    // style, and it is checked whatever the target.
    QString style = QStringLiteral("NULL");
    if (!isCast) {
        expectSymbol(QLatin1StringView(","));
        value = requireValue(expression());
        if (acceptSymbol(QLatin1StringView(","))) {
            if (peek().kind != Token::Kind::Number)
                unsupported(QStringLiteral("CONVERT with a computed style"));
            const int s = next().text.toInt();
            if (!isSupportedDateStyle(s) && s != 0)
                unsupported(QStringLiteral("CONVERT style %1").arg(s));
            style = QString::number(s);
        }
    }
    expectSymbol(QLatin1StringView(")"));
    // The two-string arg fills %4 and %5 in one pass, so a % inside the value's SQL is not taken
    // for a placeholder.
    return {QStringLiteral("tsql_convert(%1, %2, %3, %4, %5)")
                .arg(int(target))
                .arg(length)
                .arg(scale)
                .arg(value.sql, style),
            Expr::Kind::Value,
            {}};
}

} // namespace kegui::tsql
