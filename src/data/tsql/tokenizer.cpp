/*
 * Scans the text once from left to right and builds the token list. Whitespace and both kinds of
 * comment are skipped, and every other character opens exactly one token. Each token records the
 * source offsets it covers, so callers can quote the original text back in messages. A final End
 * token sits at the text's length. Any lexical error stops the scan with a DbError that gives the
 * offset and an excerpt of the text.
 */
#include "tokenizer.h"

#include "../dberror.h"

namespace kegui::tsql {

namespace {

// A leading # lets a temporary-table name such as #t read as one Word; objectName later refuses
// it.
bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'#';
}

// @ and $ may continue a word but never begin one, because a leading @ starts a Variable or System
// token instead.
bool isIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
}

// `pos` is a character index into `text`. The excerpt has its whitespace collapsed and is cut to
// 200 characters, so a long batch does not flood the message.
[[noreturn]] void fail(const QString& what, const QString& text, int pos) {
    throw DbError(QStringLiteral("T-SQL syntax error: %1 at offset %2 in: %3")
                      .arg(what)
                      .arg(pos)
                      .arg(text.simplified().left(200)));
}

// Reads quoted text from `i`, just past the opening mark, to the closing
// mark, where a doubled mark stands for one; leaves `i` past the close.
// False when the text ends first.
bool readQuoted(const QString& text, int& i, QChar close, QString& value) {
    const int n = int(text.size());
    while (i < n) {
        if (text[i] == close) {
            // A doubled close mark stands for one mark: after the opening quote, the input it''s'
            // yields the value it's, with `i` left just past the final quote.
            if (i + 1 < n && text[i + 1] == close) {
                value += close;
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        value += text[i++];
    }
    return false;
}

} // namespace

QList<Token> tokenize(const QString& text) {
    QList<Token> tokens;
    const int n = int(text.size());
    tokens.reserve(n / 5 + 1); // about one token in five characters of the client's SQL
    int i = 0;
    // Reading past the end gives a null QChar, which matches none of the characters tested below,
    // so look-aheads such as at(i + 2) never index beyond the text.
    auto at = [&](int k) { return k < n ? text[k] : QChar(); };

    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // The newline is left for the whitespace branch. A comment on the last line without a
        // newline simply runs to the end of the text.
        if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            // T-SQL block comments nest.
            const int start = i;
            int depth = 0;
            do {
                if (text[i] == u'/' && at(i + 1) == u'*') {
                    ++depth;
                    i += 2;
                } else if (text[i] == u'*' && at(i + 1) == u'/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (depth > 0 && i < n);
            // Only reached when the text ends while depth is still above 0.
            if (depth > 0)
                fail(QStringLiteral("unterminated comment"), text, start);
            continue;
        }

        Token t;
        t.pos = i;
        // The N must touch the quote. N 'x' reads as the word N followed by a string.
        const bool national = (c == u'N' || c == u'n') && at(i + 1) == u'\'';
        if (c == u'\'' || national) {
            if (national)
                ++i;
            ++i;
            QString value;
            // `value` gets the contents without the quotes. t.pos stays on the N or the quote, so
            // messages point at the start of the literal.
            if (!readQuoted(text, i, u'\'', value))
                fail(QStringLiteral("unterminated string"), text, t.pos);
            t.kind = Token::Kind::String;
            t.text = value;
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            ++i;
            QString value;
            // [] and "" are refused as well as unclosed names, so a QuotedName token never has
            // empty text.
            if (!readQuoted(text, i, close, value) || value.isEmpty())
                fail(QStringLiteral("unterminated or empty quoted name"), text, t.pos);
            t.kind = Token::Kind::QuotedName;
            t.text = value;
        } else if (c == u'@') {
            // @@name becomes a System token and @name a Variable token. Both keep their @ signs in
            // the text.
            const bool system = at(i + 1) == u'@';
            int j = i + (system ? 2 : 1);
            while (j < n && isIdentPart(text[j]))
                ++j;
            // An @ or @@ with no name characters after it.
            if (j == i + (system ? 2 : 1))
                fail(QStringLiteral("bare '@'"), text, i);
            t.kind = system ? Token::Kind::System : Token::Kind::Variable;
            t.text = text.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            int j = i;
            while (j < n && text[j].isDigit())
                ++j;
            if (at(j) == u'.') {
                ++j;
                while (j < n && text[j].isDigit())
                    ++j;
            }
            if ((at(j) == u'e' || at(j) == u'E') &&
                (at(j + 1).isDigit() ||
                 ((at(j + 1) == u'+' || at(j + 1) == u'-') && at(j + 2).isDigit()))) {
                j += 2;
                while (j < n && text[j].isDigit())
                    ++j;
            }
            // Checked after the scan: for 0x1F the digits stop at 0, and the x after it triggers
            // the error.
            if (c == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X'))
                fail(QStringLiteral("binary literal"), text, i);
            t.kind = Token::Kind::Number;
            t.text = text.mid(i, j - i);
            i = j;
        } else if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(text[j]))
                ++j;
            t.kind = Token::Kind::Word;
            t.text = text.mid(i, j - i);
            i = j;
        } else {
            // Two-character operators are tried first, so <= becomes one Symbol rather than < and
            // =. A lone ! matches nothing here and is refused below.
            static const char* const twoChar[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
            QString sym;
            for (const char* op : twoChar) {
                if (c == QLatin1Char(op[0]) && at(i + 1) == QLatin1Char(op[1])) {
                    sym = QLatin1String(op);
                    break;
                }
            }
            if (sym.isEmpty()) {
                // Any character outside this set and the cases above, such as ? or {, ends
                // tokenizing with an error.
                if (!QStringLiteral("(),.;=<>+-*/%&|^~").contains(c))
                    fail(QStringLiteral("unexpected character '%1'").arg(c), text, i);
                sym = c;
            }
            t.kind = Token::Kind::Symbol;
            t.text = sym;
            // Advances by one or two characters, depending on which operator matched.
            i += int(sym.size());
        }
        t.end = i;
        tokens.append(std::move(t));
    }
    // The End token sits at the text's length, with pos equal to end, so the translator's cursor
    // always has a token to stop on.
    Token end;
    end.pos = end.end = n;
    tokens.append(end);
    return tokens;
}

} // namespace kegui::tsql
