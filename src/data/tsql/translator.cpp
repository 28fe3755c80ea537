/*
 * Parses a T-SQL batch by recursive descent and builds the Program the interpreter runs: SQLite
 * statement texts, and ops that refer to them by index. Each statement starts at a word that
 * selects its parser. Expressions become SQL strings, declared variables become frame slots, and
 * IF/ELSE becomes JumpIfFalse and Jump ops whose targets are patched once the branch lengths are
 * known. While reading queries it records their shapes (FROM tables, equalities, select lists)
 * into m_shapes, which beginStatementParams resets at each statement. When pushdown is on, WHERE
 * clauses carry marks, and addStatement runs ConstantPushdown on the finished text before storing
 * it. Every error leaves as a DbError that quotes the statement being read.
 */
#include "translator.h"

#include "../dberror.h"
#include "functions.h"
#include "keywords.h"
#include "pushdown.h"

#include <QScopeGuard>
#include <sqlite3.h>

namespace kegui::tsql {

// Tokenizing happens right here, so a lexical error throws from the constructor. Pushdown stays
// off when the text already holds the noncharacter marks, since apply could not tell those from
// its own.
Translator::Translator(const QString& text, const ColumnTypes* columns, PushConstants push,
                       ShareLiterals share)
    : m_text(text)
    , m_columns(columns)
    , m_tokens(tokenize(text))
    , m_shareLiterals(share == ShareLiterals::Yes)
    , m_pushConstants(push == PushConstants::Yes && !holdsMarks(text)) {}

// ---- cursor ----------------------------------------------------------------

const Token& Translator::peek(int ahead) const {
    // Positions past the end are clamped to the last token, which tokenize always makes End. Any
    // look-ahead near the end therefore sees End.
    const int i = m_pos + ahead;
    return m_tokens[i < m_tokens.size() ? i : m_tokens.size() - 1];
}

const Token& Translator::next() {
    const Token& t = peek();
    // The cursor never moves past End. Calling next at the end keeps returning End, so loops that
    // wait for End stop.
    if (m_pos < m_tokens.size() - 1)
        ++m_pos;
    return t;
}

bool Translator::atWord(QLatin1StringView word, int ahead) const {
    return peek(ahead).isWord(word);
}

bool Translator::atSymbol(QLatin1StringView symbol, int ahead) const {
    return peek(ahead).isSymbol(symbol);
}

bool Translator::acceptWord(QLatin1StringView word) {
    if (!atWord(word))
        return false;
    next();
    return true;
}

bool Translator::acceptSymbol(QLatin1StringView symbol) {
    if (!atSymbol(symbol))
        return false;
    next();
    return true;
}

void Translator::expectWord(QLatin1StringView word) {
    if (!acceptWord(word))
        syntaxError();
}

void Translator::expectSymbol(QLatin1StringView symbol) {
    if (!acceptSymbol(symbol))
        syntaxError();
}

// A quoted name is always an identifier, even [select]. A bare word is one only when it is not
// reserved; the test lower-cases the word, so SELECT and select are treated alike.
bool Translator::atIdentifier(int ahead) const {
    const Token& t = peek(ahead);
    if (t.kind == Token::Kind::QuotedName)
        return true;
    return t.kind == Token::Kind::Word && !reservedWords().contains(t.text.toLower());
}

// Both token indexes are clamped to the list. The text runs from the first character of
// `fromToken` to just past `toToken`, with whitespace collapsed; when the range is reversed the
// result is empty.
QString Translator::statementText(int fromToken, int toToken) const {
    const int from = m_tokens[qMin(fromToken, int(m_tokens.size()) - 1)].pos;
    const int to = m_tokens[qMin(toToken, int(m_tokens.size()) - 1)].end;
    return m_text.mid(from, qMax(0, to - from)).simplified();
}

// The excerpt runs from the statement's first token to two tokens past the one that failed, so the
// message shows a little of what follows.
void Translator::syntaxError() const {
    const Token& t = peek();
    const QString near = t.kind == Token::Kind::End      ? QStringLiteral("end of text")
                         : t.kind == Token::Kind::String ? QStringLiteral("'%1'").arg(t.text)
                                                         : t.text;
    throw DbError(QStringLiteral("T-SQL syntax error near %1 in: %2")
                      .arg(near, statementText(m_statementStart, m_pos + 2).left(300)));
}

void Translator::unsupported(const QString& what) const {
    throw DbError(QStringLiteral("T-SQL construct not supported by the SQLite bridge: %1, in: %2")
                      .arg(what, statementText(m_statementStart, m_pos + 2).left(300)));
}

// ---- emission helpers ------------------------------------------------------

QString Translator::ident(const QString& name) {
    // Only a plain ASCII name that SQLite does not treat as a keyword stays unquoted: Code stays
    // Code, while order becomes "order", and a name with a non-ASCII letter is always quoted.
    // Embedded double quotes are doubled.
    bool plain = !name.isEmpty() && (name[0].isLetter() || name[0] == u'_');
    for (QChar c : name)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'_'))
            plain = false;
    if (plain) {
        const QByteArray utf8 = name.toUtf8();
        if (!sqlite3_keyword_check(utf8.constData(), int(utf8.size())))
            return name;
    }
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Produces an SQLite string literal with single quotes doubled: it's becomes 'it''s'.
QString Translator::literal(const QString& text) {
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// For example, slot 4 gives :V4, which binds that slot's value from the frame.
QString Translator::param(int slot) {
    return u':' + QChar(slotParam) + QString::number(slot);
}

// Called at the start of every statement, nested ones included. The shapes and the current select
// therefore describe only the statement being read.
void Translator::beginStatementParams() {
    m_assignedHere.clear();
    m_shapes = {};
    m_select = -1;
}

int Translator::addStatement(const QString& sql) {
    // Pushdown works on the shapes recorded since the statement began, and apply removes every
    // mark even when it adds nothing. Returns the new statement's index for Op::statement.
    m_program.statements.append(
        {m_pushConstants ? ConstantPushdown(m_shapes, m_columns).apply(sql) : sql});
    return int(m_program.statements.size()) - 1;
}

void Translator::addOp(Op op) {
    // By default the op quotes its statement from the first token to the last one consumed. An op
    // whose source is already set keeps it.
    if (op.source.isEmpty()) {
        op.source = statementText(m_statementStart, m_pos - 1);
        op.firstToken = m_statementStart;
        op.lastToken = m_pos - 1;
    }
    m_program.ops.push_back(std::move(op));
}

void Translator::addCommand(const QString& sql) {
    Op op;
    op.code = OpCode::Command;
    op.statement = addStatement(sql);
    addOp(op);
}

int Translator::declare(const QString& name, const VarType& type) {
    // Names are matched case-insensitively, so @A and @a share one slot. Slots follow the system
    // slots in declaration order: the first declared variable gets slot 3.
    const QString key = name.toLower();
    if (m_slots.contains(key))
        throw DbError(QStringLiteral("The variable name '%1' has already been declared. Variable "
                                     "names must be unique within a query batch.")
                          .arg(name));
    const int slot = FirstVariableSlot + int(m_program.variables.size());
    m_program.variables.append({name, type});
    m_slots.insert(key, slot);
    return slot;
}

// ---- batch -----------------------------------------------------------------

Program Translator::translate() {
    // Reads statement after statement until the End token. The program is moved out, so the result
    // belongs to the caller.
    while (peek().kind != Token::Kind::End)
        statement();
    return std::move(m_program);
}

void Translator::statement() {
    // A stray semicolon is consumed here without starting a statement, so no state is reset.
    if (acceptSymbol(QLatin1StringView(";")))
        return;
    // Each statement records where it starts; a statement nested in IF or BEGIN...END moves this
    // mark, and it stays there after the nested statement ends.
    m_statementStart = m_pos;
    beginStatementParams();
    const Token& t = peek();
    if (t.kind != Token::Kind::Word)
        syntaxError();
    const QString w = t.text.toLower();
    if (w == u"select")
        selectStatement();
    else if (w == u"insert")
        insertStatement();
    else if (w == u"update")
        updateStatement();
    else if (w == u"delete")
        deleteStatement();
    else if (w == u"declare")
        declareStatement();
    else if (w == u"set")
        setStatement();
    else if (w == u"exec" || w == u"execute")
        execStatement();
    else if (w == u"if")
        ifStatement();
    else if (w == u"begin")
        beginStatement();
    else if (w == u"commit" || w == u"rollback") {
        // Consumes COMMIT or ROLLBACK, then an optional TRAN, TRANSACTION or WORK, before adding
        // the op with no statement text.
        next();
        transactionWord();
        Op op;
        op.code = w == u"commit" ? OpCode::Commit : OpCode::Rollback;
        addOp(op);
    } else if (w == u"return")
        returnStatement();
    else if (w == u"else" || w == u"end")
        syntaxError();
    else
        unsupported(QStringLiteral("statement '%1'").arg(t.text));
}

void Translator::block() {
    // BEGIN already taken: statements up to the matching END.
    while (!atWord(QLatin1StringView("end"))) {
        // The End token reached before END means the BEGIN block was never closed.
        if (peek().kind == Token::Kind::End)
            syntaxError();
        statement();
    }
    // Consumes the END itself.
    next();
}

void Translator::transactionWord() {
    // After TRAN, any following token other than a statement word counts as a transaction name and
    // is refused. BEGIN TRAN t1 fails, while BEGIN TRAN SELECT ... is accepted because SELECT
    // starts the next statement.
    if (acceptWord(QLatin1StringView("tran")) || acceptWord(QLatin1StringView("transaction")) ||
        acceptWord(QLatin1StringView("work"))) {
        const Token& t = peek();
        if ((t.kind == Token::Kind::Word && !isStatementWord(t)) ||
            t.kind == Token::Kind::Variable || t.kind == Token::Kind::QuotedName)
            unsupported(QStringLiteral("named transactions"));
    }
}

void Translator::beginStatement() {
    next(); // BEGIN
    // Only BEGIN TRAN and BEGIN TRANSACTION start a transaction. Any other BEGIN opens a block of
    // statements.
    if (atWord(QLatin1StringView("tran")) || atWord(QLatin1StringView("transaction"))) {
        transactionWord();
        Op op;
        op.code = OpCode::Begin;
        addOp(op);
        return;
    }
    // TRY, CATCH and DISTRIBUTED are refused by name before block would read them as statements.
    if (atWord(QLatin1StringView("try")) || atWord(QLatin1StringView("catch")) ||
        atWord(QLatin1StringView("distributed")))
        unsupported(QStringLiteral("BEGIN %1").arg(peek().text.toUpper()));
    block();
}

void Translator::returnStatement() {
    next();
    const Token& t = peek();
    // Any token that could begin a return value is refused. A word such as SELECT after RETURN
    // starts the next statement instead.
    if (t.kind == Token::Kind::Number || t.kind == Token::Kind::Variable ||
        t.kind == Token::Kind::String || t.isSymbol(QLatin1StringView("(")) ||
        t.isSymbol(QLatin1StringView("-")))
        unsupported(QStringLiteral("RETURN with a value"));
    Op op;
    op.code = OpCode::Return;
    addOp(op);
}

void Translator::ifStatement() {
    next(); // IF
    // The condition is evaluated as a query that yields 1 or 0. CASE turns a NULL (unknown)
    // condition into 0, so it jumps just as a false one does.
    const Expr cond = requireCondition(condition());
    Op test;
    test.code = OpCode::JumpIfFalse;
    test.statement = addStatement(u"SELECT CASE WHEN " + cond.sql + u" THEN 1 ELSE 0 END");
    test.source = statementText(m_statementStart, m_pos - 1);
    test.firstToken = m_statementStart;
    test.lastToken = m_pos - 1;
    // The test op goes straight into the list so that its index is known; its jump is filled in
    // after the branches are read.
    const size_t testIndex = m_program.ops.size();
    m_program.ops.push_back(test);

    // The THEN branch is a single statement, which may be a BEGIN...END block.
    statement();
    if (atWord(QLatin1StringView("else"))) {
        next();
        Op jump;
        jump.code = OpCode::Jump;
        jump.source = QStringLiteral("ELSE");
        const size_t jumpIndex = m_program.ops.size();
        m_program.ops.push_back(jump);
        // Trace with a one-op body and one-op ELSE: test at 0, body at 1, jump at 2, ELSE at 3.
        // The test's jump becomes 3 and the jump's target becomes 4, just past the ELSE.
        m_program.ops[testIndex].jump = int(m_program.ops.size());
        statement();
        m_program.ops[jumpIndex].jump = int(m_program.ops.size());
    } else {
        // Without ELSE, a false test skips to the first op after the body.
        m_program.ops[testIndex].jump = int(m_program.ops.size());
    }
}

// ---- declarations and assignments -----------------------------------------

VarType Translator::dataType(bool forDeclare) {
    // The type name is lower-cased for matching. int and integer are both stored under the name
    // int.
    if (peek().kind != Token::Kind::Word)
        syntaxError();
    const QString name = next().text.toLower();
    VarType t;
    t.name = name;
    // Parses an optional length. (max) gives 0, meaning unlimited; (20) gives 20; zero, a negative
    // value or a non-integer is a syntax error; no parentheses gives the fallback.
    auto length = [&](int fallback) {
        int n = fallback;
        if (acceptSymbol(QLatin1StringView("("))) {
            if (acceptWord(QLatin1StringView("max"))) {
                n = 0;
            } else {
                if (peek().kind != Token::Kind::Number)
                    syntaxError();
                bool ok = false;
                n = next().text.toInt(&ok);
                if (!ok || n <= 0)
                    syntaxError();
            }
            expectSymbol(QLatin1StringView(")"));
        }
        return n;
    };
    if (name == u"int" || name == u"integer") {
        t.base = VarType::Base::Int;
        t.name = QStringLiteral("int");
    } else if (name == u"bigint") {
        t.base = VarType::Base::BigInt;
    } else if (name == u"smallint") {
        t.base = VarType::Base::SmallInt;
    } else if (name == u"tinyint") {
        t.base = VarType::Base::TinyInt;
    } else if (name == u"float" || name == u"real") {
        t.base = VarType::Base::Float;
    } else if (name == u"varchar" || name == u"nvarchar" || name == u"char" || name == u"nchar") {
        t.base = VarType::Base::Text;
        // A declared varchar without a length holds one character; in
        // CAST and CONVERT it holds thirty.
        t.length = length(forDeclare ? 1 : 30);
    } else {
        // Any other type, such as datetime or decimal, is refused.
        unsupported(QStringLiteral("data type '%1'").arg(name));
    }
    return t;
}

// Produces one Declare op for all the variables in the statement. It is followed by one Assign op
// per initialized variable, in the order they were written, so the initial values are computed
// only after every variable has been declared.
void Translator::declareStatement() {
    next(); // DECLARE
    Op decl;
    decl.code = OpCode::Declare;
    struct Initial {
        int slot;
        QString sql;
    };
    QList<Initial> initial;
    do {
        if (peek().kind != Token::Kind::Variable)
            syntaxError();
        const QString name = next().text;
        // Table variables and cursors are refused.
        if (atWord(QLatin1StringView("table")) || atWord(QLatin1StringView("cursor")))
            unsupported(QStringLiteral("DECLARE ... %1").arg(peek().text.toUpper()));
        acceptWord(QLatin1StringView("as"));
        const VarType type = dataType(true);
        // Throws when the name is already declared anywhere in the batch.
        const int slot = declare(name, type);
        decl.targets.append(slot);
        if (acceptSymbol(QLatin1StringView("=")))
            initial.append({slot, requireValue(expression()).sql});
    } while (acceptSymbol(QLatin1StringView(",")));
    addOp(decl);
    for (const Initial& init : initial) {
        Op set;
        set.code = OpCode::Assign;
        set.targets = {init.slot};
        set.statement = addStatement(u"SELECT " + init.sql);
        addOp(set);
    }
}

void Translator::setStatement() {
    next(); // SET
    // SET NOCOUNT ON and OFF are accepted but produce no op.
    if (atWord(QLatin1StringView("nocount"))) {
        next();
        if (!acceptWord(QLatin1StringView("on")) && !acceptWord(QLatin1StringView("off")))
            syntaxError();
        return;
    }
    // Only SET @variable = value is translated. Any other SET option is refused.
    if (peek().kind != Token::Kind::Variable)
        unsupported(QStringLiteral("SET %1").arg(peek().text));
    const QString name = next().text;
    // The error text matches SQL Server's message for an undeclared variable.
    const auto it = m_slots.constFind(name.toLower());
    if (it == m_slots.constEnd())
        throw DbError(QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
    expectSymbol(QLatin1StringView("="));
    const Expr value = requireValue(expression());
    Op op;
    op.code = OpCode::Assign;
    op.targets = {*it};
    // The value becomes a one-column SELECT, and the interpreter stores that row's value in the
    // target slot.
    op.statement = addStatement(u"SELECT " + value.sql);
    addOp(op);
}

// ---- EXEC of the built-in procedures --------------------------------------

void Translator::execStatement() {
    next(); // EXEC
    if (peek().kind == Token::Kind::Variable)
        unsupported(QStringLiteral("EXEC @variable"));
    if (peek().kind == Token::Kind::String || atSymbol(QLatin1StringView("(")))
        unsupported(QStringLiteral("EXEC of dynamic SQL"));
    QStringList parts;
    // The name is parsed but not emitted. The database part is known only for a three-part name,
    // so EXEC pGetUniqueKey without a database name falls through to the unsupported branch.
    objectName(false, &parts);
    const QString proc = parts.last().toLower();
    const QString db = parts.size() == 3 ? parts.first().toLower() : QString();

    QList<ProcArg> args;
    // An argument list starts only with one of these tokens. Anything else means the procedure
    // takes no arguments here.
    auto atArgument = [this] {
        const Token& t = peek();
        return t.kind == Token::Kind::Number || t.kind == Token::Kind::String ||
               t.kind == Token::Kind::Variable || t.isWord(QLatin1StringView("null")) ||
               t.isSymbol(QLatin1StringView("-"));
    };
    if (atArgument()) {
        do {
            ProcArg arg;
            const Token& t = peek();
            // @name = value is a named argument, which is refused.
            if (t.kind == Token::Kind::Variable && atSymbol(QLatin1StringView("="), 1))
                unsupported(QStringLiteral("named procedure arguments"));
            if (t.kind == Token::Kind::Variable) {
                const QString name = next().text;
                const auto it = m_slots.constFind(name.toLower());
                if (it == m_slots.constEnd())
                    throw DbError(
                        QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
                arg.slot = *it;
                // OUTPUT or OUT after a variable makes the argument an output.
                arg.output =
                    acceptWord(QLatin1StringView("output")) || acceptWord(QLatin1StringView("out"));
            } else if (acceptWord(QLatin1StringView("null"))) {
                arg.value = QVariant();
            } else if (t.kind == Token::Kind::String) {
                arg.value = next().text;
            } else {
                // A leading minus sign joins the number. -5 becomes an integer; 1.5 fails
                // toLongLong and becomes a double.
                const bool negative = acceptSymbol(QLatin1StringView("-"));
                if (peek().kind != Token::Kind::Number)
                    syntaxError();
                const QString n = (negative ? QStringLiteral("-") : QString()) + next().text;
                bool ok = false;
                const qlonglong i = n.toLongLong(&ok);
                arg.value = ok ? QVariant(i) : QVariant(n.toDouble());
            }
            if (arg.output && arg.slot < 0)
                syntaxError();
            args.append(arg);
        } while (acceptSymbol(QLatin1StringView(",")));
    }

    Op op;
    // The database and procedure names are matched case-insensitively. Each procedure checks its
    // own argument count before its op is chosen.
    if (db == u"academic" && proc == u"pgetuniquekey") {
        if (args.size() != 4)
            throw DbError(QStringLiteral("Procedure pGetUniqueKey expects 4 arguments (key family, "
                                         "table code, count, @key output), got %1.")
                              .arg(args.size()));
        op.code = OpCode::GetUniqueKey;
    } else if (db == u"redere_ro" && proc == u"tavo_role_query") {
        if (args.size() != 2)
            throw DbError(QStringLiteral("Procedure tavo_role_query expects 2 arguments (version, "
                                         "user ident), got %1.")
                              .arg(args.size()));
        op.code = OpCode::RoleQuery;
    } else {
        unsupported(QStringLiteral("procedure '%1'").arg(parts.join(u'.')));
    }
    op.args = args;
    addOp(op);
}

// ---- SELECT, INSERT, UPDATE, DELETE ----------------------------------------

void Translator::selectStatement() {
    // A top-level SELECT may name its columns and assign variables. If any @v = item was read, the
    // statement becomes an Assign op with those targets in list order.
    QList<int> targets;
    QueryContext ctx;
    ctx.nameColumns = true;
    ctx.allowAssign = true;
    ctx.targets = &targets;
    const QString sql = query(ctx);
    Op op;
    op.code = targets.isEmpty() ? OpCode::Query : OpCode::Assign;
    op.targets = targets;
    op.statement = addStatement(sql);
    addOp(op);
}

void Translator::insertStatement() {
    next(); // INSERT
    // INTO is optional, as in T-SQL.
    if (atWord(QLatin1StringView("top")))
        unsupported(QStringLiteral("INSERT TOP"));
    acceptWord(QLatin1StringView("into"));
    QStringList parts;
    QString sql = u"INSERT INTO " + objectName(true, &parts);
    if (atWord(QLatin1StringView("with")))
        tableHints(true);
    // Affinity of each listed column: a value stored into a number column is
    // converted as SQL Server converts it.
    QList<Affinity> types;
    // A ( followed by SELECT opens a parenthesized query, not a column list.
    if (atSymbol(QLatin1StringView("(")) && !atWord(QLatin1StringView("select"), 1)) {
        next();
        QStringList columns;
        do {
            // A column name may also be a reserved word, since any Word is accepted here.
            if (!atIdentifier() && peek().kind != Token::Kind::Word)
                syntaxError();
            const QString column = next().text;
            // Column names are emitted with ident, and their affinities are kept in the same order
            // as the list.
            types.append(columnAffinity(parts, column));
            columns.append(ident(column));
        } while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
        sql += u" (" + columns.join(QStringLiteral(", ")) + u')';
    }
    if (atWord(QLatin1StringView("output")))
        unsupported(QStringLiteral("INSERT ... OUTPUT"));
    if (acceptWord(QLatin1StringView("values"))) {
        QStringList rows;
        do {
            expectSymbol(QLatin1StringView("("));
            QStringList values;
            do {
                if (atWord(QLatin1StringView("default")))
                    unsupported(QStringLiteral("DEFAULT in VALUES"));
                const Expr value = requireValue(expression());
                // Each value takes the affinity of the column at its position: the second value of
                // a row follows the second listed column. Without a column list, or past its end,
                // the affinity is Unknown.
                values.append(asNumber(value, types.value(values.size(), Affinity::Unknown)));
            } while (acceptSymbol(QLatin1StringView(",")));
            expectSymbol(QLatin1StringView(")"));
            rows.append(u'(' + values.join(QStringLiteral(", ")) + u')');
        } while (acceptSymbol(QLatin1StringView(",")));
        sql += u" VALUES " + rows.join(QStringLiteral(", "));
    } else if (atWord(QLatin1StringView("select")) || atSymbol(QLatin1StringView("("))) {
        QueryContext ctx;
        // INSERT ... (SELECT ...) keeps the parentheses out of the emitted SQL.
        const bool paren = acceptSymbol(QLatin1StringView("("));
        sql += u' ' + query(ctx);
        if (paren)
            expectSymbol(QLatin1StringView(")"));
    } else if (acceptWord(QLatin1StringView("default"))) {
        expectWord(QLatin1StringView("values"));
        sql += QStringLiteral(" DEFAULT VALUES");
    } else if (atWord(QLatin1StringView("exec")) || atWord(QLatin1StringView("execute"))) {
        unsupported(QStringLiteral("INSERT ... EXEC"));
    } else {
        syntaxError();
    }
    addCommand(sql);
}

void Translator::updateStatement() {
    next(); // UPDATE
    if (atWord(QLatin1StringView("top")))
        unsupported(QStringLiteral("UPDATE TOP"));
    QStringList parts;
    QString sql = u"UPDATE " + objectName(true, &parts);
    targetHints();
    expectWord(QLatin1StringView("set"));
    QStringList items;
    do {
        if (peek().kind == Token::Kind::Variable)
            unsupported(QStringLiteral("assigning a variable in UPDATE"));
        if (!atIdentifier())
            syntaxError();
        QString column = next().text;
        // For t.col only col is kept, since SQLite's SET needs the bare column name.
        if (acceptSymbol(QLatin1StringView("."))) {
            if (!atIdentifier() && peek().kind != Token::Kind::Word)
                syntaxError();
            column = next().text; // SQLite's SET takes the bare column
        }
        expectSymbol(QLatin1StringView("="));
        const Expr value = requireValue(expression());
        // The value is converted for the column's affinity in the target table, as in INSERT.
        items.append(ident(column) + u" = " + asNumber(value, columnAffinity(parts, column)));
    } while (acceptSymbol(QLatin1StringView(",")));
    sql += u" SET " + items.join(QStringLiteral(", "));
    if (atWord(QLatin1StringView("from")))
        unsupported(QStringLiteral("UPDATE ... FROM"));
    if (atWord(QLatin1StringView("output")))
        unsupported(QStringLiteral("UPDATE ... OUTPUT"));
    sql += whereClause();
    addCommand(sql);
}

void Translator::deleteStatement() {
    next(); // DELETE
    if (atWord(QLatin1StringView("top")))
        unsupported(QStringLiteral("DELETE TOP"));
    acceptWord(QLatin1StringView("from"));
    QString sql = u"DELETE FROM " + objectName(true);
    targetHints();
    if (atWord(QLatin1StringView("from")))
        unsupported(QStringLiteral("DELETE ... FROM with a join"));
    if (atWord(QLatin1StringView("output")))
        unsupported(QStringLiteral("DELETE ... OUTPUT"));
    // An identifier after the table would be an alias, which is refused.
    if (atIdentifier())
        unsupported(QStringLiteral("table alias in DELETE"));
    sql += whereClause();
    addCommand(sql);
}

// ---- queries -----------------------------------------------------------------

QString Translator::query(const QueryContext& ctx) {
    // The first arm alone may carry TOP; `top` receives it for the LIMIT below.
    QString top;
    QString sql = selectCore(ctx, true, &top);
    bool compound = false;
    QStringList arms{sql};
    QueryShape shape;
    // selectCore leaves the index of the select it just read in m_lastSelect, so the arms are
    // recorded in the order written.
    shape.arms.append(m_lastSelect);
    bool onlyUnion = true;
    for (;;) {
        QString op;
        if (acceptWord(QLatin1StringView("union")))
            op = acceptWord(QLatin1StringView("all")) ? QStringLiteral("UNION ALL")
                                                      : QStringLiteral("UNION");
        else if (acceptWord(QLatin1StringView("except")))
            op = QStringLiteral("EXCEPT");
        else if (acceptWord(QLatin1StringView("intersect")))
            op = QStringLiteral("INTERSECT");
        else
            break;
        if (atSymbol(QLatin1StringView("(")))
            unsupported(QStringLiteral("parenthesized SELECT in a UNION"));
        compound = true;
        // onlyUnion stays true only for plain UNION, while shape.unionOnly also allows UNION ALL.
        // Only a plain UNION matches the DISTINCT-over-UNION ALL rewrite in tablePrimary.
        onlyUnion = onlyUnion && op == u"UNION";
        shape.unionOnly = shape.unionOnly && op.startsWith(u"UNION");
        QueryContext rest;
        QString restTop;
        arms.append(selectCore(rest, false, &restTop));
        shape.arms.append(m_lastSelect);
        sql += u' ' + op + u' ' + arms.last();
        if (!restTop.isEmpty())
            unsupported(QStringLiteral("TOP in a UNION"));
    }
    // Variable assignment is refused in a compound query.
    if (compound && ctx.targets && !ctx.targets->isEmpty())
        unsupported(QStringLiteral("variable assignment in a UNION"));
    // Cleared for every query, so once a query returns it holds only that query's arms;
    // tablePrimary reads it right away.
    m_unionArms.clear();
    if (compound && onlyUnion && top.isEmpty() && !atWord(QLatin1StringView("order")))
        m_unionArms = arms;
    // TOP or ORDER BY applies to the union as a whole, so such a query is not treated as
    // union-only.
    shape.unionOnly = shape.unionOnly && top.isEmpty() && !atWord(QLatin1StringView("order"));
    m_shapes.queries.push_back(shape);
    m_lastQuery = int(m_shapes.queries.size()) - 1;
    if (atWord(QLatin1StringView("order")))
        sql += orderBy();
    if (!top.isEmpty()) {
        if (compound)
            unsupported(QStringLiteral("TOP in a UNION"));
        // TOP n becomes LIMIT n after any ORDER BY, since SQLite expects that order.
        sql += u" LIMIT " + top;
    }
    if (atWord(QLatin1StringView("for")) || atWord(QLatin1StringView("option")))
        unsupported(QStringLiteral("SELECT ... %1").arg(peek().text.toUpper()));
    if (atWord(QLatin1StringView("compute")))
        unsupported(QStringLiteral("COMPUTE"));
    return sql;
}

QString Translator::orderBy() {
    expectWord(QLatin1StringView("order"));
    expectWord(QLatin1StringView("by"));
    QStringList items;
    do {
        // Text sorts by the TSQL collation; a table column carries it already,
        // an alias or a computed value does not. An ordinal stays an ordinal.
        const Expr e = requireValue(expression());
        QString item = e.sql;
        // Trace: ORDER BY 2 stays an ordinal; t.name, a qualified column, keeps its own collation.
        // A bare name, which could be an alias, and any computed value get COLLATE TSQL.
        if (e.kind != Expr::Kind::Number && !(e.kind == Expr::Kind::Column && e.sql.contains(u'.')))
            item += QStringLiteral(" COLLATE TSQL");
        if (acceptWord(QLatin1StringView("desc")))
            item += QStringLiteral(" DESC");
        else if (acceptWord(QLatin1StringView("asc")))
            item += QStringLiteral(" ASC");
        items.append(item);
    } while (acceptSymbol(QLatin1StringView(",")));
    // OFFSET is refused.
    if (atWord(QLatin1StringView("offset")))
        unsupported(QStringLiteral("ORDER BY ... OFFSET"));
    return u" ORDER BY " + items.join(QStringLiteral(", "));
}

QString Translator::selectCore(const QueryContext& ctx, bool first, QString* top) {
    expectWord(QLatin1StringView("select"));
    // Each select gets its own shape. m_select is swapped, so subqueries nested in this select
    // record into their own shapes, and it is restored at the end.
    const int select = newSelect();
    const int outerSelect = std::exchange(m_select, select);
    QString sql = QStringLiteral("SELECT ");
    if (acceptWord(QLatin1StringView("distinct"))) {
        sql += QStringLiteral("DISTINCT ");
        currentSelect()->simple = false;
    } else {
        acceptWord(QLatin1StringView("all"));
    }
    if (acceptWord(QLatin1StringView("top"))) {
        currentSelect()->simple = false;
        const bool paren = acceptSymbol(QLatin1StringView("("));
        // TOP must be an integer literal, written as TOP 10 or TOP (10). TOP 1.5 or TOP @n is
        // refused.
        if (peek().kind != Token::Kind::Number || peek().text.contains(u'.'))
            unsupported(QStringLiteral("TOP with an expression"));
        *top = next().text;
        if (paren)
            expectSymbol(QLatin1StringView(")"));
        if (atWord(QLatin1StringView("percent")) || atWord(QLatin1StringView("with")))
            unsupported(QStringLiteral("TOP ... %1").arg(peek().text.toUpper()));
    }

    QStringList items;
    bool retrieves = false;
    do {
        const Token& t = peek();
        if (t.kind == Token::Kind::Variable && atSymbol(QLatin1StringView("="), 1)) {
            if (!ctx.allowAssign || !ctx.targets)
                unsupported(QStringLiteral("variable assignment inside a subquery or UNION"));
            const QString name = t.text;
            const auto it = m_slots.constFind(name.toLower());
            if (it == m_slots.constEnd())
                throw DbError(QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
            next();
            // Consumes the variable and the = before reading the value.
            next();
            const Expr value = requireValue(expression());
            ctx.targets->append(*it);
            m_assignedHere.insert(*it);
            items.append(value.sql);
            continue;
        }
        // Any item that is not an assignment retrieves data. Mixing the two is caught after the
        // list, with SQL Server's error.
        retrieves = true;
        if (acceptSymbol(QLatin1StringView("*"))) {
            items.append(QStringLiteral("*"));
            // With * in the list the output positions are unknown, so pushdown cannot map columns
            // through this select.
            currentSelect()->outputsKnown = false;
            continue;
        }
        if (atIdentifier() && atSymbol(QLatin1StringView("."), 1) &&
            atSymbol(QLatin1StringView("*"), 2)) {
            items.append(ident(next().text) + QStringLiteral(".*"));
            next();
            next();
            currentSelect()->outputsKnown = false;
            continue;
        }
        QString alias;
        Expr value;
        // SQLite names a computed column without alias by its text: the
        // literals of a select list stay in it.
        ++m_selectList;
        const auto listed = qScopeGuard([this] { --m_selectList; });
        // The alias = expression form also accepts a string as the alias, as in 'total' = a + b.
        if ((atIdentifier() || t.kind == Token::Kind::String) &&
            atSymbol(QLatin1StringView("="), 1)) {
            alias = next().text; // alias = expression
            next();
            value = requireValue(expression());
        } else {
            value = requireValue(expression());
            if (acceptWord(QLatin1StringView("as"))) {
                if (!atIdentifier() && peek().kind != Token::Kind::String)
                    syntaxError();
                alias = next().text;
            } else if (atIdentifier() || peek().kind == Token::Kind::String) {
                alias = next().text;
            }
        }
        OutputColumn output;
        output.bare = value.kind == Expr::Kind::Column;
        // An output's name is its alias, or for a bare column its name, and otherwise empty. Names
        // are lower-cased to match ColumnName.
        output.name = (alias.isEmpty() && output.bare ? value.name : alias).toLower();
        if (output.bare) {
            output.column = {value.qualifier.toLower(), value.name.toLower()};
            output.sql = value.sql;
        }
        currentSelect()->outputs.append(output);
        // In the statement's own first arm, a bare column without an alias is named explicitly, so
        // t.Code is emitted as t.Code AS Code.
        if (alias.isEmpty() && ctx.nameColumns && first && value.kind == Expr::Kind::Column)
            alias = value.name;
        items.append(alias.isEmpty() ? value.sql : value.sql + u" AS " + ident(alias));
    } while (acceptSymbol(QLatin1StringView(",")));
    if (retrieves && ctx.targets && !ctx.targets->isEmpty())
        throw DbError(QStringLiteral("A SELECT statement that assigns a value to a variable must "
                                     "not be combined with data-retrieval operations."));
    sql += items.join(QStringLiteral(", "));

    if (atWord(QLatin1StringView("into")))
        unsupported(QStringLiteral("SELECT ... INTO"));
    if (acceptWord(QLatin1StringView("from")))
        sql += u" FROM " + tableSources();
    // Passes this select's index, so the WHERE clause can carry pushdown marks and record its
    // equalities.
    sql += whereClause(select);
    if (acceptWord(QLatin1StringView("group"))) {
        currentSelect()->simple = false;
        expectWord(QLatin1StringView("by"));
        if (atWord(QLatin1StringView("all")))
            unsupported(QStringLiteral("GROUP BY ALL"));
        QStringList groups;
        do
            groups.append(requireValue(expression()).sql);
        while (acceptSymbol(QLatin1StringView(",")));
        if (atWord(QLatin1StringView("with")))
            unsupported(QStringLiteral("GROUP BY ... WITH"));
        sql += u" GROUP BY " + groups.join(QStringLiteral(", "));
    }
    if (acceptWord(QLatin1StringView("having"))) {
        currentSelect()->simple = false;
        sql += u" HAVING " + requireCondition(condition()).sql;
    }
    m_select = outerSelect;
    m_lastSelect = select;
    return sql;
}

int Translator::newSelect() {
    m_shapes.selects.emplace_back();
    return int(m_shapes.selects.size()) - 1;
}

// The select being read; outside any, a scratch one nobody reads.
SelectShape* Translator::currentSelect() {
    // The scratch shape is reset on every call, so nothing recorded outside a select builds up.
    if (m_select < 0) {
        m_noSelect = {};
        return &m_noSelect;
    }
    return &m_shapes.selects[size_t(m_select)];
}

QString Translator::tableSources() {
    QString sql = tablePrimary();
    // The join of the table just read, and what its condition implies.
    auto joined = [this](JoinKind kind, const QList<Equality>& on = {}) {
        SelectShape* select = currentSelect();
        if (!select->sources.isEmpty()) {
            select->sources.last().join = kind;
            select->sources.last().on = on;
        }
    };
    for (;;) {
        // A comma join is recorded as a cross join.
        if (acceptSymbol(QLatin1StringView(","))) {
            sql += u", " + tablePrimary();
            joined(JoinKind::Cross);
            continue;
        }
        QString join;
        if (acceptWord(QLatin1StringView("join"))) {
            join = QStringLiteral("JOIN");
        } else if (acceptWord(QLatin1StringView("inner"))) {
            expectWord(QLatin1StringView("join"));
            join = QStringLiteral("JOIN");
        } else if (atWord(QLatin1StringView("left")) || atWord(QLatin1StringView("right")) ||
                   atWord(QLatin1StringView("full"))) {
            // LEFT, RIGHT and FULL take an optional OUTER and are emitted in upper case, followed
            // by JOIN.
            join = next().text.toUpper();
            acceptWord(QLatin1StringView("outer"));
            expectWord(QLatin1StringView("join"));
            join += QStringLiteral(" JOIN");
        } else if (acceptWord(QLatin1StringView("cross"))) {
            if (atWord(QLatin1StringView("apply")))
                unsupported(QStringLiteral("CROSS APPLY"));
            expectWord(QLatin1StringView("join"));
            sql += u" CROSS JOIN " + tablePrimary();
            joined(JoinKind::Cross);
            continue;
        } else if (atWord(QLatin1StringView("outer")) && atWord(QLatin1StringView("apply"), 1)) {
            unsupported(QStringLiteral("OUTER APPLY"));
        } else {
            break;
        }
        if (atWord(QLatin1StringView("hash")) || atWord(QLatin1StringView("loop")) ||
            atWord(QLatin1StringView("merge")))
            unsupported(QStringLiteral("join hint"));
        sql += u' ' + join + u' ' + tablePrimary();
        expectWord(QLatin1StringView("on"));
        const Expr on = requireCondition(condition());
        sql += u" ON " + on.sql;
        // Maps the emitted join text back to its kind and stores what the ON condition implies.
        joined(join == u"JOIN"         ? JoinKind::Inner
               : join == u"LEFT JOIN"  ? JoinKind::Left
               : join == u"RIGHT JOIN" ? JoinKind::Right
                                       : JoinKind::Full,
               on.facts);
    }
    return sql;
}

QString Translator::tablePrimary() {
    QString sql;
    TableSource source;
    // A derived table must be a query: a parenthesized join is refused.
    if (acceptSymbol(QLatin1StringView("("))) {
        if (!atWord(QLatin1StringView("select")))
            unsupported(QStringLiteral("parenthesized join"));
        QueryContext ctx;
        sql = u'(' + query(ctx) + u')';
        // Marks the derived query's arms so that ConstantPushdown::apply plans them only from the
        // enclosing select.
        source.query = m_lastQuery;
        for (int arm : m_shapes.queries[size_t(m_lastQuery)].arms)
            m_shapes.selects[size_t(arm)].derivedArm = true;
        // SQLite does not push the outer conditions into a UNION, so every
        // look-up would read both tables whole; the same rows come from
        // DISTINCT over UNION ALL, into which it pushes them.
        if (!m_unionArms.isEmpty())
            sql = u"(SELECT DISTINCT * FROM (" + m_unionArms.join(QStringLiteral(" UNION ALL ")) +
                  u"))";
        expectSymbol(QLatin1StringView(")"));
    } else {
        QStringList parts;
        // For a base table the alias defaults to the lower-cased table name. The key is
        // schema.table for a three-part name and the bare table name otherwise.
        sql = objectName(true, &parts);
        source.alias = parts.last().toLower();
        const QString schema = parts.size() == 3 ? schemaFor(parts.first()) : QString();
        source.tableKey =
            (schema.isEmpty() ? parts.last() : schema + u'.' + parts.last()).toLower();
    }
    // Hints are accepted both before and after the alias, with WITH or in the older bare (NOLOCK)
    // form.
    auto hints = [this] {
        if (atWord(QLatin1StringView("with")) && atSymbol(QLatin1StringView("("), 1))
            tableHints(true);
        else if (atSymbol(QLatin1StringView("(")))
            tableHints(false);
    };
    hints();
    // AS must be followed by an identifier.
    if (acceptWord(QLatin1StringView("as")) && !atIdentifier())
        syntaxError();
    if (atIdentifier()) {
        source.alias = peek().text.toLower();
        sql += u" AS " + ident(next().text);
    }
    hints();
    // Appended after parsing, when m_select again refers to the enclosing select, because query
    // restored it.
    currentSelect()->sources.append(source);
    return sql;
}

// Hints after the target of UPDATE or DELETE, with or without WITH.
void Translator::targetHints() {
    if (atWord(QLatin1StringView("with")))
        tableHints(true);
    else if (atSymbol(QLatin1StringView("(")))
        tableHints(false);
}

// " WHERE condition", or nothing when no WHERE follows. Of a select, what
// the condition implies is kept, and marks let ConstantPushdown add to it.
QString Translator::whereClause(int select) {
    // Marks are emitted only when pushdown is on and a select index is given.
    const bool marked = m_pushConstants && select >= 0;
    if (!acceptWord(QLatin1StringView("where")))
        return marked ? whereEndMark(select) : QString();
    const Expr where = requireCondition(condition());
    if (!marked)
        return u" WHERE " + where.sql;
    m_shapes.selects[size_t(select)].where = where.facts;
    // With WHERE, the marks surround the condition, so apply can produce (condition) AND added.
    return u" WHERE " + whereOpenMark(select) + where.sql + whereCloseMark(select);
}

void Translator::tableHints(bool withKeyword) {
    if (withKeyword)
        expectWord(QLatin1StringView("with"));
    expectSymbol(QLatin1StringView("("));
    // Locking hints mean nothing to SQLite, which serialises writers itself.
    static const char* const allowed[] = {
        "nolock",        "rowlock",        "readuncommitted", "updlock", "holdlock",
        "readcommitted", "repeatableread", "serializable",    "paglock", "tablock",
        "tablockx",      "xlock",          "readpast"};
    // Each hint must appear on the list above; any other hint is refused.
    do {
        const Token& t = peek();
        bool ok = false;
        if (t.kind == Token::Kind::Word)
            for (const char* h : allowed)
                ok = ok || t.isWord(QLatin1StringView(h));
        if (!ok)
            unsupported(QStringLiteral("table hint '%1'").arg(t.text));
        next();
    } while (acceptSymbol(QLatin1StringView(",")));
    expectSymbol(QLatin1StringView(")"));
}

// Affinity of `column` in the table named by `table` (the parts objectName
// read).
Affinity Translator::columnAffinity(const QStringList& table, const QString& column) const {
    // Without column types every affinity is Unknown.
    if (!m_columns)
        return Affinity::Unknown;
    const QString schema = table.size() == 3 ? schemaFor(table.first()) : QString();
    return m_columns->column(schema.isEmpty() ? table.last() : schema + u'.' + table.last(),
                             column);
}

QString Translator::objectName(bool forTable, QStringList* partsOut) {
    // db..name, db.dbo.name, [db].[dbo].[name], dbo.name or name.
    QStringList parts;
    // A name part is a word or a quoted name; any other token is a syntax error.
    auto namePart = [this]() -> QString {
        const Token& t = peek();
        if (t.kind == Token::Kind::QuotedName || t.kind == Token::Kind::Word)
            return next().text;
        syntaxError();
    };
    parts.append(namePart());
    while (atSymbol(QLatin1StringView("."))) {
        next();
        // For db..name the middle part is empty, so academic..t gives the parts academic, empty
        // and t.
        if (atSymbol(QLatin1StringView(".")))
            parts.append(QString()); // db..name: owner left out
        else
            parts.append(namePart());
    }
    if (parts.size() > 3)
        unsupported(QStringLiteral("four-part name '%1'").arg(parts.join(u'.')));
    if (parts.last().startsWith(u'#'))
        unsupported(QStringLiteral("temporary table '%1'").arg(parts.last()));
    // The owner must be dbo, in any case, or left empty.
    if (parts.size() >= 2) {
        const QString owner = parts[parts.size() - 2];
        if (!owner.isEmpty() && owner.compare(u"dbo", Qt::CaseInsensitive) != 0)
            unsupported(QStringLiteral("owner '%1' in '%2'").arg(owner, parts.join(u'.')));
    }
    if (partsOut)
        *partsOut = parts;
    if (!forTable)
        return {};
    // A three-part name maps its database to the attached schema: with schema s for academic,
    // academic..t becomes s.t. An unknown database is an error.
    if (parts.size() == 3) {
        const QString schema = schemaFor(parts.first());
        if (schema.isEmpty())
            throw DbError(QStringLiteral("Database '%1' is not known to the SQLite bridge (known: "
                                         "tavo_dbase, academic, redere_ro).")
                              .arg(parts.first()));
        return schema + u'.' + ident(parts.last());
    }
    // One- and two-part names become the bare table name, without the dbo owner.
    return ident(parts.last());
}

} // namespace kegui::tsql
