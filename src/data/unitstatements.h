#pragma once

#include <QString>

namespace kegui {

class Dataset;
struct SubjectKey;

// Statements about a unit that the pages send and the batch print sends
// again for every unit it makes reports of. Values are quoted here.
namespace unitsql {

// The units of a year as the planning tree lists them: every unit for an
// administrator ("true"), else those assigned to `userIdent`.
QString yearUnits(const QString& year, const QString& userIsAdmin, const QString& userIdent);
// Every unit of a year with its parent and type letter, whoever asks.
QString yearMasterTable(const QString& year);
// Whether a row of yearUnits can be chosen: only a childless class (B or G)
// opened for rules (aa_flag "2").
bool selectableUnit(const QString& dType, const QString& aaFlag, bool hasChildren);
// A class with its department (or college class) and the college above.
QString unitChain(const QString& year, const QString& depyrCode);
// The unit kind ("院" or "系") of a class by the type letters unitChain
// gives; empty for any other.
QString unitKind(const QString& departmentType, const QString& classType);
// The programs of a unit, its own and the college's that apply to it; only
// `programId` when it is given.
QString programList(const QString& year, const QString& depId, const QString& depyrCode,
                    const QString* programId = nullptr);
// The unit's rule definition row.
QString ruleDefinition(const QString& year, const QString& depId, const QString& depyrCode);
// The least graduation credits where nothing else is set.
inline const QString defaultGraduateCredit = QStringLiteral("128");
// The configured least graduation credits (SUBJSELE_CONFIG).
QString graduateCreditSetting();
// The credits the rows of graduateCreditSetting give: a whole number above
// zero, else the default.
QString graduateCreditFrom(Dataset& rows);
// A subject's prerequisite and background subjects, and its subject groups.
QString preSubjects(const SubjectKey& key);
QString subjectGroups(const SubjectKey& key);

// The prerequisite text of the rows of preSubjects: "*name" for each
// prerequisite, then "#name" for each background subject, split by "/".
QString preSubjectsText(Dataset& rows);
// The texts of a column of all rows, each after the text of `before` when
// given, split by "/".
QString slashed(Dataset& rows, const QString& column, const QString& before = QString());

} // namespace unitsql
} // namespace kegui
