#include "../dberror.h"
#include "translator.h"

namespace kegui::tsql {

Translator::Expr Translator::condition() {
    unsupported(QStringLiteral("expressions"));
}

Translator::Expr Translator::expression() {
    unsupported(QStringLiteral("expressions"));
}

Translator::Expr Translator::requireCondition(const Expr& e) const {
    return e;
}

Translator::Expr Translator::requireValue(const Expr& e) const {
    return e;
}

} // namespace kegui::tsql
