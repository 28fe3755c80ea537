/*
 * Compares two years' rule sheets and returns every difference as a flat list of YearChange
 * records, each an addition, removal or change, labelled by section, item and field. compareSheets
 * builds a Comparer whose run visits basics, programs (with their subjects, prerequisites and
 * subject choice groups), groups, program choice groups and applications in that order, all
 * appending to one output list. Rows of the two years are paired by pairRows under an ordered list
 * of matching rules; paired rows are compared field by field as text, and unpaired rows become
 * whole-row additions or removals. Memo texts are diffed line by line through a
 * longest-common-subsequence table.
 */
#include "yearcompare.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <vector>

namespace kegui {
namespace {

using Kind = YearChange::Kind;

QString num(double value) {
    return QString::number(value);
}

// Name alone when the code is empty, otherwise "name (code)", e.g. name 微積分 and code MATH101 give
// "微積分 (MATH101)".
QString subjectLabel(const SheetSubject& subject) {
    return subject.code.isEmpty()
               ? subject.name
               : subject.name + QStringLiteral(" (") + subject.code + QLatin1Char(')');
}

// Pairs rows of two lists: first by `strong`, then what is left by `weak`.
template <typename T> struct Pairing {
    // Each pair is (older row, newer row); the pointers point into the lists given to pairRows and
    // are valid only while those lists live.
    QList<QPair<const T*, const T*>> pairs;
    // Older rows that no rule paired with any newer row.
    QList<const T*> removed;
    // Newer rows that no rule paired with any older row.
    QList<const T*> added;
};

// Rules are tried in order, and each works only on rows still unpaired, so a row is paired at most
// once and an earlier rule's match takes precedence over a later one. Within a rule, each
// remaining newer row takes the first remaining older row the rule accepts. Example with a name
// rule: older [A, B], newer [B', A'] gives B'–B, then A'–A.
template <typename T>
Pairing<T> pairRows(const QList<T>& older, const QList<T>& newer,
                    const QList<std::function<bool(const T&, const T&)>>& rules) {
    Pairing<T> pairing;
    QList<const T*> left;
    QList<const T*> right;
    for (const T& row : older)
        left.append(&row);
    for (const T& row : newer)
        right.append(&row);
    // Collected in the order matches are found; reordered below once all rules have run.
    QList<QPair<const T*, const T*>> found;
    for (const auto& same : rules) {
        // The iterator advances by hand: erase already returns the next position, so ++r is done
        // only when no match is found.
        for (auto r = right.begin(); r != right.end();) {
            const auto l = std::find_if(left.begin(), left.end(),
                                        [&](const T* candidate) { return same(*candidate, **r); });
            if (l == left.end()) {
                ++r;
                continue;
            }
            found.append(qMakePair(*l, *r));
            left.erase(l);
            r = right.erase(r);
        }
    }
    // In the newer year's order.
    for (const T& row : newer)
        for (const auto& pair : found)
            if (pair.second == &row)
                pairing.pairs.append(pair);
    // Both leftovers keep their own list's order, since only matched entries were erased.
    pairing.removed = left;
    pairing.added = right;
    return pairing;
}

// Lines of `before` and `after`, the ones that differ (longest common
// subsequence kept).
void compareLines(QList<YearChange>& out, const QString& section, const QString& field,
                  const QString& before, const QString& after) {
    // Identical texts give no records and skip building the table.
    if (before == after)
        return;
    const QStringList a = before.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    const QStringList b = after.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // common[i][j] is the length of the longest common subsequence of a[i..] and b[j..]; the extra
    // zero row and column are the base case. The table takes (n+1)·(m+1) ints.
    std::vector<std::vector<int>> common(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    // Filled from the end backwards because each cell reads the cells below and to its right.
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            common[size_t(i)][size_t(j)] =
                a[i] == b[j]
                    ? common[size_t(i + 1)][size_t(j + 1)] + 1
                    : std::max(common[size_t(i + 1)][size_t(j)], common[size_t(i)][size_t(j + 1)]);
    qsizetype i = 0;
    qsizetype j = 0;
    // Line numbers are 1-based and taken from the text the line belongs to: added lines are
    // numbered in `after`, removed lines in `before`. Example: field 重要事項 with j = 2 gives "重要事項
    // 第3行".
    const auto line = [&](qsizetype at) -> QString {
        return field + QStringLiteral(" 第") + QString::number(at + 1) + QStringLiteral("行");
    };
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j < m && (i == n || common[size_t(i)][size_t(j + 1)] >=
                                           common[size_t(i + 1)][size_t(j)])) {
            out.append({Kind::Added, section, QString(), line(j), QString(), b[j]});
            ++j;
        } else {
            // Removed lines carry the old text in `before` and leave `after` empty.
            out.append({Kind::Removed, section, QString(), line(i), a[i], QString()});
            ++i;
        }
    }
}

// One Changed record when the texts differ; equal texts give none, and empty and missing values
// are not told apart.
void compareField(QList<YearChange>& out, const QString& section, const QString& item,
                  const QString& field, const QString& before, const QString& after) {
    if (before != after)
        out.append({Kind::Changed, section, item, field, before, after});
}

// Rows keyed by a description: those of one side only are added or removed.
void compareSets(QList<YearChange>& out, const QString& section, const QStringList& before,
                 const QStringList& after) {
    // Membership is by exact string, so any change of wording shows as one removal plus one
    // addition, never as a Changed record. A row listed twice on one side and missing on the other
    // gives two records. The description goes in `item` and `field` stays empty.
    for (const QString& row : before)
        if (!after.contains(row))
            out.append({Kind::Removed, section, row, QString(), QString(), QString()});
    for (const QString& row : after)
        if (!before.contains(row))
            out.append({Kind::Added, section, row, QString(), QString(), QString()});
}

// Keeps references to both sheets, so they must outlive it. run appends to m_out and returns it,
// so a second call would report every change again.
class Comparer {
public:
    Comparer(const RuleSheet& older, const RuleSheet& newer,
             const QHash<qlonglong, qlonglong>& lineage)
        : m_older(older)
        , m_newer(newer)
        , m_lineage(lineage) {
        // The sheets' own program_id → program_dna pairs are added over the given lineage; insert
        // overwrites, so for an id found in both sheets the newer sheet's value is kept.
        for (const RuleSheet* sheet : {&older, &newer})
            for (const SheetProgram& program : sheet->programs)
                m_lineage.insert(program.id, program.dna);
    }

    // Order matters: comparePrograms fills m_programNames, which programName reads in the two
    // steps after compareGroups.
    QList<YearChange> run() {
        compareBasics();
        comparePrograms();
        compareGroups();
        compareProgramChoices();
        compareApplications();
        return m_out;
    }

private:
    // True when `newer`'s chain of program_dna reaches `older` (or the other
    // way round, the chain being read in either year).
    bool continues(qlonglong newer, qlonglong older) const {
        // Follows newer → m_lineage.value(newer) → ...; the walk stops at 0, which value() also
        // returns for an id with no entry, or at an id already seen, so a cycle ends. Example with
        // 30→20 and 20→10: continues(30, 10) visits 30, 20, 10 and returns true. Equal arguments
        // return true at once.
        QSet<qlonglong> seen;
        for (qlonglong at = newer; at && !seen.contains(at); at = m_lineage.value(at)) {
            if (at == older)
                return true;
            seen.insert(at);
        }
        return false;
    }

    void compareBasics() {
        const SheetBasics& a = m_older.basics;
        const SheetBasics& b = m_newer.basics;
        const QString section = QStringLiteral("課規基本資料");
        // When only one year has basics, a single whole-section record is written and the field
        // comparisons are skipped.
        if (a.present != b.present) {
            m_out.append({b.present ? Kind::Added : Kind::Removed, section, QString(), QString(),
                          QString(), QString()});
            return;
        }
        compareField(m_out, section, QString(), QStringLiteral("最低畢業學分"),
                     num(a.graduateCredit), num(b.graduateCredit));
        compareField(m_out, section, QString(), QStringLiteral("必修學分"), num(a.mustCredit),
                     num(b.mustCredit));
        compareField(m_out, section, QString(), QStringLiteral("通識學分"), num(a.generalCredit),
                     num(b.generalCredit));
        compareLines(m_out, section, QStringLiteral("重要事項"), a.memo, b.memo);
        compareLines(m_out, section, QStringLiteral("英文重要事項"), a.engmemo, b.engmemo);
    }

    void comparePrograms() {
        // Programs pair by lineage first; only those still unpaired are then paired by an exact
        // name match.
        const Pairing<SheetProgram> pairing = pairRows<SheetProgram>(
            m_older.programs, m_newer.programs,
            {[this](const SheetProgram& a, const SheetProgram& b) {
                 // Checked both ways because either program's chain may reach the other.
                 return continues(b.id, a.id) || continues(a.id, b.id);
             },
             [](const SheetProgram& a, const SheetProgram& b) { return a.name == b.name; }});
        // Changes within paired programs come first, then added programs, then removed ones.
        for (const auto& [a, b] : pairing.pairs)
            compareProgram(*a, *b);
        for (const SheetProgram* program : pairing.added)
            m_out.append({Kind::Added, program->name, QString(), QString(), QString(), QString()});
        for (const SheetProgram* program : pairing.removed)
            m_out.append(
                {Kind::Removed, program->name, QString(), QString(), QString(), QString()});
        // Filled after the comparisons above. Later, programName names paired older programs by
        // their newer name, so a renamed program in a choice group or application does not read as
        // a different program.
        for (const auto& [a, b] : pairing.pairs)
            m_programNames.insert(a->id, b->name);
    }

    // Records go under the newer name; a rename itself appears as a 學程名稱 change in that section.
    void compareProgram(const SheetProgram& a, const SheetProgram& b) {
        const QString& section = b.name;
        compareField(m_out, section, QString(), QStringLiteral("學程名稱"), a.name, b.name);
        compareField(m_out, section, QString(), QStringLiteral("英文名稱"), a.engname, b.engname);
        compareField(m_out, section, QString(), QStringLiteral("學程類別"), a.type, b.type);
        compareField(m_out, section, QString(), QStringLiteral("必選"), a.mustSele, b.mustSele);
        compareField(m_out, section, QString(), QStringLiteral("學程學分"), num(a.credit),
                     num(b.credit));
        compareField(m_out, section, QString(), QStringLiteral("備註"), a.note, b.note);
        compareLines(m_out, section, QStringLiteral("重要規定"), a.memo, b.memo);
        compareLines(m_out, section, QStringLiteral("英文重要規定"), a.engmemo, b.engmemo);

        // The code rule requires a non-empty code, so subjects without codes never pair with each
        // other by code; they can still pair by equal name and credits under the second rule.
        const Pairing<SheetSubject> subjects =
            pairRows<SheetSubject>(a.subjects, b.subjects,
                                   {[](const SheetSubject& x, const SheetSubject& y) {
                                        return !x.code.isEmpty() && x.code == y.code;
                                    },
                                    [](const SheetSubject& x, const SheetSubject& y) {
                                        return x.name == y.name && x.credit == y.credit;
                                    }});
        for (const auto& [x, y] : subjects.pairs) {
            // Items are labelled with the newer subject's label.
            const QString item = QStringLiteral("科目 ") + subjectLabel(*y);
            compareField(m_out, section, item, QStringLiteral("科目代碼"), x->code, y->code);
            compareField(m_out, section, item, QStringLiteral("科目名稱"), x->name, y->name);
            compareField(m_out, section, item, QStringLiteral("學分"), num(x->credit),
                         num(y->credit));
            compareField(m_out, section, item, QStringLiteral("年級"), x->level, y->level);
            compareField(m_out, section, item, QStringLiteral("學期"), x->seme, y->seme);
            compareField(m_out, section, item, QStringLiteral("必選修"), x->mustSele, y->mustSele);
            compareField(m_out, section, item, QStringLiteral("備註"), x->note, y->note);
        }
        for (const SheetSubject* subject : subjects.added)
            m_out.append({Kind::Added, section, QStringLiteral("科目 ") + subjectLabel(*subject),
                          QString(), QString(), QString()});
        for (const SheetSubject* subject : subjects.removed)
            m_out.append({Kind::Removed, section, QStringLiteral("科目 ") + subjectLabel(*subject),
                          QString(), QString(), QString()});

        // Prerequisite rows are compared as whole description strings through compareSets.
        compareSets(m_out, section, prerequisites(m_older, a.id), prerequisites(m_newer, b.id));
        compareChoices(section, a.id, b.id);
    }

    // Keeps only links of `program`; type "#" is labelled as a background subject and any other
    // type as a prerequisite, written as "subject ← required subject".
    static QStringList prerequisites(const RuleSheet& sheet, qlonglong program) {
        QStringList rows;
        for (const SheetPrerequisite& link : sheet.prerequisites)
            if (link.program == program)
                rows.append((link.type == QStringLiteral("#") ? QStringLiteral("背景科目 ")
                                                              : QStringLiteral("先修科目 ")) +
                            sheet.subjectLabel(link.sysno) + QStringLiteral(" ← ") +
                            sheet.subjectLabel(link.pre));
        return rows;
    }

    // Labels are sorted before joining, so members listed in a different order give the same text;
    // any member change shows as one Changed record holding both whole lists.
    static QString members(const RuleSheet& sheet, const QList<qlonglong>& sysnos) {
        QStringList labels;
        for (const qlonglong sysno : sysnos)
            labels.append(sheet.subjectLabel(sysno));
        labels.sort();
        return labels.join(QStringLiteral("、"));
    }

    // The program's subject N-choose-M groups, matched by their order.
    void compareChoices(const QString& section, qlonglong older, qlonglong newer) {
        // Groups pair by position within each program's groups, in sheet order. A group inserted
        // at the front shifts all later ones, so each later pair may report changes and the last
        // one reports an addition.
        QList<const SheetSubjectChoice*> a;
        QList<const SheetSubjectChoice*> b;
        for (const SheetSubjectChoice& choice : m_older.subjectChoices)
            if (choice.program == older)
                a.append(&choice);
        for (const SheetSubjectChoice& choice : m_newer.subjectChoices)
            if (choice.program == newer)
                b.append(&choice);
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QString item =
                QStringLiteral("科目N選M 第") + QString::number(i + 1) + QStringLiteral("組");
            // Past the end of the shorter list, the group exists in one year only: Added when the
            // newer list has it, Removed otherwise.
            if (i >= a.size() || i >= b.size()) {
                m_out.append({i < b.size() ? Kind::Added : Kind::Removed, section, item, QString(),
                              QString(), QString()});
                continue;
            }
            compareField(m_out, section, item, QStringLiteral("N"), num(a[i]->n), num(b[i]->n));
            compareField(m_out, section, item, QStringLiteral("M"), num(a[i]->m), num(b[i]->m));
            compareField(m_out, section, item, QStringLiteral("最低學分"), num(a[i]->leastCredit),
                         num(b[i]->leastCredit));
            compareField(m_out, section, item, QStringLiteral("科目"),
                         members(m_older, a[i]->members), members(m_newer, b[i]->members));
        }
    }

    void compareGroups() {
        const QString section = QStringLiteral("課群或學群");
        // Groups pair only by exact name, so a renamed group appears as one removal plus one
        // addition.
        const Pairing<SheetGroup> pairing = pairRows<SheetGroup>(
            m_older.groups, m_newer.groups,
            {[](const SheetGroup& a, const SheetGroup& b) { return a.name == b.name; }});
        for (const auto& [a, b] : pairing.pairs) {
            const QString item = b->name;
            compareField(m_out, section, item, QStringLiteral("英文名稱"), a->engname, b->engname);
            QList<qlonglong> before;
            QList<qlonglong> after;
            // Only the second of each member pair is collected; members reads it as a subject
            // number.
            for (const auto& member : a->members)
                before.append(member.second);
            for (const auto& member : b->members)
                after.append(member.second);
            compareField(m_out, section, item, QStringLiteral("科目"), members(m_older, before),
                         members(m_newer, after));
        }
        for (const SheetGroup* group : pairing.added)
            m_out.append({Kind::Added, section, group->name, QString(), QString(), QString()});
        for (const SheetGroup* group : pairing.removed)
            m_out.append({Kind::Removed, section, group->name, QString(), QString(), QString()});
    }

    // Only for the older sheet, checked by object address, a program paired in comparePrograms
    // takes its newer name. Otherwise the sheet's own name is used, or the id in digits when
    // sheet.program finds nothing.
    QString programName(const RuleSheet& sheet, qlonglong id) const {
        if (&sheet == &m_older && m_programNames.contains(id))
            return m_programNames.value(id);
        const SheetProgram* program = sheet.program(id);
        return program ? program->name : QString::number(id);
    }

    // Names are sorted so member order does not count as a change.
    QString programList(const RuleSheet& sheet, const QList<qlonglong>& ids) const {
        QStringList names;
        for (const qlonglong id : ids)
            names.append(programName(sheet, id));
        names.sort();
        return names.join(QStringLiteral("、"));
    }

    // Program choice groups pair by position across the whole sheet, as subject choices do within
    // a program.
    void compareProgramChoices() {
        const QString section = QStringLiteral("學程N選M");
        const auto& a = m_older.programChoices;
        const auto& b = m_newer.programChoices;
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QString item =
                QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("組");
            if (i >= a.size() || i >= b.size()) {
                m_out.append({i < b.size() ? Kind::Added : Kind::Removed, section, item, QString(),
                              QString(), QString()});
                continue;
            }
            compareField(m_out, section, item, QStringLiteral("N"), num(a[i].n), num(b[i].n));
            compareField(m_out, section, item, QStringLiteral("M"), num(a[i].m), num(b[i].m));
            compareField(m_out, section, item, QStringLiteral("學程"),
                         programList(m_older, a[i].members), programList(m_newer, b[i].members));
        }
    }

    // Applications pair when their labels are equal. Older labels use the newer name of a paired
    // program, so a program rename alone does not break the pairing.
    void compareApplications() {
        const QString section = QStringLiteral("基礎學程適用系所");
        // The class name is used, or the class id when the name is empty.
        const auto label = [this](const RuleSheet& sheet, const SheetApplication& row) -> QString {
            return programName(sheet, row.program) + QStringLiteral(" → ") +
                   (row.className.isEmpty() ? row.classId : row.className);
        };
        const Pairing<SheetApplication> pairing =
            pairRows<SheetApplication>(m_older.applications, m_newer.applications,
                                       {[&](const SheetApplication& a, const SheetApplication& b) {
                                           return label(m_older, a) == label(m_newer, b);
                                       }});
        // Only the credit is compared, because the label already covers program and class.
        for (const auto& [a, b] : pairing.pairs)
            compareField(m_out, section, label(m_newer, *b), QStringLiteral("應修學分"),
                         num(a->credit), num(b->credit));
        for (const SheetApplication* row : pairing.added)
            m_out.append(
                {Kind::Added, section, label(m_newer, *row), QString(), QString(), QString()});
        // Removed rows are labelled from the older sheet.
        for (const SheetApplication* row : pairing.removed)
            m_out.append(
                {Kind::Removed, section, label(m_older, *row), QString(), QString(), QString()});
    }

    const RuleSheet& m_older;
    const RuleSheet& m_newer;
    // A copy, because the constructor adds both sheets' programs to it.
    QHash<qlonglong, qlonglong> m_lineage;
    // Older program → the name of the newer program it continues.
    QHash<qlonglong, QString> m_programNames;
    // Filled by each compare step in the order run calls them.
    QList<YearChange> m_out;
};

} // namespace

// Counts with a linear scan over every change.
int YearComparison::count(YearChange::Kind kind) const {
    return int(std::count_if(changes.cbegin(), changes.cend(),
                             [kind](const YearChange& change) { return change.kind == kind; }));
}

// Always lists Added, Removed and Changed in that order, joined by a full-width space, with zero
// counts included.
QString YearComparison::counts() const {
    QStringList parts;
    for (const Kind kind : {Kind::Added, Kind::Removed, Kind::Changed})
        parts.append(changeKindName(kind) + QLatin1Char(' ') + QString::number(count(kind)));
    return parts.join(QStringLiteral("　"));
}

// Changed breaks out of the switch to the final return, so any value other than Added or Removed
// gives 修改.
QString changeKindName(YearChange::Kind kind) {
    switch (kind) {
    case Kind::Added:
        return QStringLiteral("新增");
    case Kind::Removed:
        return QStringLiteral("刪除");
    case Kind::Changed:
        break;
    }
    return QStringLiteral("修改");
}

// The year labels are taken from each sheet's ruleYear; the Comparer is a temporary used for one
// run.
YearComparison compareSheets(const RuleSheet& older, const RuleSheet& newer,
                             const QHash<qlonglong, qlonglong>& lineage) {
    YearComparison comparison;
    comparison.olderYear = older.ruleYear;
    comparison.newerYear = newer.ruleYear;
    comparison.changes = Comparer(older, newer, lineage).run();
    return comparison;
}

} // namespace kegui
