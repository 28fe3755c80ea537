#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace kegui::tsql {

// Type of a declared T-SQL variable. Assignments convert to it strictly, as
// SQL Server does (a text such as '105a' assigned to an int is an error).
struct VarType {
    enum class Base { Int, BigInt, SmallInt, TinyInt, Float, Text };
    Base base = Base::Int;
    int length = 0; // Text: maximum characters; 0 means unlimited (max)
    QString name;   // as declared, for messages
};

struct Variable {
    QString name; // with the @, as first declared
    VarType type;
};

// Slots of a batch's value frame: the system values first, then the declared
// variables in declaration order.
enum SystemSlot { SlotError = 0, SlotRowCount = 1, SlotTranCount = 2, FirstVariableSlot = 3 };

// Names of the parameters in a translated statement: :V<slot> binds the value
// of a frame slot, :T<n> and :N<n> the value of the batch's shared literal n
// (as text, as a number).
inline constexpr char16_t slotParam = u'V';
inline constexpr char16_t textParam = u'T';
inline constexpr char16_t numberParam = u'N';

// One SQLite statement of a translated batch.
struct SqlStatement {
    QString sql;
};

// A string literal that reaches SQLite as a parameter rather than in the text,
// so that batches differing only in such literals share one translation and
// its prepared statements. Only a literal compared with a column is shared;
// `as` is what it became for that column, and a literal of another batch
// shares the translation only if it converts the same way.
struct SharedLiteral {
    enum class As { Text, Integer, Real };
    int token = -1; // the literal's index among the batch's tokens
    As as = As::Text;
};

// An argument of a built-in procedure call: a constant or a variable slot.
struct ProcArg {
    int slot = -1; // >= 0: variable
    QVariant value;
    bool output = false;
};

enum class OpCode {
    Query,        // statement returning a result set
    Command,      // statement without rows (insert, update, delete)
    Assign,       // select @a = ..., set @a = ...: statement's row assigns targets
    Declare,      // targets become NULL
    Begin,        // BEGIN TRANSACTION
    Commit,       // COMMIT [TRANSACTION]
    Rollback,     // ROLLBACK [TRANSACTION]
    JumpIfFalse,  // statement yields one integer; 0 jumps
    Jump,         //
    Return,       // ends the batch
    GetUniqueKey, // ACADEMIC..pGetUniqueKey family, table, count, @out output
    RoleQuery     // REDERE_RO..tavo_role_query ver_ident, user_ident
};

struct Op {
    OpCode code = OpCode::Return;
    int statement = -1;  // index into Program::statements
    QList<int> targets;  // Assign, Declare: slots
    QList<ProcArg> args; // GetUniqueKey, RoleQuery
    int jump = -1;       // JumpIfFalse, Jump: index of the next op
    QString source;      // the T-SQL text of the statement, for messages
    // The tokens `source` spans, to quote another batch of the same shape.
    int firstToken = -1;
    int lastToken = -1;
};

// A translated batch: what the interpreter runs.
struct Program {
    QList<Variable> variables; // slot = FirstVariableSlot + index
    QList<SqlStatement> statements;
    std::vector<Op> ops;
    QList<SharedLiteral> literals; // :T<n> and :N<n>
};

} // namespace kegui::tsql
