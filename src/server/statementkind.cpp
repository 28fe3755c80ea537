/*
 * Decides whether a T-SQL batch may change data by tokenizing it and scanning only the tokens of
 * kind Word. The batch counts as writing if any such token is on the writing list, such as "into"
 * in a SELECT ... INTO. It also counts as writing if any exec or execute calls something other
 * than the role query. Text that the tokenizer rejects counts as writing.
 */
#include "statementkind.h"

#include "data/dberror.h"
#include "data/tsql/tokenizer.h"

namespace kegui::server {
namespace {

// Every statement passes here: the words are matched in place, without a
// lower-cased copy of each.
constexpr QLatin1StringView writingWords[] = {
    QLatin1StringView("insert"),         QLatin1StringView("update"),
    QLatin1StringView("delete"),         QLatin1StringView("merge"),
    QLatin1StringView("truncate"),       QLatin1StringView("drop"),
    QLatin1StringView("create"),         QLatin1StringView("alter"),
    QLatin1StringView("into"),           QLatin1StringView("grant"),
    QLatin1StringView("revoke"),         QLatin1StringView("deny"),
    QLatin1StringView("backup"),         QLatin1StringView("restore"),
    QLatin1StringView("dbcc"),           QLatin1StringView("bulk"),
    QLatin1StringView("writetext"),      QLatin1StringView("updatetext"),
    QLatin1StringView("openquery"),      QLatin1StringView("openrowset"),
    QLatin1StringView("opendatasource"), QLatin1StringView("shutdown"),
    QLatin1StringView("kill"),           QLatin1StringView("reconfigure"),
    QLatin1StringView("checkpoint"),     QLatin1StringView("sp_executesql")};

// The size check comes first, so most words skip the case-insensitive compare.
bool writingWord(const QString& word) {
    for (const QLatin1StringView w : writingWords)
        if (word.size() == w.size() && word.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// exec REDERE_RO..tavo_role_query reads roles; every other procedure may write.
bool runsRoleQuery(const QList<tsql::Token>& tokens, qsizetype exec) {
    // Collects the name after exec: each word or quoted name lower-cased, and each "." as an empty
    // entry, up to the first other token.
    QStringList name;
    for (qsizetype i = exec + 1; i < tokens.size(); ++i) {
        const tsql::Token& token = tokens[i];
        if (token.kind == tsql::Token::Kind::Word || token.kind == tsql::Token::Kind::QuotedName)
            name << token.text.toLower();
        else if (token.isSymbol(QLatin1StringView(".")))
            name << QString();
        else
            break;
    }
    // Only two spellings pass: the database, two dots and the procedure, or the database, ".dbo."
    // and the procedure. Any other spelling, such as the bare procedure name, counts as writing.
    return name == QStringList{QStringLiteral("redere_ro"), QString(), QString(),
                               QStringLiteral("tavo_role_query")} ||
           name == QStringList{QStringLiteral("redere_ro"), QString(), QStringLiteral("dbo"),
                               QString(), QStringLiteral("tavo_role_query")};
}

} // namespace

bool writesData(const QString& tsql) {
    QList<tsql::Token> tokens;
    try {
        tokens = tsql::tokenize(tsql);
    } catch (const DbError&) {
        return true;
    }
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const tsql::Token& token = tokens[i];
        if (token.kind != tsql::Token::Kind::Word)
            continue;
        if (writingWord(token.text))
            return true;
        // Every exec in the batch must call the role query; a single other one makes the whole
        // batch writing.
        if ((token.isWord(QLatin1StringView("exec")) ||
             token.isWord(QLatin1StringView("execute"))) &&
            !runsRoleQuery(tokens, i))
            return true;
    }
    return false;
}

} // namespace kegui::server
