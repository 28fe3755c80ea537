#pragma once

#include <QString>

namespace kegui {

class Dataset;
class TDM;

// Statements that must hold together, sent as one batch with its own
// transaction: each is followed by the guard, so the server keeps all of
// them or none. The batch ends by selecting `done`, which a batch the guard
// rolled back never reaches.
class GuardedBatch {
public:
    // A statement that must change exactly one row.
    GuardedBatch& one(const QString& statement);
    // A statement that may change any number of rows; only an error rolls
    // the batch back.
    GuardedBatch& any(const QString& statement);

    bool isEmpty() const { return m_body.isEmpty(); }
    QString text() const;
    // Sends the batch as a query on `dataset`. False when the server rolled
    // it back; a statement error raises DbError as any statement does.
    bool run(TDM& dm, Dataset& dataset) const;

private:
    QString m_body;
};

} // namespace kegui
