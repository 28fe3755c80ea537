#pragma once

#include <QString>

namespace kegui::server {

// Whether a T-SQL batch may change data: any word that writes, creates,
// grants or runs a procedure (other than the role query, which only reads),
// outside string literals and comments. Text that cannot be read as T-SQL
// counts as writing.
bool writesData(const QString& tsql);

} // namespace kegui::server
