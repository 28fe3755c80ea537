#include "statementkind.h"

#include "data/dberror.h"
#include "data/tsql/tokenizer.h"

#include <QSet>

namespace kegui::server {
namespace {

const QSet<QString>& writingWords() {
    static const QSet<QString> words = {
        QStringLiteral("insert"),         QStringLiteral("update"),
        QStringLiteral("delete"),         QStringLiteral("merge"),
        QStringLiteral("truncate"),       QStringLiteral("drop"),
        QStringLiteral("create"),         QStringLiteral("alter"),
        QStringLiteral("into"),           QStringLiteral("grant"),
        QStringLiteral("revoke"),         QStringLiteral("deny"),
        QStringLiteral("backup"),         QStringLiteral("restore"),
        QStringLiteral("dbcc"),           QStringLiteral("bulk"),
        QStringLiteral("writetext"),      QStringLiteral("updatetext"),
        QStringLiteral("openquery"),      QStringLiteral("openrowset"),
        QStringLiteral("opendatasource"), QStringLiteral("shutdown"),
        QStringLiteral("kill"),           QStringLiteral("reconfigure"),
        QStringLiteral("checkpoint"),     QStringLiteral("sp_executesql")};
    return words;
}

// exec REDERE_RO..tavo_role_query reads roles; every other procedure may write.
bool runsRoleQuery(const QList<tsql::Token>& tokens, qsizetype exec) {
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
        const QString word = token.text.toLower();
        if (writingWords().contains(word))
            return true;
        if ((word == QLatin1String("exec") || word == QLatin1String("execute")) &&
            !runsRoleQuery(tokens, i))
            return true;
    }
    return false;
}

} // namespace kegui::server
