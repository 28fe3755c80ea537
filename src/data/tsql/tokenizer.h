#pragma once

#include <QList>
#include <QString>

namespace kegui::tsql {

// One lexical unit of T-SQL text.
struct Token {
    enum class Kind {
        Word,       // keyword or plain identifier, as written
        QuotedName, // [name] or "name", brackets/quotes removed
        String,     // '...' or N'...', value with '' already undone
        Number,     // 12, 00000001, 1.5, 2e3, as written
        Variable,   // @name, with the @
        System,     // @@name, with the @@
        Symbol,     // operator or punctuation: ( ) , . ; = <> != < > <= >= !< !> + - * / % & | ^ ~
        End
    };
    Kind kind = Kind::End;
    QString text;
    int pos = 0; // offset of the first character in the source
    int end = 0; // offset just past the last character

    bool is(Kind k, QLatin1StringView t) const {
        return kind == k && text.compare(t, Qt::CaseInsensitive) == 0;
    }
    bool isWord(QLatin1StringView t) const { return is(Kind::Word, t); }
    bool isSymbol(QLatin1StringView t) const { return kind == Kind::Symbol && text == t; }
};

// Splits T-SQL text into tokens by T-SQL's lexical rules: '' inside strings,
// N'..' strings, [names] with ]] inside, "names", @v and @@v, -- and nested
// /* */ comments (skipped). The last token is always End. Throws DbError on
// an unterminated string, name or comment, or on a character T-SQL does not
// allow outside strings.
QList<Token> tokenize(const QString& text);

} // namespace kegui::tsql
