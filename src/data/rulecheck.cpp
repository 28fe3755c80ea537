/*
 * Checks a unit's rules, already read into a RuleSheet, for totals and links that do not add up,
 * and reports each as an error or warning tagged with the sheet where it can be mended. checkRules
 * makes a Checker over the sheet, and run() calls each check in a fixed sequence; every check
 * appends to one shared list. That list is then stably sorted by severity, so errors come first
 * and each group keeps the order the checks produced it in. Every figure comes from the sheet,
 * including what a foundation program asks of this class through its application row.
 */
#include "rulecheck.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace kegui {
namespace {

using Finding = RuleFinding;

// QString::number uses its default general format, so 3.0 prints as "3" and 2.5 as "2.5".
QString num(double value) {
    return QString::number(value);
}

// Wraps a name in corner brackets for messages, e.g. 微積分 becomes 「微積分」.
QString named(const QString& name) {
    return QStringLiteral("「") + name + QStringLiteral("」");
}

// Holds a reference to the sheet, so it must not outlive it; checkRules builds and runs it within
// one expression.
class Checker {
public:
    explicit Checker(const RuleSheet& sheet)
        : m_sheet(sheet) {}

    QList<Finding> run() {
        checkBasics();
        for (const SheetProgram& program : m_sheet.programs)
            checkProgram(program);
        checkSubjectChoices();
        checkPrerequisites();
        checkGroups();
        checkApplications();
        checkProgramChoices();
        // Error is 0 and Warning is 1, so errors sort first; stable_sort keeps the order within
        // each severity.
        std::stable_sort(m_out.begin(), m_out.end(), [](const Finding& a, const Finding& b) {
            return a.severity < b.severity;
        });
        return m_out;
    }

private:
    // A program, subject or id of 0 means the finding points at no row of that kind.
    void add(Finding::Severity severity, Finding::Place place, const QString& text,
             qlonglong program = 0, qlonglong subject = 0, qlonglong id = 0) {
        m_out.append({severity, place, text, program, subject, id});
    }

    // The credits a department must take of a program: its own, or what a
    // foundation program's application asks of this class.
    double requiredOf(const SheetProgram& program) const {
        // Only programs flagged applied look for an application row, and it must match the
        // program, this sheet's depId as class, and its depyrCode. With no match the program's own
        // credit is used. Example: a program of 12 credits whose row for this class says 9 counts
        // as 9.
        if (program.applied)
            for (const SheetApplication& row : m_sheet.applications)
                if (row.program == program.id && row.classId == m_sheet.depId &&
                    row.depyrCode == m_sheet.depyrCode)
                    return row.credit;
        return program.credit;
    }

    void checkBasics() {
        const SheetBasics& basics = m_sheet.basics;
        // Without a basics row, neither basics check runs.
        if (!basics.present)
            return;
        if (basics.mustCredit > basics.graduateCredit)
            add(Finding::Error, Finding::RuleBasics,
                QStringLiteral("必修學分 %1 學分超過最低畢業學分 %2 學分。")
                    .arg(num(basics.mustCredit), num(basics.graduateCredit)));
        // Sums what each program marked 必 requires through requiredOf, so foundation programs
        // count at what this class is asked. Example: required programs of 20 and 15 against 128
        // graduate credits give 35 and no finding.
        double required = 0;
        QStringList names;
        for (const SheetProgram& program : m_sheet.programs)
            if (program.mustSele == QStringLiteral("必")) {
                required += requiredOf(program);
                names.append(named(program.name));
            }
        if (required > basics.graduateCredit)
            add(Finding::Error, Finding::RuleBasics,
                QStringLiteral("必修學程%1共 %2 學分，超過最低畢業學分 %3 學分。")
                    .arg(names.join(QStringLiteral("、")), num(required),
                         num(basics.graduateCredit)));
    }

    void checkProgram(const SheetProgram& program) {
        // An empty program gets one warning and skips the credit checks, which would otherwise
        // also report a shortfall against any positive program credit.
        if (program.subjects.isEmpty()) {
            add(Finding::Warning, Finding::ProgramSubject,
                QStringLiteral("學程%1沒有任何科目。").arg(named(program.name)), program.id);
            return;
        }
        double required = 0;
        double all = 0;
        QSet<qlonglong> counted;
        QSet<QString> seen;
        for (const SheetSubject& subject : program.subjects) {
            // Duplicates are spotted by code, or by name and credit when the code is empty, so two
            // uncoded subjects 專題 of 2 credits share the key "專題/2".
            const QString key = subject.code.isEmpty()
                                    ? subject.name + QLatin1Char('/') + num(subject.credit)
                                    : subject.code;
            // One warning for each repeat after the first, so a subject listed three times gives
            // two warnings.
            if (seen.contains(key))
                add(Finding::Warning, Finding::ProgramSubject,
                    QStringLiteral("科目%1在學程%2中列了兩次以上。")
                        .arg(named(subject.name), named(program.name)),
                    program.id, subject.sysno);
            seen.insert(key);
            // Credits are summed once per sysno, so a subject row listed twice is not counted
            // twice. Example: sysno 5 (3 credits, 必) listed twice and sysno 7 (2 credits) give all
            // = 5 and required = 3.
            if (counted.contains(subject.sysno))
                continue;
            counted.insert(subject.sysno);
            all += subject.credit;
            if (subject.mustSele == QStringLiteral("必"))
                required += subject.credit;
        }
        // Required subjects must fit within the program's credit, and all subjects together must
        // reach it. Example: credit 20, required 12, all 18 gives only the second error.
        const double credit = requiredOf(program);
        if (required > credit)
            add(Finding::Error, Finding::Program,
                QStringLiteral("學程%1的必修科目共 %2 學分，超過學程學分 %3 學分。")
                    .arg(named(program.name), num(required), num(credit)),
                program.id);
        if (all < credit)
            add(Finding::Error, Finding::Program,
                QStringLiteral("學程%1的科目合計只有 %2 學分，達不到學程學分 %3 學分。")
                    .arg(named(program.name), num(all), num(credit)),
                program.id);
    }

    QString choiceName(const SheetSubjectChoice& choice) const {
        // Falls back to the program's id as text when the program is not on the sheet.
        const SheetProgram* program = m_sheet.program(choice.program);
        return QStringLiteral("學程%1的科目N選M（第 %2 組）")
            .arg(named(program ? program->name : QString::number(choice.program)))
            .arg(choice.seq);
    }

    void checkSubjectChoices() {
        for (const SheetSubjectChoice& choice : m_sheet.subjectChoices) {
            const QString name = choiceName(choice);
            // M > N is reported, but the group still goes through the checks below.
            if (choice.m > choice.n)
                add(Finding::Error, Finding::SubjectChoice,
                    QStringLiteral("%1的 M=%2 大於 N=%3。").arg(name).arg(choice.m).arg(choice.n),
                    choice.program, 0, choice.id);
            QList<double> credits;
            // Credits come from subjectNames; value() yields a default entry for a sysno not in
            // the map.
            for (const qlonglong sysno : choice.members)
                credits.append(m_sheet.subjectNames.value(sysno).credit);
            // The most M members can give is the sum of the M largest credits, or of all credits
            // when there are fewer than M members. Example: credits 3, 2, 2 with M = 2 give 5, so
            // a least credit of 6 is an error.
            std::sort(credits.begin(), credits.end(), std::greater<>());
            double best = 0;
            for (qsizetype i = 0; i < std::min<qsizetype>(choice.m, credits.size()); ++i)
                best += credits[i];
            if (best < choice.leastCredit)
                add(Finding::Error, Finding::SubjectChoice,
                    QStringLiteral("%1的最低學分 %2 學分，任選 %3 科最多只有 %4 學分。")
                        .arg(name, num(choice.leastCredit))
                        .arg(choice.m)
                        .arg(num(best)),
                    choice.program, 0, choice.id);
            // Warns for each member not among the program's subjects, or for every member if the
            // program is not on the sheet.
            const SheetProgram* program = m_sheet.program(choice.program);
            for (const qlonglong sysno : choice.members)
                if (!program || !program->subject(sysno))
                    add(Finding::Warning, Finding::SubjectChoice,
                        QStringLiteral("%1的科目%2已不在該學程中。")
                            .arg(name, named(m_sheet.subjectLabel(sysno))),
                        choice.program, sysno, choice.id);
        }
    }

    // Linear scan over every program's subject list.
    bool inAnyProgram(qlonglong sysno) const {
        return std::any_of(
            m_sheet.programs.cbegin(), m_sheet.programs.cend(),
            [sysno](const SheetProgram& program) { return program.subject(sysno) != nullptr; });
    }

    // Only the linked subject (pre) must be in some program; type "#" names it a background
    // subject, any other type a prerequisite.
    void checkPrerequisites() {
        for (const SheetPrerequisite& link : m_sheet.prerequisites)
            if (!inAnyProgram(link.pre))
                add(Finding::Warning, Finding::ProgramSubject,
                    QStringLiteral("科目%1的%2%3不在本學制任何學程中。")
                        .arg(named(m_sheet.subjectLabel(link.sysno)),
                             link.type == QStringLiteral("#") ? QStringLiteral("背景科目")
                                                              : QStringLiteral("先修科目"),
                             named(m_sheet.subjectLabel(link.pre))),
                    link.program, link.sysno);
    }

    // A group's members hold only rows whose subject sysno was non-zero, so a group whose join
    // found no subjects is empty here.
    void checkGroups() {
        for (const SheetGroup& group : m_sheet.groups)
            if (group.members.isEmpty())
                add(Finding::Warning, Finding::SubjectGroup,
                    QStringLiteral("課群或學群%1沒有任何科目。").arg(named(group.name)), 0, 0,
                    group.id);
    }

    // Compares every application row read, for any class, against the program's own credit by
    // exact equality; rows for programs not on the sheet are skipped. The class is named by its
    // short name, or by its id when that is empty.
    void checkApplications() {
        for (const SheetApplication& row : m_sheet.applications) {
            const SheetProgram* program = m_sheet.program(row.program);
            if (program && row.credit != program->credit)
                add(Finding::Warning, Finding::Application,
                    QStringLiteral("基礎學程%1適用於%2的應修學分 %3 學分，與學程學分 %4 學分不同。")
                        .arg(named(program->name),
                             named(row.className.isEmpty() ? row.classId : row.className),
                             num(row.credit), num(program->credit)),
                    row.program);
        }
    }

    // Only M against N is checked; the group's members are not compared with either.
    void checkProgramChoices() {
        for (const SheetProgramChoice& choice : m_sheet.programChoices)
            if (choice.m > choice.n)
                add(Finding::Error, Finding::ProgramChoice,
                    QStringLiteral("學程N選M的 M=%1 大於 N=%2。").arg(choice.m).arg(choice.n), 0, 0,
                    choice.id);
    }

    // Borrowed from the caller.
    const RuleSheet& m_sheet;
    QList<Finding> m_out;
};

} // namespace

// Any severity other than Error is named a warning.
QString severityName(RuleFinding::Severity severity) {
    return severity == RuleFinding::Error ? QStringLiteral("錯誤") : QStringLiteral("警告");
}

// Builds a temporary Checker over the sheet and returns its findings.
QList<RuleFinding> checkRules(const RuleSheet& sheet) {
    return Checker(sheet).run();
}

} // namespace kegui
