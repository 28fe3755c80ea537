#pragma once

#include "program.h"
#include "queryshape.h"
#include "tokenizer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kegui::tsql {

// What SQLite makes of a column's declared type.
enum class Affinity { Unknown, Text, Integer, Real };

// Column types of the attached databases, read from the schema once per
// connection. SQL Server converts a text that meets an int or float column to
// that type, so the translator needs to know which columns hold numbers.
struct ColumnTypes {
    // "schema.table" (lower case) -> column (lower case) -> affinity
    QHash<QString, QHash<QString, Affinity>> tables;
    // column (lower case) -> affinity, Unknown where tables disagree
    QHash<QString, Affinity> names;

    Affinity column(const QString& name) const;
    Affinity column(const QString& table, const QString& name) const;
};

// Whether the translator carries the constants of a query's WHERE clause into
// its derived tables and the arms of their unions, as SQL Server's planner does
// (ConstantPushdown). Only a comparison of the two ways turns it off.
enum class PushConstants { Yes, No };

// Whether string literals compared with a column become parameters
// (SharedLiteral), as SQL Server's simple parameterization does, so that a
// cache keyed by the batch's shape can reuse the translation.
enum class ShareLiterals { Yes, No };

// Translates one T-SQL batch into a Program: SQLite statements with
// parameters for the variables, and the control ops around them. The set of
// constructs is fixed (the statement shapes the client sends); anything else
// raises DbError naming the construct. Nothing inside a string literal is
// ever changed.
class Translator {
public:
    // Without column types, text meets every column as SQLite compares it.
    explicit Translator(const QString& text, const ColumnTypes* columns = nullptr,
                        PushConstants push = PushConstants::Yes,
                        ShareLiterals share = ShareLiterals::No);
    Program translate();

private:
    // An expression translated to SQLite text, with what SQLite knows of its
    // type: a bare column carries the column's affinity and collation,
    // literals and parameters carry none, anything computed is a Value.
    struct Expr {
        enum class Kind { Column, Number, String, Null, Variable, Subquery, Value, Condition };
        QString sql;
        Kind kind = Kind::Value;
        QString name;                          // Column: as written; String: the text
        Affinity affinity = Affinity::Unknown; // Column: from the schema; Variable: declared
        QString qualifier{};                   // Column: the table alias, if written
        QList<Equality> facts{};               // Condition: equalities it implies
        int token = -1;                        // String: its token
    };
    struct QueryContext {
        bool nameColumns = false; // alias bare columns with their written names
        bool allowAssign = false; // select @v = ... is allowed here
        QList<int>* targets = nullptr;
    };

    // Cursor.
    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool atWord(QLatin1StringView word, int ahead = 0) const;
    bool atSymbol(QLatin1StringView symbol, int ahead = 0) const;
    bool acceptWord(QLatin1StringView word);
    bool acceptSymbol(QLatin1StringView symbol);
    void expectWord(QLatin1StringView word);
    void expectSymbol(QLatin1StringView symbol);
    bool atIdentifier(int ahead = 0) const; // a name usable as column or alias
    [[noreturn]] void syntaxError() const;
    [[noreturn]] void unsupported(const QString& what) const;
    QString statementText(int fromToken, int toToken) const;

    // Statements (translator.cpp).
    void statement();
    void block();
    void selectStatement();
    void insertStatement();
    void updateStatement();
    void deleteStatement();
    void declareStatement();
    void setStatement();
    void execStatement();
    void ifStatement();
    void beginStatement();
    void transactionWord();
    void returnStatement();
    VarType dataType(bool forDeclare);
    int declare(const QString& name, const VarType& type);
    int addStatement(const QString& sql);
    void addOp(Op op);
    void addCommand(const QString& sql);
    void beginStatementParams();

    // Queries and tables (translator.cpp).
    QString query(const QueryContext& ctx);
    QString selectCore(const QueryContext& ctx, bool first, QString* top);
    QString tableSources();
    QString tablePrimary();
    QString objectName(bool forTable, QStringList* parts = nullptr);
    Affinity columnAffinity(const QStringList& table, const QString& column) const;
    void tableHints(bool withKeyword);
    void targetHints();
    QString whereClause(int select = -1);
    int newSelect();
    SelectShape* currentSelect();
    QString orderBy();

    // Expressions (expressions.cpp).
    Expr condition();
    Expr conjunction();
    Expr negation();
    Expr predicate();
    Expr expression();
    Expr multiplicative();
    Expr unary();
    Expr primary();
    Expr columnRef();
    Expr variableRef();
    Expr function();
    Expr caseExpression();
    Expr conversion(bool isCast);
    Expr compare(const Expr& left, const QString& op, const Expr& right);
    QString meeting(const Expr& e, const Expr& column);
    QString asNumber(const Expr& e, Affinity target) const;
    Expr requireCondition(const Expr& e) const;
    Expr requireValue(const Expr& e) const;
    QList<Expr> arguments(int min, int max, const QString& function);
    static QString param(int slot);

    static QString ident(const QString& name);
    static QString literal(const QString& text);

    QString m_text;
    const ColumnTypes* m_columns;
    QList<Token> m_tokens;
    int m_pos = 0;
    int m_statementStart = 0;

    Program m_program;
    QHash<QString, int> m_slots; // lower-cased variable name -> slot
    bool m_shareLiterals = false;
    int m_selectList = 0;     // > 0 while a select list's item is read
    QSet<int> m_assignedHere; // variables assigned earlier in the current SELECT
    QStringList m_unionArms;  // arms of the last query when it was a plain UNION

    // Shape of the current statement's queries, for ConstantPushdown.
    bool m_pushConstants = false;
    QueryShapes m_shapes;
    int m_select = -1;     // select whose clauses are being read
    int m_lastSelect = -1; // select the last selectCore read
    int m_lastQuery = -1;  // query the last query() read
    SelectShape m_noSelect;
};

} // namespace kegui::tsql
