#pragma once

#include "program.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace kegui::tsql {

// Registers on the connection what translated statements rely on:
// - collation TSQL: SQL Server's default text comparison (ASCII case ignored,
//   trailing blanks ignored); every text column of the schema declares it;
// - tsql_* functions for the T-SQL built-ins SQLite lacks or spells
//   differently, the T-SQL operators (+ on text or numbers, strict implicit
//   conversion, division by zero as an error) and T-SQL LIKE with [set]s;
// - tsql_num(value, target): text converted strictly to int or float
//   (ConvertTarget Int or Float), other values unchanged.
// Throws DbError when SQLite refuses a registration.
void registerSqlServerSemantics(sqlite3* db);

// Target types of tsql_convert(target, length, scale, value, style); the
// translator writes the number into the statement text.
enum class ConvertTarget : int {
    Int = 1,
    BigInt,
    SmallInt,
    TinyInt,
    Float,
    Decimal,
    VarChar,
    Char,
    DateTime
};

// Date styles of CONVERT that are supported (for example 11: yy/mm/dd).
bool isSupportedDateStyle(int style);

// The TSQL collation on UTF-8 text: <0, 0, >0.
int compareText(const char* a, int na, const char* b, int nb);

// Strict T-SQL conversions of text: surrounding blanks allowed, an empty text
// is 0, anything else that is not a number in the target's form fails.
bool parseIntText(QByteArrayView text, qint64& out);
bool parseFloatText(QByteArrayView text, double& out);

// A float written as SQL Server writes it into varchar (style 0: at most six
// significant digits, scientific with a three-digit exponent when needed).
QByteArray formatFloat(double value);

// Value of `value` converted for assignment to a variable of type `type`, as
// SQL Server converts on SET/SELECT @v = ...; throws DbError on failure.
QVariant convertForAssignment(const QVariant& value, const VarType& type);

// While one exists, getdate() answers the time it was created with, so that
// every getdate() of one statement gives the same value, as on SQL Server.
class StatementClock {
public:
    StatementClock();
    ~StatementClock();
    StatementClock(const StatementClock&) = delete;
    StatementClock& operator=(const StatementClock&) = delete;

private:
    QByteArray m_previous;
};

// Local time written as getdate() answers it: yyyy-MM-dd HH:mm:ss.zzz.
QByteArray formatDateTime(const QDateTime& time);

} // namespace kegui::tsql
