/*
 * Builds a SubjectKey from the five key fields of the dataset's current row, read as text in the
 * struct's field order.
 */
#include "subjectkey.h"

#include "dataset.h"

namespace kegui {

SubjectKey SubjectKey::at(const Dataset& rows) {
    return {rows.fieldText(QStringLiteral("rule_year")), rows.fieldText(QStringLiteral("dep_id")),
            rows.fieldText(QStringLiteral("depyr_code")),
            rows.fieldText(QStringLiteral("program_id")),
            rows.fieldText(QStringLiteral("subject_sysno"))};
}

} // namespace kegui
