/*
 * Reads one unit's rules, keyed by rule year, dep id and depyr code, from the database into a
 * RuleSheet by running SELECT statements on the TDM's q_tmp query and turning each result row into
 * sheet structs. readRuleSheet calls the readers in a set order: programs come before subjects
 * because subjects attach only to programs already on the sheet, and names from the subjects table
 * come before those that later readers only add when missing. Readers of master and detail tables
 * left-join the details, order by the master, and fold consecutive rows with the same master id
 * into one entry. Two more lookups follow a year-trace table to a unit's code in another year and
 * to program lineage.
 */
#include "rulesheet.h"

#include "dm.h"
#include "textutil.h"

namespace kegui {
namespace {

// One row of a result, its columns by name.
class Row {
public:
    // Keeps references to the result and one of its rows, so a Row is valid only while that result
    // lives.
    Row(const ResultSet& rows, int index)
        : m_rows(rows)
        , m_values(rows.rows[index]) {}

    // Looks the column up by name, ignoring case, on every call; a missing column gives a null
    // QVariant, which reads as empty text, 0 or 0.0.
    QVariant value(const QString& column) const {
        const int at = m_rows.columnIndex(column);
        return at < 0 ? QVariant() : m_values[at];
    }
    // A null value becomes an empty string before rtrim_spaces.
    QString text(const QString& column) const { return rtrim_spaces(value(column).toString()); }
    qlonglong key(const QString& column) const { return value(column).toLongLong(); }
    double number(const QString& column) const { return value(column).toDouble(); }
    int integer(const QString& column) const { return value(column).toInt(); }
    bool isNull(const QString& column) const { return value(column).isNull(); }

private:
    const ResultSet& m_rows;
    const QVariantList& m_values;
};

// The result is copied into a local, and each Row refers into that copy, so a Row must not be kept
// after its callback returns.
template <typename Read> void eachRow(TDM& dm, const QString& select, Read read) {
    dm.runQuery(dm.q_tmp, select);
    const ResultSet rows = dm.q_tmp.result();
    for (int i = 0; i < rows.rows.size(); ++i)
        read(Row(rows, i));
}

// Every value put into these SQL texts goes through quote_sql_text and is wrapped in single
// quotes.
QString quoted(const QString& value) {
    return QLatin1Char('\'') + quote_sql_text(value) + QLatin1Char('\'');
}

// The condition on a table's unit columns, with its alias.
QString unitOf(const QString& alias, const RuleSheet& sheet) {
    // With alias "a" this gives a.rule_year=…, a.dep_id=… and a.depyr_code=… joined by and, each
    // value quoted.
    return alias + QStringLiteral(".rule_year=") + quoted(sheet.ruleYear) +
           QStringLiteral(" and ") + alias + QStringLiteral(".dep_id=") + quoted(sheet.depId) +
           QStringLiteral(" and ") + alias + QStringLiteral(".depyr_code=") +
           quoted(sheet.depyrCode);
}

// Shared by both program queries, which select the same programColumns.
SheetProgram readProgram(const Row& row) {
    SheetProgram program;
    program.id = row.key(QStringLiteral("program_id"));
    program.dna = row.key(QStringLiteral("program_dna"));
    program.type = row.text(QStringLiteral("program_type_id"));
    program.mustSele = row.text(QStringLiteral("program_must_sele"));
    program.credit = row.number(QStringLiteral("program_credit"));
    program.name = row.text(QStringLiteral("program_name"));
    program.engname = row.text(QStringLiteral("program_engname"));
    program.memo = row.text(QStringLiteral("program_memo"));
    program.engmemo = row.text(QStringLiteral("program_engmemo"));
    program.note = row.text(QStringLiteral("program_note"));
    program.seq = row.integer(QStringLiteral("program_seq"));
    return program;
}

// The memo columns are converted to varchar(8000) and aliased back to their plain names, so Row
// finds them as program_memo and program_engmemo.
const QString programColumns = QStringLiteral(
    "a.program_id, a.program_dna, a.program_type_id, a.program_must_sele, a.program_credit, "
    "a.program_name, a.program_engname, convert(varchar(8000), a.program_memo) as program_memo, "
    "convert(varchar(8000), a.program_engmemo) as program_engmemo, a.program_note, "
    "a.program_seq ");

// First the unit's own programs, then the foundation programs the college-use table applies to
// this class.
void readPrograms(TDM& dm, RuleSheet& sheet) {
    eachRow(dm,
            QStringLiteral("select ") + programColumns +
                QStringLiteral("from tavo_dbase..rule_program_basic as a where ") +
                unitOf(QStringLiteral("a"), sheet) +
                QStringLiteral(" order by a.program_seq, a.program_id"),
            [&](const Row& row) { sheet.programs.append(readProgram(row)); });
    // The foundation programs of the college that apply to this class.
    eachRow(dm,
            QStringLiteral("select ") + programColumns +
                QStringLiteral(
                    "from tavo_dbase..rule_program_basic as a join tavo_dbase..rule_college_use "
                    "as u on u.program_id=a.program_id and u.rule_year=a.rule_year where "
                    "u.rule_year=") +
                quoted(sheet.ruleYear) + QStringLiteral(" and u.class_id=") + quoted(sheet.depId) +
                QStringLiteral(" and u.depyr_code=") + quoted(sheet.depyrCode) +
                QStringLiteral(" order by a.program_seq, a.program_id"),
            [&](const Row& row) {
                // A foundation program is marked applied so requiredOf looks for its application
                // row; it is skipped if its id is already on the sheet, so a program read by the
                // first query stays unflagged and appears once.
                SheetProgram program = readProgram(row);
                program.applied = true;
                if (!sheet.program(program.id))
                    sheet.programs.append(program);
            });
}

// Subjects come from the program relation joined to the subject table, ordered by program and each
// subject's sequence.
void readSubjects(TDM& dm, RuleSheet& sheet) {
    eachRow(
        dm,
        QStringLiteral(
            "select r.program_id, r.subject_sysno, s.subject_id, s.subject_name, "
            "s.subject_engname, s.subject_credit, r.subject_level, r.subject_seme, "
            "r.subject_must_sele, r.subject_note, r.subject_seq from "
            "tavo_dbase..rule_program_relation as r join tavo_dbase..rule_subject as s on "
            "s.subject_sysno=r.subject_sysno where ") +
            unitOf(QStringLiteral("r"), sheet) +
            QStringLiteral(" order by r.program_id, r.subject_seq, r.subject_sysno"),
        [&](const Row& row) {
            SheetSubject subject;
            subject.sysno = row.key(QStringLiteral("subject_sysno"));
            subject.code = row.text(QStringLiteral("subject_id"));
            subject.name = row.text(QStringLiteral("subject_name"));
            subject.engname = row.text(QStringLiteral("subject_engname"));
            subject.credit = row.number(QStringLiteral("subject_credit"));
            subject.level = row.text(QStringLiteral("subject_level"));
            subject.seme = row.text(QStringLiteral("subject_seme"));
            subject.mustSele = row.text(QStringLiteral("subject_must_sele"));
            subject.note = row.text(QStringLiteral("subject_note"));
            subject.seq = row.integer(QStringLiteral("subject_seq"));
            // Every subject read records its code, name and credit, replacing any entry of the
            // same sysno, even when its program is not on the sheet.
            sheet.subjectNames.insert(subject.sysno, {subject.code, subject.name, subject.credit});
            const qlonglong programId = row.key(QStringLiteral("program_id"));
            // The subject is appended to each program on the sheet with that id; a row for an
            // unknown program attaches nowhere.
            for (SheetProgram& program : sheet.programs)
                if (program.id == programId)
                    program.subjects.append(subject);
        });
}

// Remembers the name of a subject read beside a link.
void nameSubject(RuleSheet& sheet, const Row& row, qlonglong sysno) {
    // Adds a name only for a non-zero sysno whose left join found the subject and which is not yet
    // known, so names read by readSubjects are kept.
    if (sysno && !row.isNull(QStringLiteral("subject_name")) && !sheet.subjectNames.contains(sysno))
        sheet.subjectNames.insert(sysno, {row.text(QStringLiteral("subject_id")),
                                          row.text(QStringLiteral("subject_name")),
                                          row.number(QStringLiteral("subject_credit"))});
}

// The left join keeps a link whose prerequisite has no subject row; it then has no name and
// subjectLabel shows its number.
void readPrerequisites(TDM& dm, RuleSheet& sheet) {
    eachRow(dm,
            QStringLiteral("select p.program_id, p.subject_sysno, p.pre_type, p.pre_subject_sysno, "
                           "s.subject_id, s.subject_name, s.subject_credit from "
                           "tavo_dbase..rule_subject_previous as p left join "
                           "tavo_dbase..rule_subject as s on s.subject_sysno=p.pre_subject_sysno "
                           "where ") +
                unitOf(QStringLiteral("p"), sheet) +
                QStringLiteral(" order by p.program_id, p.subject_sysno, p.pre_type, "
                               "p.pre_subject_sysno"),
            [&](const Row& row) {
                SheetPrerequisite link;
                link.program = row.key(QStringLiteral("program_id"));
                link.sysno = row.key(QStringLiteral("subject_sysno"));
                link.type = row.text(QStringLiteral("pre_type"));
                link.pre = row.key(QStringLiteral("pre_subject_sysno"));
                nameSubject(sheet, row, link.pre);
                sheet.prerequisites.append(link);
            });
}

void readSubjectChoices(TDM& dm, RuleSheet& sheet) {
    eachRow(dm,
            QStringLiteral("select m.subject_selmas_id, m.program_id, m.subject_n, m.subject_m, "
                           "m.least_credit, m.seq, d.subject_sysno, s.subject_id, s.subject_name, "
                           "s.subject_credit from tavo_dbase..rule_subject_selmas as m left join "
                           "tavo_dbase..rule_subject_seldet as d on "
                           "d.subject_selmas_id=m.subject_selmas_id left join "
                           "tavo_dbase..rule_subject as s on s.subject_sysno=d.subject_sysno "
                           "where ") +
                unitOf(QStringLiteral("m"), sheet) +
                QStringLiteral(" order by m.seq, m.subject_selmas_id, d.subject_sysno"),
            [&](const Row& row) {
                // Rows arrive ordered by the group, so a new id starts a new choice and the same
                // id adds to the last one. Example: rows (7, 11), (7, 12), (9, null) give choice 7
                // with members 11 and 12, and choice 9 with none.
                const qlonglong id = row.key(QStringLiteral("subject_selmas_id"));
                if (sheet.subjectChoices.isEmpty() || sheet.subjectChoices.last().id != id) {
                    SheetSubjectChoice choice;
                    choice.id = id;
                    choice.program = row.key(QStringLiteral("program_id"));
                    choice.n = row.integer(QStringLiteral("subject_n"));
                    choice.m = row.integer(QStringLiteral("subject_m"));
                    choice.leastCredit = row.number(QStringLiteral("least_credit"));
                    choice.seq = row.integer(QStringLiteral("seq"));
                    sheet.subjectChoices.append(choice);
                }
                // A null subject reads as 0, so a group without details gets no member.
                if (const qlonglong sysno = row.key(QStringLiteral("subject_sysno"))) {
                    sheet.subjectChoices.last().members.append(sysno);
                    nameSubject(sheet, row, sysno);
                }
            });
}

void readGroups(TDM& dm, RuleSheet& sheet) {
    eachRow(
        dm,
        QStringLiteral("select g.subject_group_id, g.subject_group_name, "
                       "g.subject_group_ename, g.group_seq, m.program_id, m.subject_sysno "
                       "from tavo_dbase..rule_subject_group as g left join "
                       "tavo_dbase..rule_program_subject_group as m on "
                       "m.subject_group_id=g.subject_group_id where ") +
            unitOf(QStringLiteral("g"), sheet) +
            QStringLiteral(" order by g.group_seq, g.subject_group_id, m.program_id, "
                           "m.subject_sysno"),
        [&](const Row& row) {
            // Same folding as the subject choices; each member keeps the program it was listed
            // under beside its sysno.
            const qlonglong id = row.key(QStringLiteral("subject_group_id"));
            if (sheet.groups.isEmpty() || sheet.groups.last().id != id) {
                SheetGroup group;
                group.id = id;
                group.name = row.text(QStringLiteral("subject_group_name"));
                group.engname = row.text(QStringLiteral("subject_group_ename"));
                group.seq = row.integer(QStringLiteral("group_seq"));
                sheet.groups.append(group);
            }
            if (const qlonglong sysno = row.key(QStringLiteral("subject_sysno")))
                sheet.groups.last().members.append({row.key(QStringLiteral("program_id")), sysno});
        });
}

void readProgramChoices(TDM& dm, RuleSheet& sheet) {
    eachRow(dm,
            QStringLiteral("select m.program_selmas_id, m.program_n, m.program_m, d.program_id "
                           "from tavo_dbase..rule_program_selmas as m left join "
                           "tavo_dbase..rule_program_seldet as d on "
                           "d.program_selmas_id=m.program_selmas_id where ") +
                unitOf(QStringLiteral("m"), sheet) +
                QStringLiteral(" order by m.program_selmas_id, d.program_id"),
            [&](const Row& row) {
                // Ordered by the group id alone; a null program reads as 0 and adds no member.
                const qlonglong id = row.key(QStringLiteral("program_selmas_id"));
                if (sheet.programChoices.isEmpty() || sheet.programChoices.last().id != id) {
                    SheetProgramChoice choice;
                    choice.id = id;
                    choice.n = row.integer(QStringLiteral("program_n"));
                    choice.m = row.integer(QStringLiteral("program_m"));
                    sheet.programChoices.append(choice);
                }
                if (const qlonglong program = row.key(QStringLiteral("program_id")))
                    sheet.programChoices.last().members.append(program);
            });
}

// Takes rows where this unit is the college (college_id with college_depyr_code) or the class
// (class_id with depyr_code), so a college's sheet sees every class its programs apply to.
// short_name comes from a left join and is empty when the class is not found.
void readApplications(TDM& dm, RuleSheet& sheet) {
    eachRow(dm,
            QStringLiteral("select u.program_id, u.college_id, u.class_id, u.depyr_code, "
                           "u.program_credit, c.short_name from tavo_dbase..rule_college_use as "
                           "u left join tavo_dbase..sub_class as c on c.class_id=u.class_id "
                           "where u.rule_year=") +
                quoted(sheet.ruleYear) + QStringLiteral(" and ((u.college_id=") +
                quoted(sheet.depId) + QStringLiteral(" and u.college_depyr_code=") +
                quoted(sheet.depyrCode) + QStringLiteral(") or (u.class_id=") +
                quoted(sheet.depId) + QStringLiteral(" and u.depyr_code=") +
                quoted(sheet.depyrCode) +
                QStringLiteral(")) order by u.program_id, u.class_id, u.depyr_code"),
            [&](const Row& row) {
                SheetApplication application;
                application.program = row.key(QStringLiteral("program_id"));
                application.collegeId = row.text(QStringLiteral("college_id"));
                application.classId = row.text(QStringLiteral("class_id"));
                application.depyrCode = row.text(QStringLiteral("depyr_code"));
                application.className = row.text(QStringLiteral("short_name"));
                application.credit = row.number(QStringLiteral("program_credit"));
                sheet.applications.append(application);
            });
}

void readBasics(TDM& dm, RuleSheet& sheet) {
    eachRow(dm,
            QStringLiteral("select a.graduate_credit, a.bs_must_credit, a.bs_general_credit, "
                           "convert(varchar(8000), a.rule_memo) as rule_memo, "
                           "convert(varchar(8000), a.rule_engmemo) as rule_engmemo from "
                           "tavo_dbase..rule_basic_definition as a where ") +
                unitOf(QStringLiteral("a"), sheet),
            [&](const Row& row) {
                // Only the first row is taken; with no row, present stays as it was and the basics
                // checks are skipped.
                if (sheet.basics.present)
                    return;
                sheet.basics.present = true;
                sheet.basics.graduateCredit = row.number(QStringLiteral("graduate_credit"));
                sheet.basics.mustCredit = row.number(QStringLiteral("bs_must_credit"));
                sheet.basics.generalCredit = row.number(QStringLiteral("bs_general_credit"));
                sheet.basics.memo = row.text(QStringLiteral("rule_memo"));
                sheet.basics.engmemo = row.text(QStringLiteral("rule_engmemo"));
            });
}

} // namespace

// First subject with that sysno in list order, or null; the pointer refers into the list, so
// changing the list can leave it dangling.
const SheetSubject* SheetProgram::subject(qlonglong sysno) const {
    for (const SheetSubject& subject : subjects)
        if (subject.sysno == sysno)
            return &subject;
    return nullptr;
}

// First program with that id, or null; readPrograms relies on it to keep each id once.
const SheetProgram* RuleSheet::program(qlonglong id) const {
    for (const SheetProgram& program : programs)
        if (program.id == id)
            return &program;
    return nullptr;
}

// An unknown sysno shows as its number; a known one as its name, followed by its code in
// parentheses when it has a code.
QString RuleSheet::subjectLabel(qlonglong sysno) const {
    const auto found = subjectNames.constFind(sysno);
    if (found == subjectNames.cend())
        return QString::number(sysno);
    return found->code.isEmpty()
               ? found->name
               : found->name + QStringLiteral(" (") + found->code + QLatin1Char(')');
}

// An empty depyrCode returns a sheet holding only its three keys, with no query run.
RuleSheet readRuleSheet(TDM& dm, const QString& ruleYear, const QString& depId,
                        const QString& depyrCode) {
    RuleSheet sheet;
    sheet.ruleYear = ruleYear;
    sheet.depId = depId;
    sheet.depyrCode = depyrCode;
    if (depyrCode.isEmpty())
        return sheet;
    // The order matters: subjects attach only to programs already read, and the readers after
    // readSubjects add only names it did not find.
    readBasics(dm, sheet);
    readPrograms(dm, sheet);
    readSubjects(dm, sheet);
    readPrerequisites(dm, sheet);
    readSubjectChoices(dm, sheet);
    readGroups(dm, sheet);
    readProgramChoices(dm, sheet);
    readApplications(dm, sheet);
    return sheet;
}

// The same year needs no lookup; otherwise the trace table maps this unit's code in ruleYear to
// codes whose year is otherYear, and the first in code order is taken. No match gives an empty
// string.
QString unitCodeInYear(TDM& dm, const QString& ruleYear, const QString& depyrCode,
                       const QString& otherYear) {
    if (otherYear == ruleYear)
        return depyrCode;
    QString code;
    eachRow(dm,
            QStringLiteral("select t.depyr_codeb from academic..tbZT_depyr_year_trace as t join "
                           "ACADEMIC..tbZT_DEPYEAR as d on d.DEPYR_CODE=t.depyr_codeb where "
                           "t.yeara=") +
                quoted(ruleYear) + QStringLiteral(" and t.depyr_codea=") + quoted(depyrCode) +
                QStringLiteral(" and d.YEAR=") + quoted(otherYear) +
                QStringLiteral(" order by t.depyr_codeb"),
            [&](const Row& row) {
                if (code.isEmpty())
                    code = row.text(QStringLiteral("depyr_codeb"));
            });
    return code;
}

// Maps each program_id to its program_dna across every unit code the trace table lists for this
// unit and ruleYear, with no filter on the traced year; a repeated program_id keeps the last row
// read.
QHash<qlonglong, qlonglong> readLineage(TDM& dm, const QString& ruleYear,
                                        const QString& depyrCode) {
    QHash<qlonglong, qlonglong> lineage;
    eachRow(dm,
            QStringLiteral("select a.program_id, a.program_dna from "
                           "TAVO_DBASE..rule_program_basic as a join (select depyr_codeb from "
                           "academic..tbZT_depyr_year_trace where yeara=") +
                quoted(ruleYear) + QStringLiteral(" and depyr_codea=") + quoted(depyrCode) +
                QStringLiteral(") as e on a.depyr_code=e.depyr_codeb"),
            [&](const Row& row) {
                lineage.insert(row.key(QStringLiteral("program_id")),
                               row.key(QStringLiteral("program_dna")));
            });
    return lineage;
}

} // namespace kegui
