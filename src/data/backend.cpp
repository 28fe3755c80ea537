/*
 * Default batch: runs each text through query() in order, stops at the first DbError and keeps its
 * message.
 */
#include "backend.h"

#include "dberror.h"

namespace kegui {

BatchResult Backend::queryMany(const QStringList& texts) {
    BatchResult batch;
    for (const QString& text : texts) {
        try {
            batch.sets << query(text);
        } catch (const DbError& error) {
            batch.error = error.message();
            break;
        }
    }
    return batch;
}

} // namespace kegui
