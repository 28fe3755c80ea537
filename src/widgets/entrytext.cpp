/*
 * Helpers that reduce a "code:name" entry to its code and check typed text as a whole number.
 */
#include "entrytext.h"

#include "data/dberror.h"
#include "data/textutil.h"

#include <QRegularExpression>

namespace kegui {

QString entryCode(const QString& entry) {
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? entry : entry.left(colon);
}

int wholeNumber(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString digits = trim_spaces(text);
    bool ok = false;
    // Text such as "12a" fails the match, and "99999999999" matches but toInt rejects it; both
    // leave ok false and throw.
    const int value = whole.match(digits).hasMatch() ? digits.toInt(&ok) : 0;
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace kegui
