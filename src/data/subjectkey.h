#pragma once

#include <QString>

namespace kegui {

class Dataset;

// Where a subject stands in a program of a unit: the key under which its
// prerequisites, groups and uses are looked up.
struct SubjectKey {
    QString rule_year;
    QString dep_id;
    QString depyr_code;
    QString program_id;
    QString subject_sysno;

    // The key of the row `rows` stands on, from its rule_year, dep_id,
    // depyr_code, program_id and subject_sysno.
    static SubjectKey at(const Dataset& rows);

    bool operator==(const SubjectKey&) const = default;
};

} // namespace kegui
