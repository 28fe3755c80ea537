#pragma once

#include <QString>

namespace kegui {

// The code of a "code:name" list entry: the text before the first ":", or
// the whole text when it has none.
QString entryCode(const QString& entry);

// A number written into a statement without quotes: only a whole number
// passes; anything else raises the conversion error before a statement is
// sent.
int wholeNumber(const QString& text);

} // namespace kegui
