#pragma once

#include <QString>

// Small pure helpers between what the user typed and the statement text.
// Texts are Unicode: a search never matches across a character boundary.
namespace kegui {

// True when the text, with ASCII blanks removed and lower-cased, holds one of
// the forbidden SQL tokens.
bool IsUnsafeInput(const QString& text);
// True when the text holds a control character other than a tab or a line
// break (NUL, escape, delete and the C1 controls among them).
bool holdsControlCharacters(const QString& text);

// Doubles single quotes and turns ASCII colons into full-width ones.
QString escape_sql_text(const QString& text);
// Doubles single quotes only: a typed text stored exactly as typed.
QString quote_sql_text(const QString& text);
// Full-width digits ０-９ to ASCII; everything else unchanged.
QString to_halfwidth_digits(const QString& text);
// Every occurrence, left to right, never rescanning what was put in;
// case-sensitive. An empty pattern changes nothing.
QString replace_all(const QString& text, const QString& from, const QString& to);
// Only U+0020 counts as a blank.
QString rtrim_spaces(const QString& text);
QString ltrim_spaces(const QString& text);
QString trim_spaces(const QString& text);
// The characters in reverse order (used on texts of digits).
QString reverse_text(const QString& text);
// Chinese numerals: 105 → 一百零五, 10 → 十, 10001 → 一萬零一, -3 → 負三,
// 0.5 → 零點五. Numbers from 10^16 up, NaN and infinity come back in digits.
QString number_to_chinese(double value);

} // namespace kegui
