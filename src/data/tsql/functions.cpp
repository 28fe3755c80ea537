/*
 * Registers on an SQLite connection a case-insensitive TSQL collation and a set of tsql_* scalar
 * functions that make arithmetic, comparison, string functions, LIKE, CONVERT and GETDATE behave
 * as SQL Server does, including its error messages. Each SQL function reads sqlite3_value
 * arguments, usually returns NULL when any argument is NULL, turns text into numbers through
 * parseIntText or parseFloatText, and reports refusals through sqlite3_result_error. String
 * functions decode UTF-8 into code points, so lengths and positions count characters rather than
 * bytes. StatementClock publishes a per-thread timestamp that tsql_getdate returns for the clock's
 * whole lifetime. convertForAssignment applies the same conversion rules to QVariant values
 * outside SQLite and throws DbError instead.
 */
#include "functions.h"

#include "../dberror.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kegui::tsql {

namespace {

// Empty whenever no StatementClock is alive on this thread, in which case fnGetdate reads the wall
// clock on every call; being thread_local, clocks on different threads never see each other's
// value.
thread_local QByteArray t_statementTime;

// ---- text helpers on UTF-8 -------------------------------------------------

inline unsigned char foldAscii(unsigned char c) {
    // Only ASCII letters fold, so 'Q' (0x51) becomes 'q' (0x71); bytes from 0x80 up, which form
    // multi-byte UTF-8 characters, pass unchanged and compare exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Same ASCII-only folding on decoded code points, used by LIKE and the search functions; 'É' and
// 'é' stay distinct.
inline char32_t foldChar(char32_t c) {
    return (c >= U'A' && c <= U'Z') ? c + 32 : c;
}

// Lenient decoder: the lead byte alone decides how many continuation bytes follow, and their top
// bits are not checked. A stray byte in 0x80..0xBF becomes a code point of that value, and a
// sequence cut off at the end keeps the bits read so far. Example C3 A9: 0xC3 & 0x1F = 0x03, then
// (0x03 << 6) | (0xA9 & 0x3F) = 0xC0 | 0x29 = 0xE9.
std::u32string decode(QByteArrayView text) {
    std::u32string out;
    // The byte count is an upper bound on the number of code points, since each needs at least one
    // byte.
    out.reserve(size_t(text.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        char32_t cp = c;
        int extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < n; ++k, ++i)
            cp = (cp << 6) | (p[i] & 0x3F);
        out.push_back(cp);
    }
    return out;
}

// Inverse of decode; 0xE9 gives 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | 0x29 = 0xA9. No range or
// surrogate checks are made, so any value up to 21 bits is written.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Encodes `count` characters starting at `from`, clipped to the text; when `from` lies at or past
// the end the loop does not run and the result is empty.
std::string encode(const std::u32string& text, size_t from = 0,
                   size_t count = std::u32string::npos) {
    std::string out;
    const size_t end =
        count == std::u32string::npos ? text.size() : std::min(text.size(), from + count);
    for (size_t i = from; i < end; ++i)
        appendUtf8(out, text[i]);
    return out;
}

// Only the space character counts as a blank, not tabs or newlines; an all-blank view becomes
// empty.
QByteArrayView trimBlanks(QByteArrayView text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return text.sliced(b, e - b);
}

// ---- sqlite value access ----------------------------------------------------

QByteArrayView textOf(sqlite3_value* v) {
    // sqlite3_value_text is called before sqlite3_value_bytes so that the byte count reports the
    // length of the UTF-8 form the first call produced. The view points into SQLite's buffer for
    // the value and is only read before the function returns.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QByteArrayView(p, sqlite3_value_bytes(v));
}

// The text form of any non-NULL value, as SQL Server converts a number to
// varchar for a string function.
QByteArray textForm(sqlite3_value* v) {
    // Integers use plain decimal digits and floats go through formatFloat, so 1000000.0 reads as
    // '1e+006'; text and blobs are copied byte for byte into an owning array.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QByteArray::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return formatFloat(sqlite3_value_double(v));
    default: {
        const QByteArrayView t = textOf(v);
        return QByteArray(t.data(), t.size());
    }
    }
}

// With no arguments this is false, so zero-argument functions never short-circuit to NULL.
bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

void resultText(sqlite3_context* ctx, QByteArrayView text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, which lets callers pass
    // temporaries such as a freshly encoded std::string.
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& message) {
    // The length is passed explicitly, so the message need not be NUL-terminated.
    const QByteArray m = message.toUtf8();
    sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

QString quotedForMessage(QByteArrayView text) {
    return QString::fromUtf8(text.data(), text.size());
}

// ---- numbers ------------------------------------------------------------------

struct Num {
    // isInt selects which of i or d holds the value; a default Num is the integer 0.
    bool isInt = true;
    qint64 i = 0;
    double d = 0;
    // Integers past 2^53 lose precision when widened here, so code that has two integers compares
    // or computes on i instead.
    double real() const { return isInt ? double(i) : d; }
};

// Text, blobs and NULL are all non-numeric here.
bool isNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Callers only pass values already known to be numeric; anything that is not SQLITE_INTEGER is
// read as a double.
Num numOf(sqlite3_value* v) {
    Num n;
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        n.i = sqlite3_value_int64(v);
    } else {
        n.isInt = false;
        n.d = sqlite3_value_double(v);
    }
    return n;
}

// Converts a text operand towards the type of the numeric operand, as SQL
// Server's type precedence does (varchar gives way to int and float).
bool textToNum(sqlite3_context* ctx, sqlite3_value* text, const Num& other, Num& out) {
    // The numeric side decides the target: against an integer, '12' + 3 gives 15 while '1.5' + 3
    // fails naming '1.5'; against a float, '1.5' + 2.0 gives 3.5. Blank or empty text converts to
    // 0 in both cases.
    const QByteArrayView t = textOf(text);
    if (other.isInt) {
        out.isInt = true;
        if (parseIntText(t, out.i))
            return true;
        // The message quotes the text as given, blanks included, not the trimmed form that was
        // parsed.
        resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value "
                                        "'%1' to data type int.")
                             .arg(quotedForMessage(t)));
        return false;
    }
    out.isInt = false;
    if (parseFloatText(t, out.d))
        return true;
    resultError(ctx, QStringLiteral("Error converting data type varchar to float."));
    return false;
}

// Both operands as numbers; false (with the error set) when SQL Server would
// refuse them. `op` names the operator for the message.
bool operands(sqlite3_context* ctx, sqlite3_value** argv, const char* op, Num& a, Num& b) {
    // Two texts, a blob, or a text beside a blob all reach the operator error at the end; fnAdd
    // handles text plus text before calling here.
    const bool na = isNumeric(argv[0]);
    const bool nb = isNumeric(argv[1]);
    if (na && nb) {
        a = numOf(argv[0]);
        b = numOf(argv[1]);
        return true;
    }
    // Text on the right is converted towards the left operand's type and lands in b, keeping
    // operand order for subtraction and division.
    if (na && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        a = numOf(argv[0]);
        return textToNum(ctx, argv[1], a, b);
    }
    if (nb && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        b = numOf(argv[1]);
        return textToNum(ctx, argv[0], b, a);
    }
    resultError(ctx, QStringLiteral("Operand data type varchar is invalid for %1 operator.")
                         .arg(QLatin1StringView(op)));
    return false;
}

void overflow(sqlite3_context* ctx) {
    // The message names bigint because whole-number results are kept in 64 bits.
    resultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type "
                                    "bigint."));
}

void resultNum(sqlite3_context* ctx, double d) {
    // Infinity or NaN from double arithmetic, for example 1e308 * 10, becomes SQL Server's float
    // overflow error instead of a stored value.
    if (!std::isfinite(d)) {
        resultError(ctx, QStringLiteral("Arithmetic overflow error for type float."));
        return;
    }
    sqlite3_result_double(ctx, d);
}

// ---- operators ------------------------------------------------------------------

// a op b for + - *: whole numbers stay whole, where leaving bigint is an
// error; anything else is float.
template <typename Checked, typename Real>
void arithmetic(sqlite3_context* ctx, sqlite3_value** argv, const char* op, Checked checked,
                Real real) {
    // `checked` returns true when the 64-bit result wrapped, as the compiler overflow builtins do,
    // so 9223372036854775807 + 1 ends in the bigint overflow error. If either side is a float both
    // are widened and `real` computes the result.
    Num a, b;
    if (!operands(ctx, argv, op, a, b))
        return;
    if (a.isInt && b.isInt) {
        qint64 r;
        if (checked(a.i, b.i, &r))
            return overflow(ctx);
        return sqlite3_result_int64(ctx, r);
    }
    resultNum(ctx, real(a.real(), b.real()));
}

void fnAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // NULL is checked first, so NULL + 'x' is NULL rather than a conversion error.
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // + concatenates only when both sides are text: '1' + '2' gives '12', while '1' + 2 converts
    // the text and gives 3.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        QByteArray joined = textOf(argv[0]).toByteArray();
        joined += textOf(argv[1]);
        return resultText(ctx, joined);
    }
    arithmetic(
        ctx, argv, "add",
        [](qint64 x, qint64 y, qint64* r) { return __builtin_add_overflow(x, y, r); },
        std::plus<double>());
}

// Subtraction, like multiplication below, differs from addition only in its checked and real
// operations.
void fnSub(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    arithmetic(
        ctx, argv, "subtract",
        [](qint64 x, qint64 y, qint64* r) { return __builtin_sub_overflow(x, y, r); },
        std::minus<double>());
}

void fnMul(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    arithmetic(
        ctx, argv, "multiply",
        [](qint64 x, qint64 y, qint64* r) { return __builtin_mul_overflow(x, y, r); },
        std::multiplies<double>());
}

void divideByZero(sqlite3_context* ctx) {
    resultError(ctx, QStringLiteral("Divide by zero error encountered."));
}

// A zero divisor is tested through real(), so 0 and 0.0 both raise the error before any division
// happens.
void fnDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    Num a, b;
    if (!operands(ctx, argv, "divide", a, b))
        return;
    if (b.real() == 0)
        return divideByZero(ctx);
    if (a.isInt && b.isInt) {
        // In C++ the minimum bigint divided by -1 is undefined because the quotient does not fit,
        // so it is reported as overflow first.
        if (a.i == std::numeric_limits<qint64>::min() && b.i == -1)
            return overflow(ctx);
        return sqlite3_result_int64(ctx, a.i / b.i); // truncates, as T-SQL does
    }
    resultNum(ctx, a.real() / b.real());
}

// Only whole numbers are accepted; a float on either side gives the incompatibility error, whose
// text names float and int in that order whichever side is the float.
void fnMod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    Num a, b;
    if (!operands(ctx, argv, "modulo", a, b))
        return;
    if (!a.isInt || !b.isInt)
        return resultError(ctx, QStringLiteral("The data types float and int are incompatible "
                                               "in the modulo operator."));
    if (b.i == 0)
        return divideByZero(ctx);
    // Any value modulo -1 is 0; answering directly also avoids the undefined minimum % -1 in C++.
    // Otherwise the sign follows the dividend, so -7 % 3 gives -1.
    if (b.i == -1)
        return sqlite3_result_int64(ctx, 0);
    sqlite3_result_int64(ctx, a.i % b.i);
}

// tsql_cmp(a, b): -1, 0, 1 or NULL, comparing as SQL Server does when the two
// sides may differ in type: text with text under the TSQL collation, numbers
// as numbers, text against a number converted strictly to that number.
void fnCmp(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    // Text against text goes through compareText, whose sign is reduced to exactly -1, 0 or 1.
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        const QByteArrayView a = textOf(argv[0]);
        const QByteArrayView b = textOf(argv[1]);
        const int c = compareText(a.data(), int(a.size()), b.data(), int(b.size()));
        return sqlite3_result_int(ctx, (c > 0) - (c < 0));
    }
    // Blobs are tested only after the text pair, so any comparison that involves a blob fails
    // here.
    if (ta == SQLITE_BLOB || tb == SQLITE_BLOB)
        return resultError(ctx, QStringLiteral("Binary values cannot be compared."));
    Num a, b;
    // A text side converts strictly, so '1x' compared with 1 is a conversion error rather than
    // false.
    if (!operands(ctx, argv, "comparison", a, b))
        return;
    // Two integers compare exactly: 9007199254740993 against 9007199254740992 gives 1, although
    // both become the same double.
    if (a.isInt && b.isInt)
        return sqlite3_result_int(ctx, (a.i > b.i) - (a.i < b.i));
    const double x = a.real();
    const double y = b.real();
    sqlite3_result_int(ctx, (x > y) - (x < y));
}

// ---- string functions ---------------------------------------------------------

// Text given where a whole number is wanted, converted as SQL Server
// converts varchar to the integer `type`.
bool intFromText(sqlite3_context* ctx, sqlite3_value* v, const char* type, qint64& out) {
    // Blanks are trimmed and empty text gives 0; the message names `type`, so callers can report
    // smallint or tinyint.
    if (parseIntText(textOf(v), out))
        return true;
    resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to "
                                    "data type %2.")
                         .arg(quotedForMessage(textOf(v)), QLatin1StringView(type)));
    return false;
}

// tsql_num(value, target): a text converted strictly to int (target Int) or
// float (Float), as SQL Server converts varchar that meets or is stored into
// a column of that type; any other value passes unchanged.
void fnNum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The second argument is read as a ConvertTarget; every target other than Float takes the
    // integer branch, which accepts the full 64-bit range.
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return sqlite3_result_value(ctx, v);
    if (ConvertTarget(sqlite3_value_int(argv[1])) == ConvertTarget::Float) {
        double d = 0;
        if (!parseFloatText(textOf(v), d))
            return resultError(ctx, QStringLiteral("Error converting data type varchar to float."));
        return sqlite3_result_double(ctx, d);
    }
    qint64 i = 0;
    if (intFromText(ctx, v, "int", i))
        sqlite3_result_int64(ctx, i);
}

// Reads a length for LEFT, RIGHT or SUBSTRING: text converts strictly, a float truncates toward
// zero (2.9 gives 2, -0.5 gives 0 and passes), and anything else is read as an integer. Zero is
// allowed; a negative value fails with `fn` named in the message.
bool lengthArg(sqlite3_context* ctx, sqlite3_value* v, const char* fn, qint64& out) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        if (!intFromText(ctx, v, "int", out))
            return false;
    } else if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        out = qint64(sqlite3_value_double(v));
    } else {
        out = sqlite3_value_int64(v);
    }
    if (out < 0) {
        resultError(ctx, QStringLiteral("Invalid length parameter passed to the %1 function.")
                             .arg(QLatin1StringView(fn)));
        return false;
    }
    return true;
}

// Counts characters, not bytes: left('héllo', 2) gives 'hé', three bytes. Numbers take their text
// form first, so left(12345, 2) gives '12'; a count beyond the length returns the whole text.
void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n;
    if (!lengthArg(ctx, argv[1], "left", n))
        return;
    const std::u32string s = decode(textForm(argv[0]));
    resultText(ctx, encode(s, 0, size_t(n)));
}

// right('abc', 5) clips take to 3 and so starts at index 0, returning 'abc'.
void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n;
    if (!lengthArg(ctx, argv[1], "right", n))
        return;
    const std::u32string s = decode(textForm(argv[0]));
    const size_t take = std::min(s.size(), size_t(n));
    resultText(ctx, encode(s, s.size() - take));
}

// The start may be zero or negative, and positions before 1 still use up the length.
void fnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 start;
    qint64 length;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        if (!intFromText(ctx, argv[1], "int", start))
            return;
    } else {
        start = sqlite3_value_int64(argv[1]);
    }
    if (!lengthArg(ctx, argv[2], "substring", length))
        return;
    const std::u32string s = decode(textForm(argv[0]));
    // Characters start .. start+length-1, 1-based, clipped to the text.
    const qint64 first = std::max<qint64>(start, 1);
    // length is non-negative here, so only start + length can overflow upwards; in that case last
    // saturates at the largest bigint.
    const qint64 last = start > std::numeric_limits<qint64>::max() - length
                            ? std::numeric_limits<qint64>::max()
                            : start + length - 1;
    // A zero length or a window wholly before position 1 makes last < first, and a start past the
    // end makes first too large; both give empty text.
    if (last < first || first > qint64(s.size()))
        return resultText(ctx, QByteArrayView(""));
    resultText(ctx, encode(s, size_t(first - 1), size_t(last - first + 1)));
}

// Trailing blanks are dropped before counting characters, leading ones are not: len('ab  ') is 2,
// len('  ab') is 4, len(12.5) counts '12.5' and is 4.
void fnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QByteArray t = textForm(argv[0]);
    qsizetype e = t.size();
    while (e > 0 && t[e - 1] == ' ')
        --e;
    t.truncate(e);
    sqlite3_result_int64(ctx, qint64(decode(t).size()));
}

// Position (1-based) of `what` in `in` from `from`, ASCII case ignored; 0 if absent.
size_t findFolded(const std::u32string& in, const std::u32string& what, size_t from) {
    // Returning position i + 1 keeps 0 free to mean absent, so an empty needle also yields 0. A
    // `from` past the point where the needle could still fit makes the loop skip entirely.
    if (what.empty() || what.size() > in.size())
        return 0;
    for (size_t i = from; i + what.size() <= in.size(); ++i) {
        size_t k = 0;
        while (k < what.size() && foldChar(in[i + k]) == foldChar(what[k]))
            ++k;
        if (k == what.size())
            return i + 1;
    }
    return 0;
}

// Arguments are (needle, haystack [, start]), and a start below 1 counts as 1. Example
// charindex('B', 'abcb', 3) searches from index 2 and matches the lower-case 'b' at index 3,
// returning 4.
void fnCharindex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 start = 1;
    if (argc == 3)
        start = sqlite3_value_int64(argv[2]);
    const std::u32string what = decode(textForm(argv[0]));
    const std::u32string in = decode(textForm(argv[1]));
    sqlite3_result_int64(ctx, qint64(findFolded(in, what, size_t(std::max<qint64>(start, 1) - 1))));
}

// Matches ignore ASCII case and do not overlap, scanning left to right; replace('aXbx', 'x', '-')
// gives 'a-b-'. An empty search string returns the first argument's text form unchanged.
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::u32string in = decode(textForm(argv[0]));
    const std::u32string what = decode(textForm(argv[1]));
    const std::u32string with = decode(textForm(argv[2]));
    if (what.empty())
        return resultText(ctx, textForm(argv[0]));
    std::u32string out;
    size_t i = 0;
    while (i < in.size()) {
        const size_t hit = findFolded(in, what, i);
        if (hit == 0) {
            out.append(in, i, std::u32string::npos);
            break;
        }
        out.append(in, i, hit - 1 - i);
        out += with;
        // The next search starts after the match, so a replacement that contains the search text
        // is never rescanned.
        i = hit - 1 + what.size();
    }
    resultText(ctx, encode(out));
}

// Only spaces are stripped; numbers are trimmed in their text form.
void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QByteArray t = textForm(argv[0]);
    qsizetype b = 0;
    while (b < t.size() && t[b] == ' ')
        ++b;
    resultText(ctx, QByteArrayView(t).sliced(b));
}

void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QByteArray t = textForm(argv[0]);
    qsizetype e = t.size();
    while (e > 0 && t[e - 1] == ' ')
        --e;
    resultText(ctx, QByteArrayView(t).first(e));
}

// Unlike the ASCII-only folding elsewhere, this uses Qt's Unicode case mapping, so 'é' becomes
// 'É'.
void fnUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, QString::fromUtf8(textForm(argv[0])).toUpper().toUtf8());
}

void fnLower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, QString::fromUtf8(textForm(argv[0])).toLower().toUtf8());
}

void fnChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Codes 0..255 become the code point of the same value written in UTF-8, so 233 gives C3 A9;
    // any code outside that range gives NULL.
    const qint64 code = sqlite3_value_int64(argv[0]);
    if (code < 0 || code > 255)
        return sqlite3_result_null(ctx);
    std::string out;
    appendUtf8(out, char32_t(code));
    resultText(ctx, out);
}

void fnGetdate(sqlite3_context* ctx, int, sqlite3_value**) {
    // Inside a StatementClock every call in the statement returns the same instant; outside one
    // each call reads the current local time.
    if (!t_statementTime.isEmpty())
        return resultText(ctx, t_statementTime);
    resultText(ctx, formatDateTime(QDateTime::currentDateTime()));
}

// ---- LIKE ---------------------------------------------------------------------

struct LikeElem {
    // ch holds an already folded character for Literal; negated and ranges are used only by Set;
    // Any is handled by matchLike itself.
    enum class Kind { Any, One, Literal, Set } kind = Kind::Literal;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    // The pattern side was folded when compiled, so only the input character is folded here.
    bool matches(char32_t c) const {
        switch (kind) {
        case Kind::One:
            return true;
        case Kind::Literal:
            return foldChar(c) == ch;
        case Kind::Set: {
            const char32_t f = foldChar(c);
            bool in = false;
            // Range bounds are folded at compile time, so '[A-C]' is stored as a..c and an input
            // 'B' folds to 'b' and falls inside.
            for (const auto& [lo, hi] : ranges)
                if (f >= lo && f <= hi) {
                    in = true;
                    break;
                }
            // Comparing with negated flips the result for '[^...]': input 'x' against '[^a]' is
            // outside the set and so matches.
            return in != negated;
        }
        case Kind::Any:
            break;
        }
        // Any is never asked to match a single character; reaching here means no match.
        return false;
    }
};

using LikePattern = std::vector<LikeElem>;

// Turns the pattern into one element per position. The escape character makes the next character a
// plain literal; an escape at the very end falls through to the other branches like any character.
// Consecutive % collapse into one Any, so 'a%%b' holds three elements. The escape is not
// recognised inside a [set].
LikePattern compileLike(const std::u32string& p, char32_t escape, bool hasEscape) {
    LikePattern out;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        LikeElem e;
        if (hasEscape && c == escape && i + 1 < p.size()) {
            e.ch = foldChar(p[++i]);
        } else if (c == U'%') {
            if (!out.empty() && out.back().kind == LikeElem::Kind::Any)
                continue;
            e.kind = LikeElem::Kind::Any;
        } else if (c == U'_') {
            e.kind = LikeElem::Kind::One;
        } else if (c == U'[') {
            // A set runs to the first ']' after at least one member; without
            // one the bracket is an ordinary character.
            size_t j = i + 1;
            bool negated = false;
            // A '^' right after '[' negates the set. Because ']' needs at least one member before
            // it, '[]]' is the set holding ']'.
            if (j < p.size() && p[j] == U'^') {
                negated = true;
                ++j;
            }
            std::vector<std::pair<char32_t, char32_t>> ranges;
            bool closed = false;
            while (j < p.size()) {
                if (p[j] == U']' && !ranges.empty()) {
                    closed = true;
                    break;
                }
                char32_t lo = foldChar(p[j]);
                // A range needs a third character that is not ']', so '[a-]' holds the two members
                // 'a' and '-'; reversed bounds are swapped, making '[z-a]' the same as '[a-z]'.
                if (j + 2 < p.size() && p[j + 1] == U'-' && p[j + 2] != U']') {
                    char32_t hi = foldChar(p[j + 2]);
                    if (hi < lo)
                        std::swap(lo, hi);
                    ranges.emplace_back(lo, hi);
                    j += 3;
                } else {
                    ranges.emplace_back(lo, lo);
                    ++j;
                }
            }
            if (closed) {
                e.kind = LikeElem::Kind::Set;
                e.negated = negated;
                e.ranges = std::move(ranges);
                // j points at the closing ']', and the loop's ++i moves past it.
                i = j;
            } else {
                // Only the '[' itself becomes a literal; i is not advanced, so the characters
                // after it are compiled again as ordinary pattern text.
                e.ch = U'[';
            }
        } else {
            e.ch = foldChar(c);
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Examines only the first n characters of s, letting fnLike drop trailing blanks without copying.
// It is the usual single-backtrack wildcard match: star remembers the last Any and mark how much
// input it has absorbed, and on a mismatch that Any takes one more character. Example 'a%c' on
// 'abc': 'a' matches, % marks index 1, 'b' fails against 'c', % absorbs 'b', then 'c' matches.
bool matchLike(const LikePattern& p, const std::u32string& s, size_t n) {
    size_t i = 0;
    size_t k = 0;
    size_t star = std::string::npos;
    size_t mark = 0;
    while (i < n) {
        if (k < p.size() && p[k].kind != LikeElem::Kind::Any && p[k].matches(s[i])) {
            ++i;
            ++k;
        } else if (k < p.size() && p[k].kind == LikeElem::Kind::Any) {
            star = k++;
            mark = i;
        } else if (star != std::string::npos) {
            k = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // Any left over at the end of the pattern may match the empty remainder.
    while (k < p.size() && p[k].kind == LikeElem::Kind::Any)
        ++k;
    return k == p.size();
}

void deletePattern(void* p) {
    // SQLite calls this when it drops the cached pattern; the unique_ptr deletes it on leaving
    // scope.
    const std::unique_ptr<LikePattern> owned(static_cast<LikePattern*>(p));
}

// tsql_like(value, pattern [, escape]): T-SQL LIKE: % _ [set] [^set] [a-z],
// ASCII case ignored; trailing blanks of the value do not count, those of the
// pattern do.
void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // SQLite keeps auxdata only while argument 1 stays the same, for instance a constant pattern
    // across rows, and may discard it at any time, so a missing pattern is recompiled.
    const auto* pattern = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<LikePattern> fresh;
    if (!pattern) {
        char32_t escape = 0;
        if (argc == 3) {
            const std::u32string e = decode(textForm(argv[2]));
            // The escape must decode to exactly one character; an empty or longer escape is an
            // error.
            if (e.size() != 1)
                return resultError(ctx, QStringLiteral("The invalid escape character \"%1\" "
                                                       "was specified in a LIKE predicate.")
                                            .arg(QString::fromUtf8(textForm(argv[2]))));
            escape = e[0];
        }
        fresh = std::make_unique<LikePattern>(
            compileLike(decode(textForm(argv[1])), escape, argc == 3));
        pattern = fresh.get();
    }
    const std::u32string s = decode(textForm(argv[0]));
    size_t n = s.size();
    // The value may drop any number of its trailing blanks: 'ab  ' matches
    // 'ab', 'ab ' and 'ab  '.
    bool hit = matchLike(*pattern, s, n);
    // Each retry drops one more trailing blank: 'ab  ' against the pattern 'ab' fails with 4 and 3
    // characters and matches with 2. Blanks at the end of the pattern are kept, so 'ab' does not
    // match 'ab '.
    while (!hit && n > 0 && s[n - 1] == U' ')
        hit = matchLike(*pattern, s, --n);
    // The compiled pattern is kept for the next row; SQLite owns it from here.
    if (fresh)
        sqlite3_set_auxdata(ctx, 1, fresh.release(), deletePattern);
    sqlite3_result_int(ctx, hit);
}

// ---- CONVERT / CAST -------------------------------------------------------------

bool parseDateTimeText(QByteArrayView text, QDateTime& out) {
    // Forms are tried in order and the first that reads the whole trimmed text wins, since
    // QDateTime::fromString yields an invalid value when any text is left over. The result carries
    // no time zone and so is local time.
    const QString s = QString::fromUtf8(trimBlanks(text));
    static const char* const forms[] = {"yyyy-MM-dd HH:mm:ss.zzz",
                                        "yyyy-MM-dd HH:mm:ss",
                                        "yyyy-MM-dd HH:mm",
                                        "yyyy-MM-dd",
                                        "yyyy-MM-ddTHH:mm:ss.zzz",
                                        "yyyy-MM-ddTHH:mm:ss",
                                        "yyyyMMdd",
                                        "yyyy/MM/dd HH:mm:ss",
                                        "yyyy/MM/dd"};
    for (const char* f : forms) {
        out = QDateTime::fromString(s, QLatin1StringView(f));
        if (out.isValid())
            return true;
    }
    return false;
}

// Maps SQL Server CONVERT style numbers to Qt formats: styles below 100 write two-digit years,
// their 100-based partners four digits. An unknown style gives nullptr, which isSupportedDateStyle
// reports.
const char* dateStyleFormat(int style) {
    switch (style) {
    case 1:
        return "MM/dd/yy";
    case 101:
        return "MM/dd/yyyy";
    case 2:
        return "yy.MM.dd";
    case 102:
        return "yyyy.MM.dd";
    case 3:
        return "dd/MM/yy";
    case 103:
        return "dd/MM/yyyy";
    case 11:
        return "yy/MM/dd";
    case 111:
        return "yyyy/MM/dd";
    case 12:
        return "yyMMdd";
    case 112:
        return "yyyyMMdd";
    case 8:
    case 108:
        return "HH:mm:ss";
    case 20:
    case 120:
        return "yyyy-MM-dd HH:mm:ss";
    case 21:
    case 121:
        return "yyyy-MM-dd HH:mm:ss.zzz";
    case 23:
        return "yyyy-MM-dd";
    default:
        return nullptr;
    }
}

// Sets name for every target, even when the value fits; BigInt and any other target always fit
// because the value is already 64-bit.
bool intRange(ConvertTarget t, qint64 v, const char*& name) {
    switch (t) {
    case ConvertTarget::Int:
        name = "int";
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    case ConvertTarget::SmallInt:
        name = "smallint";
        return v >= -32768 && v <= 32767;
    case ConvertTarget::TinyInt:
        name = "tinyint";
        return v >= 0 && v <= 255;
    default:
        name = "bigint";
        return true;
    }
}

void convertToInt(sqlite3_context* ctx, ConvertTarget target, sqlite3_value* v) {
    qint64 out = 0;
    const char* name = nullptr;
    // Called with 0 only to learn the target's name for the error messages below.
    intRange(target, 0, name);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT: {
        // Floats truncate toward zero (2.7 gives 2, -2.7 gives -2). The bounds keep the cast to
        // qint64 defined, and the negated test also rejects NaN.
        const double d = std::trunc(sqlite3_value_double(v));
        if (!(d >= -9.2e18 && d <= 9.2e18))
            return resultError(ctx, QStringLiteral("Arithmetic overflow error converting "
                                                   "expression to data type %1.")
                                        .arg(QLatin1StringView(name)));
        out = qint64(d);
        break;
    }
    default:
        // Text converts strictly, so '2.5' is an error rather than 2.
        if (!intFromText(ctx, v, name, out))
            return;
    }
    // convert(tinyint, 256) fails here naming tinyint, and convert(smallint, 40000) naming
    // smallint.
    if (!intRange(target, out, name))
        return resultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to "
                                               "data type %1.")
                                    .arg(QLatin1StringView(name)));
    sqlite3_result_int64(ctx, out);
}

// A length of 0 or less means no limit. Numbers ignore the style and become '*' when too long, so
// convert(varchar(2), 123) gives '*'. Text that parses as a date with a known style is rewritten
// in that style, then cut to `length` characters. Char targets are padded with blanks, so char(5)
// of 'ab' gives 'ab   '.
void convertToText(sqlite3_context* ctx, ConvertTarget target, qint64 length, sqlite3_value* v,
                   int style) {
    QByteArray text;
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        text = textForm(v);
        // A number that does not fit is written as '*', as SQL Server does.
        if (length > 0 && text.size() > length)
            text = "*";
    } else {
        text = textOf(v).toByteArray();
        QDateTime when;
        if (style >= 0 && dateStyleFormat(style) && parseDateTimeText(text, when))
            text = when.toString(QLatin1StringView(dateStyleFormat(style))).toUtf8();
        if (length > 0) {
            const std::u32string s = decode(text);
            if (s.size() > size_t(length))
                text = QByteArray::fromStdString(encode(s, 0, size_t(length)));
        }
    }
    if (target == ConvertTarget::Char && length > 0) {
        const qsizetype chars = qsizetype(decode(text).size());
        if (chars < length)
            text.append(QByteArray(length - chars, ' '));
    }
    resultText(ctx, text);
}

void convertToDecimal(sqlite3_context* ctx, qint64 precision, qint64 scale, sqlite3_value* v) {
    double d = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        d = sqlite3_value_double(v);
        break;
    default: {
        const QByteArrayView t = trimBlanks(textOf(v));
        // Unlike parseFloatText alone, blank text and exponent notation are refused here.
        if (t.isEmpty() || !parseFloatText(t, d) || t.contains('e') || t.contains('E'))
            return resultError(ctx, QStringLiteral("Error converting data type varchar to "
                                                   "numeric."));
    }
    }
    // decimal(5,2) from 123.456: factor 100, round(12345.6) is 12346, giving 123.46; the limit
    // 10^(5-2) = 1000 is not reached, while 1000 itself would overflow.
    const double factor = std::pow(10.0, double(scale));
    d = std::round(d * factor) / factor; // half away from zero
    if (std::fabs(d) >= std::pow(10.0, double(precision - scale)))
        return resultError(ctx, QStringLiteral("Arithmetic overflow error converting to data "
                                               "type numeric."));
    // Scale 0 returns an integer; otherwise the result is the nearest double, not an exact
    // decimal.
    if (scale == 0)
        return sqlite3_result_int64(ctx, qint64(d));
    sqlite3_result_double(ctx, d);
}

// tsql_convert(target, length, scale, value, style)
void fnConvert(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[3];
    // Only a NULL value gives NULL; the other arguments are read as numbers whatever they hold.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto target = ConvertTarget(sqlite3_value_int(argv[0]));
    const qint64 length = sqlite3_value_int64(argv[1]);
    const qint64 scale = sqlite3_value_int64(argv[2]);
    // A NULL style becomes -1, which convertToText takes as no style.
    const int style = sqlite3_value_type(argv[4]) == SQLITE_NULL ? -1 : sqlite3_value_int(argv[4]);
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return resultError(ctx, QStringLiteral("Conversion of binary values is not supported."));
    switch (target) {
    case ConvertTarget::Int:
    case ConvertTarget::BigInt:
    case ConvertTarget::SmallInt:
    case ConvertTarget::TinyInt:
        return convertToInt(ctx, target, v);
    case ConvertTarget::Float: {
        // Text goes through parseFloatText, so blank text converts to 0.0.
        if (isNumeric(v))
            return sqlite3_result_double(ctx, sqlite3_value_double(v));
        double d;
        if (!parseFloatText(textOf(v), d))
            return resultError(ctx, QStringLiteral("Error converting data type varchar to float."));
        return sqlite3_result_double(ctx, d);
    }
    case ConvertTarget::Decimal:
        return convertToDecimal(ctx, length, scale, v);
    case ConvertTarget::VarChar:
    case ConvertTarget::Char:
        return convertToText(ctx, target, length, v, style);
    case ConvertTarget::DateTime: {
        QDateTime when;
        // Only text can become a date and time; the result is normalised to the 'yyyy-MM-dd
        // HH:mm:ss.zzz' text form.
        if (sqlite3_value_type(v) != SQLITE_TEXT || !parseDateTimeText(textOf(v), when))
            return resultError(ctx, QStringLiteral("Conversion failed when converting date "
                                                   "and/or time from character string."));
        return resultText(ctx, formatDateTime(when));
    }
    }
    // Reached only for a target value not handled by the switch.
    resultError(ctx, QStringLiteral("Unknown conversion target."));
}

// ---- collation ----------------------------------------------------------------------

int collateTsql(void*, int na, const void* a, int nb, const void* b) {
    // Uses the same rules as fnCmp on text, so ORDER BY and comparisons under COLLATE TSQL agree
    // with tsql_cmp.
    return compareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

// ---- public helpers -----------------------------------------------------------------

int compareText(const char* a, int na, const char* b, int nb) {
    // Trailing blanks are ignored, so 'ab' equals 'ab  ', but leading blanks count. Bytes compare
    // after ASCII folding, so 'B' against 'a' compares 'b' with 'a' and gives 1; non-ASCII text
    // orders by UTF-8 bytes, and a shorter prefix sorts first ('ab' < 'abc').
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (na > 0 && x[na - 1] == ' ')
        --na;
    while (nb > 0 && y[nb - 1] == ' ')
        --nb;
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        const unsigned char p = foldAscii(x[i]);
        const unsigned char q = foldAscii(y[i]);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

bool parseIntText(QByteArrayView text, qint64& out) {
    // Empty or all-blank text gives 0. One sign is allowed, then only digits: '1.0', '1e3', a
    // blank after the sign or a lone '-' fail.
    const QByteArrayView t = trimBlanks(text);
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    const char* b = t.data();
    const char* e = b + t.size();
    bool negative = false;
    if (*b == '+' || *b == '-') {
        negative = *b == '-';
        ++b;
    }
    if (b == e)
        return false;
    quint64 magnitude = 0;
    for (const char* p = b; p != e; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        // Rejects before multiplying whenever magnitude * 10 + 9 could exceed 64 unsigned bits;
        // the largest accepted magnitude here is 1844674407370955160.
        if (magnitude > (std::numeric_limits<quint64>::max() - 9) / 10)
            return false;
        magnitude = magnitude * 10 + quint64(*p - '0');
    }
    // Negative numbers may reach one beyond the positive limit, so '-9223372036854775808' parses.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    if (magnitude > limit)
        return false;
    // The subtraction is done unsigned, which also turns a magnitude of 2^63 into the minimum
    // bigint without signed overflow.
    out = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

bool parseFloatText(QByteArrayView text, double& out) {
    const QByteArrayView t = trimBlanks(text);
    // Empty or all-blank text gives 0.0, matching parseIntText.
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    const char* b = t.data();
    const char* e = b + t.size();
    // std::from_chars does not accept a leading '+', so it is skipped here.
    if (*b == '+')
        ++b;
    // from_chars accepts "inf" and "nan", which SQL Server does not.
    for (const char* p = b; p != e; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '-' ||
              *p == '+'))
            return false;
    const auto [end, ec] = std::from_chars(b, e, out);
    // The whole text must be consumed and the value finite: '1.5.2' stops early and '1e400'
    // reports out of range, both failing.
    return ec == std::errc() && end == e && std::isfinite(out);
}

QByteArray formatFloat(double value) {
    char buf[64];
    // to_chars, unlike printf, ignores the process locale.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    QByteArray s(buf, res.ptr - buf);
    // SQL Server writes exponents with three digits: 1e+006.
    const qsizetype e = s.indexOf('e');
    if (e >= 0) {
        const QByteArray sign = s.mid(e + 1, 1);
        QByteArray digits = s.mid(e + 2);
        while (digits.size() < 3)
            digits.prepend('0');
        s = s.left(e + 1) + sign + digits;
    }
    return s;
}

bool isSupportedDateStyle(int style) {
    // Lets callers check a style before using it with tsql_convert.
    return dateStyleFormat(style) != nullptr;
}

QByteArray formatDateTime(const QDateTime& time) {
    // Millisecond text form in the time's own zone, shared by getdate and datetime conversion.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
}

StatementClock::StatementClock()
    : m_previous(t_statementTime) {
    t_statementTime = formatDateTime(QDateTime::currentDateTime());
}

StatementClock::~StatementClock() {
    t_statementTime = m_previous;
}

// Converts a value being stored into a variable of `type`, throwing DbError with the same messages
// the SQL functions give. An invalid or null variant gives an invalid QVariant.
QVariant convertForAssignment(const QVariant& value, const VarType& type) {
    if (!value.isValid() || value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    const bool isReal = value.typeId() == QMetaType::Double;
    switch (type.base) {
    case VarType::Base::Int:
    case VarType::Base::BigInt:
    case VarType::Base::SmallInt:
    case VarType::Base::TinyInt: {
        qint64 v = 0;
        if (isText) {
            const QByteArray t = value.toString().toUtf8();
            if (!parseIntText(t, v))
                throw DbError(QStringLiteral("Conversion failed when converting the varchar value "
                                             "'%1' to data type %2.")
                                  .arg(value.toString(), type.name));
        } else if (isReal) {
            const double d = std::trunc(value.toDouble());
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw DbError(QStringLiteral("Arithmetic overflow error converting expression to "
                                             "data type %1.")
                                  .arg(type.name));
            v = qint64(d);
        } else {
            // Values that are neither text nor double, such as booleans or integers, go through
            // toLongLong.
            v = value.toLongLong();
        }
        bool fits = true;
        // BigInt needs no check because v is already 64-bit.
        switch (type.base) {
        case VarType::Base::Int:
            fits =
                v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
            break;
        case VarType::Base::SmallInt:
            fits = v >= -32768 && v <= 32767;
            break;
        case VarType::Base::TinyInt:
            fits = v >= 0 && v <= 255;
            break;
        default:
            break;
        }
        if (!fits)
            throw DbError(QStringLiteral("Arithmetic overflow error converting expression to "
                                         "data type %1.")
                              .arg(type.name));
        return QVariant(qlonglong(v));
    }
    case VarType::Base::Float: {
        if (isText) {
            double d = 0;
            if (!parseFloatText(value.toString().toUtf8(), d))
                throw DbError(QStringLiteral("Error converting data type varchar to float."));
            return QVariant(d);
        }
        return QVariant(value.toDouble());
    }
    case VarType::Base::Text: {
        QString s;
        if (isText)
            s = value.toString();
        else if (isReal)
            s = QString::fromUtf8(formatFloat(value.toDouble()));
        else
            s = QString::number(value.toLongLong());
        // The limit counts QString UTF-16 units; text is cut but never padded.
        if (type.length > 0 && s.size() > type.length)
            s.truncate(type.length);
        return QVariant(s);
    }
    }
    // Reached for any base the switch does not handle, giving an invalid QVariant.
    return {};
}

void registerSqlServerSemantics(sqlite3* db) {
    // Throws on the first failure with SQLite's message for the connection; registrations made
    // before it stay in place.
    auto check = [db](int rc, const char* what) {
        if (rc != SQLITE_OK)
            throw DbError(QStringLiteral("Cannot register %1 on the database connection: %2")
                              .arg(QLatin1StringView(what), QString::fromUtf8(sqlite3_errmsg(db))));
    };
    check(sqlite3_create_collation_v2(db, "TSQL", SQLITE_UTF8, nullptr, collateTsql, nullptr),
          "collation TSQL");

    // One table row: SQL name, argument count and callback.
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // tsql_charindex and tsql_like appear twice because SQLite tells functions apart by argument
    // count; the same callback checks argc.
    static const Fn pure[] = {
        {"tsql_add", 2, fnAdd},
        {"tsql_sub", 2, fnSub},
        {"tsql_mul", 2, fnMul},
        {"tsql_div", 2, fnDiv},
        {"tsql_mod", 2, fnMod},
        {"tsql_cmp", 2, fnCmp},
        {"tsql_left", 2, fnLeft},
        {"tsql_right", 2, fnRight},
        {"tsql_substring", 3, fnSubstring},
        {"tsql_len", 1, fnLen},
        {"tsql_charindex", 2, fnCharindex},
        {"tsql_charindex", 3, fnCharindex},
        {"tsql_replace", 3, fnReplace},
        {"tsql_ltrim", 1, fnLtrim},
        {"tsql_rtrim", 1, fnRtrim},
        {"tsql_upper", 1, fnUpper},
        {"tsql_lower", 1, fnLower},
        {"tsql_char", 1, fnChar},
        {"tsql_like", 2, fnLike},
        {"tsql_like", 3, fnLike},
        {"tsql_convert", 5, fnConvert},
        {"tsql_num", 2, fnNum},
    };
    // SQLITE_DETERMINISTIC lets SQLite reuse results and use the functions in indexes;
    // SQLITE_INNOCUOUS lets them appear in views, triggers and schema even where SQLite limits
    // which functions may run there.
    for (const Fn& f : pure)
        check(sqlite3_create_function_v2(db, f.name, f.args,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                         nullptr, f.fn, nullptr, nullptr, nullptr),
              f.name);
    // Registered without SQLITE_DETERMINISTIC because its result changes between statements.
    check(sqlite3_create_function_v2(db, "tsql_getdate", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                     fnGetdate, nullptr, nullptr, nullptr),
          "tsql_getdate");
}

} // namespace kegui::tsql
