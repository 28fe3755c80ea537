/*
 * Builds one T-SQL text that opens a transaction, follows each statement with a guard that rolls
 * back and returns on failure, and ends by committing and selecting `done`. run() treats that
 * final row as proof that the commit was reached.
 */
#include "guardedbatch.h"

#include "dm.h"

namespace kegui {

GuardedBatch& GuardedBatch::one(const QString& statement) {
    // The guard reads @@ERROR and @@ROWCOUNT of the statement just before it, so nothing may run
    // between a statement and its guard.
    m_body +=
        statement + QStringLiteral(" IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION "
                                   "RETURN END ");
    return *this;
}

GuardedBatch& GuardedBatch::any(const QString& statement) {
    m_body += statement + QStringLiteral(" IF (@@ERROR<>0) BEGIN ROLLBACK TRANSACTION RETURN END ");
    return *this;
}

QString GuardedBatch::text() const {
    return QStringLiteral("BEGIN TRANSACTION ") + m_body +
           QStringLiteral("COMMIT TRANSACTION select 1 as done");
}

bool GuardedBatch::run(TDM& dm, Dataset& dataset) const {
    dm.runQuery(dataset, text());
    // A rolled-back batch returns before the select, so the dataset has no rows and the result is
    // false.
    return dataset.recordCount() > 0;
}

} // namespace kegui
