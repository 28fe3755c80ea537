/*
 * Text helpers that screen input for SQL tokens and control characters, double quotes for SQL
 * literals, normalise digits and spaces, and write a number in Chinese numerals. number_to_chinese
 * uses plain_decimal to get a digit string without an exponent. It then uses reverse_text to walk
 * the integer digits from the ones place upward, in groups of four.
 */
#include "textutil.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace kegui {

// Spaces are removed and the text lowercased before a substring search, so "OR 1 = 1" and "Union
// All" match. Any token anywhere counts, so a lone = or apostrophe, or a word holding "update",
// returns true. Only U+0020 is removed, not tabs.
bool IsUnsafeInput(const QString& text) {
    static const std::array<QString, 14> forbidden = {
        QStringLiteral("'"),        QStringLiteral("--"),       QStringLiteral("/*"),
        QStringLiteral("="),        QStringLiteral("or1=1"),    QStringLiteral("''=''"),
        QStringLiteral("delete"),   QStringLiteral("update"),   QStringLiteral("insert"),
        QStringLiteral("unionall"), QStringLiteral("leftjoin"), QStringLiteral("rightjoin"),
        QStringLiteral("drop"),     QStringLiteral("truncate")};
    QString folded = text;
    folded.remove(QLatin1Char(' '));
    folded = folded.toLower();
    for (const QString& token : forbidden)
        if (folded.contains(token))
            return true;
    return false;
}

// True for C0 controls other than tab, LF and CR, and for DEL and the C1 range 0x80–0x9F.
bool holdsControlCharacters(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        const bool lineOrTab = code == u'\t' || code == u'\n' || code == u'\r';
        return (code < 0x20 && !lineOrTab) || (code >= 0x7f && code <= 0x9f);
    });
}

QString quote_sql_text(const QString& text) {
    return replace_all(text, QStringLiteral("'"), QStringLiteral("''"));
}

// Quotes are doubled first, then each ASCII colon becomes the fullwidth colon U+FF1A: it's 1:2
// gives it''s 1：2.
QString escape_sql_text(const QString& text) {
    return replace_all(quote_sql_text(text), QStringLiteral(":"), QStringLiteral("："));
}

// Maps only the fullwidth digits U+FF10–U+FF19 to 0–9; other fullwidth characters are kept.
QString to_halfwidth_digits(const QString& text) {
    QString result = text;
    for (int digit = 0; digit < 10; ++digit)
        result = replace_all(result, QString(QChar(0xFF10 + digit)), QString::number(digit));
    return result;
}

QString replace_all(const QString& text, const QString& from, const QString& to) {
    // An empty `from` returns the text unchanged.
    if (from.isEmpty())
        return text;
    QString result = text;
    return result.replace(from, to, Qt::CaseSensitive);
}

// Only U+0020 is trimmed, unlike QString::trimmed, which also removes tabs and line breaks.
QString rtrim_spaces(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString ltrim_spaces(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

QString trim_spaces(const QString& text) {
    return ltrim_spaces(rtrim_spaces(text));
}

QString reverse_text(const QString& text) {
    // Reverses characters, not UTF-16 units: a surrogate pair stays in order.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = text.size(); i > 0; --i) {
        if (i >= 2 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate()) {
            result.append(text[i - 2]);
            result.append(text[i - 1]);
            --i;
        } else {
            result.append(text[i - 1]);
        }
    }
    return result;
}

namespace {

// The number in plain decimal digits with at most 15 significant digits, never
// in exponent form: every digit is spelt out as a numeral.
QString plain_decimal(double value) {
    // The 'g' form is kept when it has no exponent. Otherwise 'f' keeps 14 − exponent decimals so
    // that 15 significant digits survive, and trailing zeros are dropped: 1e-5 gives "0.00001" and
    // 1.5e15 gives "1500000000000000".
    QString written = QString::number(value, 'g', 15);
    const qsizetype e = written.indexOf(QLatin1Char('e'));
    if (e < 0)
        return written;
    const int exponent = written.mid(e + 1).toInt();
    written = QString::number(value, 'f', std::max(0, 14 - exponent));
    if (written.contains(QLatin1Char('.'))) {
        while (written.endsWith(QLatin1Char('0')))
            written.chop(1);
        if (written.endsWith(QLatin1Char('.')))
            written.chop(1);
    }
    return written;
}

} // namespace

QString number_to_chinese(double value) {
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    static const QString places = QStringLiteral("十百千");
    static const QString groupMarks = QStringLiteral("萬億兆");
    const QChar zero = digits[0];

    // Four groups reach 兆; beyond them (and for NaN or infinity) the numerals
    // cannot say the number, so it is shown in digits rather than cut short.
    if (!std::isfinite(value) || std::abs(value) >= 1e16)
        return QString::number(value, 'g', 15);
    if (value == 0)
        value = 0; // -0 reads 零, not 負零

    QString written = plain_decimal(value);
    bool negative = false;
    if (written.startsWith(QLatin1Char('-'))) {
        negative = true;
        written.remove(0, 1);
    }
    const qsizetype point = written.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? written : written.left(point);
    const QString reversed = reverse_text(integerPart);
    // Below 1e16 the integer part has at most 16 digits, so there are at most four groups and
    // groupMarks always has a mark for a group; 12345 gives two groups.
    const qsizetype groups = (reversed.size() - 1) / 4 + 1;

    QString result;
    bool zeroFlag = true; // one flag for the whole number, never reset between groups
    for (qsizetype g = 0; g < groups; ++g) {
        QString groupText;
        for (int p = 1; p <= 4; ++p) {
            const qsizetype at = g * 4 + p - 1;
            if (at >= reversed.size())
                break;
            const int d = reversed[at].digitValue();
            // A zero in a group's ones place is never written. A run of zeros after a written
            // digit yields one 零 before the next higher non-zero digit, so 1005 reads 一千零五.
            if (d == 0) {
                if (!zeroFlag && p != 1)
                    groupText.prepend(zero);
                zeroFlag = true;
            } else {
                if (p > 1)
                    groupText.prepend(places[p - 2]);
                groupText.prepend(digits[d]);
                zeroFlag = false;
            }
        }
        // A group of four zeros adds one 零 in front unless the result is empty or already starts
        // with 零, so 100000001000 reads 一億零一千.
        if (!groupText.isEmpty()) {
            if (g == 0)
                result = groupText;
            else if (g <= 3)
                result = groupText + groupMarks[g - 1] + result;
        } else if (!result.isEmpty() && !result.startsWith(zero)) {
            result.prepend(zero);
        }
    }
    // Decimals are read digit by digit, so 3.14 reads 三點一四.
    if (point >= 0) {
        result += QStringLiteral("點");
        for (qsizetype i = point + 1; i < written.size(); ++i)
            result += digits[written[i].digitValue()];
    }
    // Only zero itself leaves the result empty at this point.
    if (result.isEmpty())
        result = zero;
    // A leading 一十 drops its 一, so 15 reads 十五 and 100000 reads 十萬.
    if (result.startsWith(QStringLiteral("一十")))
        result.remove(0, 1);
    // For 0.5 the integer part writes nothing, which leaves 點五, so a 零 goes in front: 零點五.
    if (result.startsWith(QStringLiteral("點")))
        result.prepend(zero);
    if (negative)
        result.prepend(QStringLiteral("負"));
    return result;
}

} // namespace kegui
