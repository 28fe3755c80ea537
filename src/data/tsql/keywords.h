#pragma once

#include "tokenizer.h"

#include <QSet>
#include <QString>

namespace kegui::tsql {

// T-SQL reserved words: never a column name or alias without brackets, so a
// word from this list ends an expression or a table reference.
const QSet<QString>& reservedWords();

// Words that begin a statement of a batch.
bool isStatementWord(const Token& t);

// The attached schema of one of the three databases the client addresses;
// empty for any other database.
QString schemaFor(const QString& database);

} // namespace kegui::tsql
