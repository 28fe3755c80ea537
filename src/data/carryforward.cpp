/*
 * Plans and runs the copy of one unit's course rules from a source year into a target unit.
 * Planner reads the source rows and matches programs, subject groups, subjects and classes against
 * what the target already holds. It counts each kind as made, kept or left, records conflicts, and
 * composes one T-SQL batch. planCarryForward only reads; carryForward sends the finished batch.
 * The batch draws fresh keys into variables and derives final keys from the target year. It then
 * inserts table by table, and a guard after each insert rolls everything back unless that insert
 * made exactly the expected number of rows.
 */
#include "carryforward.h"

#include "dm.h"
#include "session.h"
#include "textutil.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace kegui {
namespace {

QString lit(const QString& text) {
    // Wraps the escaped text in single quotes to make an SQL string literal.
    return QLatin1Char('\'') + quote_sql_text(text) + QLatin1Char('\'');
}

QString num(qlonglong value) {
    return QString::number(value);
}

// The rows of one read, by column name.
class Rows {
public:
    Rows(TDM& dm, const QString& sql) {
        // Each Rows runs its SQL through the shared q_tmp query and keeps the result in m_rows.
        dm.runQuery(dm.q_tmp, sql);
        m_rows = dm.q_tmp.result();
    }
    int size() const { return int(m_rows.rows.size()); }
    QString text(int row, const char* column) const {
        const QVariant value = at(row, column);
        // A NULL column reads as a null QString.
        return value.isNull() ? QString() : value.toString();
    }
    // A NULL or non-numeric value reads as 0 through toLongLong, and readLinks treats program 0 as
    // a row without a program.
    qlonglong key(int row, const char* column) const { return at(row, column).toLongLong(); }

private:
    QVariant at(int row, const char* column) const {
        // Columns are found by name, so each name must match the alias in the SQL, for example n
        // in count(*) as n.
        return m_rows.rows[row].value(m_rows.columnIndex(QString::fromLatin1(column)));
    }
    ResultSet m_rows;
};

QString unitWhere(const CarryUnit& unit, const QString& alias = QString()) {
    // Example: the unit {"113", "D1", "C1"} with alias "m." gives m.rule_year='113' and
    // m.dep_id='D1' and m.depyr_code='C1'.
    return QStringLiteral("%1rule_year=%2 and %1dep_id=%3 and %1depyr_code=%4")
        .arg(alias, lit(unit.year), lit(unit.depId), lit(unit.depyrCode));
}

QString collegeWhere(const CarryUnit& unit) {
    // The same unit, matched on the college tables, which carry it as college_id and
    // college_depyr_code.
    return QStringLiteral("rule_year=%1 and college_id=%2 and college_depyr_code=%3")
        .arg(lit(unit.year), lit(unit.depId), lit(unit.depyrCode));
}

QString keyList(const QList<qlonglong>& keys) {
    // Joins the keys with commas for an in (...) clause; an empty list gives an empty string.
    // Batch::insert drops zero-row statements, so such text never reaches the batch.
    QStringList texts;
    for (const qlonglong key : keys)
        texts << num(key);
    return texts.join(QLatin1Char(','));
}

QString textList(const QStringList& texts) {
    QStringList quoted;
    for (const QString& text : texts)
        quoted << lit(text);
    return quoted.join(QLatin1Char(','));
}

// A course code that names a subject offered before (a code with "@" is
// provisional).
bool realCode(const QString& code) {
    // Blank codes also fail this test, so those subjects are matched by name and credit instead.
    return !trim_spaces(code).isEmpty() && !code.contains(QLatin1Char('@'));
}

// Maps old keys to what the copied rows carry instead: a variable holding a
// key drawn in the batch, or the key of a row the target already holds.
class KeyMap {
public:
    void add(qlonglong from, const QString& to) {
        // The first add of a key records its place in m_order; a later add replaces the target but
        // keeps that place.
        if (!m_to.contains(from))
            m_order.append(from);
        m_to.insert(from, to);
    }
    bool contains(qlonglong from) const { return m_to.contains(from); }
    QString value(qlonglong from) const { return m_to.value(from); }
    // A simple CASE over `column` for the keys `of`.
    QString caseOf(const QString& column, const QList<qlonglong>& of) const {
        QString text = QStringLiteral("case ") + column;
        // Example: keys 5 and 9 mapped to @prg1 and 1200 give "case program_id when 5 then @prg1
        // when 9 then 1200 end".
        for (const qlonglong key : of)
            text += QStringLiteral(" when %1 then %2").arg(num(key), m_to.value(key));
        return text + QStringLiteral(" end");
    }

private:
    QHash<qlonglong, QString> m_to;
    QList<qlonglong> m_order;
};

// The batch: every key drawn straight into a variable of its own, a check
// that each came, the key formula applied to all of them at once, then one
// insert ... select per table, each followed by a guard that rolls everything
// back unless it made exactly the rows counted.
class Batch {
public:
    QString draw(int family, int table, const QString& prefix) {
        // The variable is named from the prefix plus a counter kept per prefix, so the first two
        // "prg" draws give @prg1 and @prg2. Family and table go into the exec unchanged.
        const QString var = QStringLiteral("@%1%2").arg(prefix).arg(++m_drawn[prefix]);
        m_variables << var;
        m_draws += QStringLiteral("exec ACADEMIC..pGetUniqueKey %1,%2, 1, %3 output ")
                       .arg(family)
                       .arg(table)
                       .arg(var);
        return var;
    }
    void insert(const QString& statement, int rows) {
        // A zero-row insert adds nothing at all: neither the statement nor its guard.
        if (rows == 0)
            return;
        m_body += statement + QStringLiteral(" IF (@@ERROR<>0) OR (@@ROWCOUNT<>%1) BEGIN ROLLBACK "
                                             "TRANSACTION RETURN END ")
                                  .arg(rows);
    }
    bool isEmpty() const { return m_body.isEmpty(); }
    QString text(const QString& year) const {
        // Declares @s1 and every drawn variable, sets @s1 to the target year, then runs all the
        // draws before any insert.
        QString text = QStringLiteral("BEGIN TRANSACTION declare @s1 int");
        for (const QString& var : m_variables)
            text += QStringLiteral(" ,%1 int").arg(var);
        text += QStringLiteral(" select @s1=%1 ").arg(lit(year)) + m_draws;
        if (!m_variables.isEmpty()) {
            QStringList missing;
            QStringList keys;
            for (const QString& var : m_variables) {
                missing << QStringLiteral("(%1 IS NULL)").arg(var);
                // Each final key is the year times 10000000 plus the drawn key. For year 113 and a
                // drawn 42, that gives 1130000042.
                keys << QStringLiteral("%1=@s1*10000000+%1").arg(var);
            }
            text += QStringLiteral("IF (@@ERROR<>0) OR %1 BEGIN ROLLBACK TRANSACTION RETURN END "
                                   "select %2 ")
                        .arg(missing.join(QStringLiteral(" OR ")), keys.join(QLatin1Char(',')));
        }
        // Only this closing select returns a row, and every rollback path returns before it, so
        // carryForward reads an empty result as failure.
        return text + m_body + QStringLiteral("COMMIT TRANSACTION select 1 as done");
    }

private:
    QHash<QString, int> m_drawn;
    QStringList m_variables;
    QString m_draws;
    QString m_body;
};

// A source-year subject as read for matching. Its credit is normalised, so "3.0" and "3" compare
// equal.
struct SourceSubject {
    QString depId;
    QString depyrCode;
    QString code;
    QString name;
    QString credit;
};

// A row of a table without a key of its own, copied when everything it
// points to has a counterpart.
struct LinkRow {
    // The source row's key, used in "where ident in (...)" to pick the rows to copy; 0 for rows
    // read without one.
    qlonglong ident = 0;
    qlonglong program = 0;
    // The subject sysnos the row refers to. A prerequisite holds its subject at position 0 and the
    // prerequisite at position 1, and subjectsOf reads them by position.
    QList<qlonglong> subjects;
    qlonglong other = 0; // the group or the N-choose-M group
    QString classCode;   // applications and their rows
};

LinkRow linkRow(qlonglong ident, qlonglong program, QList<qlonglong> subjects, qlonglong other = 0,
                const QString& classCode = QString()) {
    return {ident, program, std::move(subjects), other, classCode};
}

// Builds one CarryForwardPlan by reading the source and target units through dm. college adds the
// college-only tables: applications, their rows and required-subject designations.
class Planner {
public:
    Planner(TDM& dm, const CarryUnit& source, const CarryUnit& target, bool college)
        : dm(dm)
        , college(college) {
        plan.source = source;
        plan.target = target;
    }

    CarryForwardPlan run() {
        // Each step fills members that later steps read. Subjects are resolved from the rows read
        // before them, and compose needs every map, so this order must hold.
        readPrograms();
        readRows();
        resolveClasses();
        resolveSubjects();
        compose();
        return plan;
    }

private:
    CarryCount& count(CarryKind kind) { return plan.counts[size_t(kind)]; }
    void conflict(CarryKind kind, const QString& row, const QString& outcome,
                  const QString& reason) {
        plan.conflicts.append({kind, row, outcome, reason});
    }
    const CarryUnit& src() const { return plan.source; }
    const CarryUnit& dst() const { return plan.target; }
    QString ownPrograms() const {
        // Limits rows to programs the source unit defines itself.
        return QStringLiteral("program_id in (select program_id from "
                              "tavo_dbase..rule_program_basic where %1)")
            .arg(unitWhere(src()));
    }
    QString targetValues() const {
        // The target year goes in unquoted, as a number, while the codes are quoted. This fills
        // the rule_year, dep_id, depyr_code triple of most inserts.
        return QStringLiteral("%1,%2,%3").arg(dst().year, lit(dst().depId), lit(dst().depyrCode));
    }

    void readPrograms() {
        const Rows basic(dm, QStringLiteral("select count(*) as n from "
                                            "tavo_dbase..rule_basic_definition where %1")
                                 .arg(unitWhere(src())));
        const Rows held(dm, QStringLiteral("select count(*) as n from "
                                           "tavo_dbase..rule_basic_definition where %1")
                                .arg(unitWhere(dst())));
        count(CarryKind::Basic).source = int(basic.key(0, "n"));
        // The basic definition is copied only when the source has one and the target has none. A
        // target that already holds one keeps it, and this is reported as a conflict.
        copyBasic = count(CarryKind::Basic).source > 0 && held.key(0, "n") == 0;
        if (count(CarryKind::Basic).source > 0 && !copyBasic) {
            count(CarryKind::Basic).kept = 1;
            conflict(CarryKind::Basic, dst().depyrCode, QStringLiteral("保留"),
                     QStringLiteral("規劃學年已有課規基本資料"));
        } else if (copyBasic) {
            count(CarryKind::Basic).made = 1;
        }

        const Rows programs(dm, QStringLiteral("select program_id, program_name from "
                                               "tavo_dbase..rule_program_basic where %1 "
                                               "order by program_seq, program_id")
                                    .arg(unitWhere(src())));
        const Rows continued(dm, QStringLiteral("select program_id, program_dna from "
                                                "tavo_dbase..rule_program_basic where %1")
                                     .arg(unitWhere(dst())));
        // Target programs store in program_dna the source program they continue (the program
        // insert writes it). A later run therefore maps such a source program to the held program
        // instead of copying it again.
        QHash<qlonglong, qlonglong> heldFor;
        for (int i = 0; i < continued.size(); ++i)
            heldFor.insert(continued.key(i, "program_dna"), continued.key(i, "program_id"));
        for (int i = 0; i < programs.size(); ++i) {
            const qlonglong id = programs.key(i, "program_id");
            ++count(CarryKind::Program).source;
            // A kept program is mapped to the held target id, so rows that still get copied can
            // point to it.
            if (heldFor.contains(id)) {
                ++count(CarryKind::Program).kept;
                programMap.add(id, num(heldFor.value(id)));
                conflict(CarryKind::Program,
                         num(id) + QLatin1Char(':') + programs.text(i, "program_name"),
                         QStringLiteral("保留"),
                         QStringLiteral("規劃學年已有延續此學程的學程 %1").arg(heldFor.value(id)));
            } else {
                ++count(CarryKind::Program).made;
                newPrograms.append(id);
            }
        }
    }

    bool programCopied(qlonglong program) const { return newPrograms.contains(program); }

    // Reads one kind of row; rows of programs the target keeps stay there.
    QList<LinkRow> readLinks(CarryKind kind, const QString& sql,
                             const std::function<LinkRow(const Rows&, int)>& rowAt) {
        const Rows rows(dm, sql);
        QList<LinkRow> links;
        for (int i = 0; i < rows.size(); ++i) {
            const LinkRow row = rowAt(rows, i);
            ++count(kind).source;
            // Example: for a relation row of program 7, if 7 is neither new nor mapped, the
            // program belongs to another unit and the row is left. If 7 is mapped to a kept target
            // program, the row is counted kept, because that program already has its rows.
            // ProgramChoiceMember rows are the exception: they are still copied, since their
            // master choice is new. Rows of new programs, or of program 0, go on to the checks in
            // kept().
            if (row.program && !programCopied(row.program) && !programMap.contains(row.program))
                ++count(kind).left; // a member program of another unit
            else if (row.program && !programCopied(row.program) &&
                     kind != CarryKind::ProgramChoiceMember)
                ++count(kind).kept;
            else
                links.append(row);
        }
        return links;
    }

    void readRows() {
        relations = readLinks(CarryKind::ProgramRow,
                              QStringLiteral("select ident, program_id, subject_sysno from "
                                             "tavo_dbase..rule_program_relation where %1 and %2 "
                                             "order by program_id, subject_seq")
                                  .arg(unitWhere(src()), ownPrograms()),
                              [](const Rows& r, int i) {
                                  return linkRow(r.key(i, "ident"), r.key(i, "program_id"),
                                                 {r.key(i, "subject_sysno")});
                              });
        prerequisites = readLinks(
            CarryKind::Prerequisite,
            QStringLiteral("select ident, program_id, subject_sysno, pre_subject_sysno from "
                           "tavo_dbase..rule_subject_previous where %1 and %2")
                .arg(unitWhere(src()), ownPrograms()),
            [](const Rows& r, int i) {
                return linkRow(r.key(i, "ident"), r.key(i, "program_id"),
                               {r.key(i, "subject_sysno"), r.key(i, "pre_subject_sysno")});
            });
        choices =
            readLinks(CarryKind::SubjectChoice,
                      QStringLiteral("select subject_selmas_id, program_id from "
                                     "tavo_dbase..rule_subject_selmas where %1 and %2")
                          .arg(unitWhere(src()), ownPrograms()),
                      [](const Rows& r, int i) {
                          return linkRow(r.key(i, "subject_selmas_id"), r.key(i, "program_id"), {});
                      });
        // Subject choice members have no program of their own, so the program is taken from the
        // joined master.
        choiceMembers = readLinks(
            CarryKind::SubjectChoiceMember,
            QStringLiteral("select d.subject_selmas_id, d.subject_sysno, m.program_id from "
                           "tavo_dbase..rule_subject_seldet d join "
                           "tavo_dbase..rule_subject_selmas m on "
                           "d.subject_selmas_id=m.subject_selmas_id where %1 and m.%2")
                .arg(unitWhere(src(), QStringLiteral("m.")), ownPrograms()),
            [](const Rows& r, int i) {
                // Members have no ident. other holds the master choice id, which kept() requires
                // to be in choiceMap.
                return linkRow(0, r.key(i, "program_id"), {r.key(i, "subject_sysno")},
                               r.key(i, "subject_selmas_id"));
            });
        memberships = readLinks(
            CarryKind::GroupMember,
            QStringLiteral("select ident, program_id, subject_sysno, subject_group_id from "
                           "tavo_dbase..rule_program_subject_group where %1 and %2")
                .arg(unitWhere(src()), ownPrograms()),
            [](const Rows& r, int i) {
                return linkRow(r.key(i, "ident"), r.key(i, "program_id"),
                               {r.key(i, "subject_sysno")}, r.key(i, "subject_group_id"));
            });
        // Groups and program choices are read for every unit; the rest is for college units only.
        readGroups();
        readProgramChoice();
        if (!college)
            return;
        applications = readLinks(CarryKind::Application,
                                 QStringLiteral("select ident, program_id, depyr_code from "
                                                "tavo_dbase..rule_college_use where %1 and %2")
                                     .arg(collegeWhere(src()), ownPrograms()),
                                 [](const Rows& r, int i) {
                                     // classCode is the class that applies the program, and it
                                     // must have a target-year counterpart for the row to be
                                     // copied.
                                     return linkRow(r.key(i, "ident"), r.key(i, "program_id"), {},
                                                    0, r.text(i, "depyr_code"));
                                 });
        // Program rows filed under each applying class's own unit are found by joining on class_id
        // and depyr_code. distinct keeps a row once even when several college_use rows lead to it.
        applicationRows = readLinks(
            CarryKind::ApplicationRow,
            QStringLiteral("select distinct r.ident, r.depyr_code, r.program_id, "
                           "r.subject_sysno from tavo_dbase..rule_program_relation r join "
                           "tavo_dbase..rule_college_use u on u.rule_year=r.rule_year and "
                           "u.class_id=r.dep_id and u.depyr_code=r.depyr_code and "
                           "u.program_id=r.program_id where u.%1 and u.%2")
                .arg(collegeWhere(src()), ownPrograms()),
            [](const Rows& r, int i) {
                return linkRow(r.key(i, "ident"), r.key(i, "program_id"),
                               {r.key(i, "subject_sysno")}, 0, r.text(i, "depyr_code"));
            });
        designations = readLinks(
            CarryKind::RequiredSubject,
            QStringLiteral("select ident, program_id, subject_sysno, use_depyr_code from "
                           "tavo_dbase..rule_program_subject_use where %1 and %2")
                .arg(collegeWhere(src()), ownPrograms()),
            [](const Rows& r, int i) {
                return linkRow(r.key(i, "ident"), r.key(i, "program_id"),
                               {r.key(i, "subject_sysno")}, 0, r.text(i, "use_depyr_code"));
            });
    }

    void readGroups() {
        const Rows groups(dm, QStringLiteral("select subject_group_id, subject_group_name from "
                                             "tavo_dbase..rule_subject_group where %1 "
                                             "order by group_seq, subject_group_id")
                                  .arg(unitWhere(src())));
        const Rows held(dm, QStringLiteral("select subject_group_id, subject_group_name from "
                                           "tavo_dbase..rule_subject_group where %1")
                                .arg(unitWhere(dst())));
        // Groups match by trimmed name. If the target has two groups with one name, the last one
        // read wins.
        QHash<QString, qlonglong> heldByName;
        for (int i = 0; i < held.size(); ++i)
            heldByName.insert(trim_spaces(held.text(i, "subject_group_name")),
                              held.key(i, "subject_group_id"));
        for (int i = 0; i < groups.size(); ++i) {
            const qlonglong id = groups.key(i, "subject_group_id");
            const QString name = trim_spaces(groups.text(i, "subject_group_name"));
            ++count(CarryKind::SubjectGroup).source;
            // A source group whose name the target already has is merged into that group and
            // reported; the others are new.
            if (heldByName.contains(name)) {
                ++count(CarryKind::SubjectGroup).kept;
                groupMap.add(id, num(heldByName.value(name)));
                conflict(
                    CarryKind::SubjectGroup, num(id) + QLatin1Char(':') + name,
                    QStringLiteral("加入"),
                    QStringLiteral("規劃學年已有同名的課群/學群 %1").arg(heldByName.value(name)));
            } else {
                ++count(CarryKind::SubjectGroup).made;
                newGroups.append(id);
            }
        }
    }

    void readProgramChoice() {
        const Rows choice(dm, QStringLiteral("select program_selmas_id from "
                                             "tavo_dbase..rule_program_selmas where %1")
                                  .arg(unitWhere(src())));
        const Rows held(dm, QStringLiteral("select count(*) as n from "
                                           "tavo_dbase..rule_program_selmas where %1")
                                .arg(unitWhere(dst())));
        // All-or-nothing: when the target holds any program N-choose-M master, none of the
        // source's masters are copied.
        for (int i = 0; i < choice.size(); ++i)
            programChoices.append(choice.key(i, "program_selmas_id"));
        count(CarryKind::ProgramChoice).source = int(programChoices.size());
        if (programChoices.isEmpty())
            return;
        const QString members =
            QStringLiteral("select program_selmas_id, program_id from "
                           "tavo_dbase..rule_program_seldet where rule_year=%1 and "
                           "program_selmas_id in (%2)")
                .arg(lit(src().year), keyList(programChoices));
        if (held.key(0, "n") > 0) {
            count(CarryKind::ProgramChoice).kept = int(programChoices.size());
            // The member query runs here only to count the members, which are reported as kept.
            count(CarryKind::ProgramChoiceMember).kept = Rows(dm, members).size();
            count(CarryKind::ProgramChoiceMember).source =
                count(CarryKind::ProgramChoiceMember).kept;
            // With the list cleared, compose draws no keys for these masters and inserts nothing
            // for them.
            programChoices.clear();
            conflict(CarryKind::ProgramChoice, dst().depyrCode, QStringLiteral("保留"),
                     QStringLiteral("規劃學年已有學程N選M"));
            return;
        }
        count(CarryKind::ProgramChoice).made = int(programChoices.size());
        programChoiceMembers =
            readLinks(CarryKind::ProgramChoiceMember, members, [](const Rows& r, int i) {
                return linkRow(0, r.key(i, "program_id"), {}, r.key(i, "program_selmas_id"));
            });
    }

    // The departments' classes of the applications in the target year.
    void resolveClasses() {
        QStringList codes;
        // The lists are empty unless college is set, and counterparts then returns without a
        // query.
        for (const QList<LinkRow>* rows : {&applications, &applicationRows, &designations})
            for (const LinkRow& row : *rows)
                if (!codes.contains(row.classCode))
                    codes.append(row.classCode);
        classes = counterparts(codes);
        // Rows whose class has no counterpart are later left by kept(). The conflict is filed
        // under Application even when it comes from the other two lists.
        for (const QString& code : std::as_const(codes))
            if (!classes.contains(code))
                conflict(CarryKind::Application, code, QStringLiteral("略過"),
                         QStringLiteral("規劃學年沒有對應的系所班別"));
    }

    // Target-year codes (and unit codes) of the given codes of the source year.
    QHash<QString, CarryUnit> counterparts(const QStringList& codes) {
        QHash<QString, CarryUnit> found;
        // An empty list returns before querying, which keeps "in ()" out of the SQL.
        if (codes.isEmpty())
            return found;
        const Rows rows(dm, QStringLiteral("select t.depyr_codea, b.DEPYR_CODE as depyr_code, "
                                           "b.DEP_CODE as dep_code from "
                                           "academic..tbZT_depyr_year_trace t join "
                                           "academic..tbZT_DEPYEAR b on "
                                           "b.DEPYR_CODE=t.depyr_codeb where t.yeara=%1 and "
                                           "b.YEAR=%2 and t.depyr_codea in (%3) "
                                           "order by b.DEPYR_CODE")
                                .arg(lit(src().year), lit(dst().year), textList(codes)));
        for (int i = 0; i < rows.size(); ++i) {
            const QString from = rows.text(i, "depyr_codea");
            // Rows come sorted by target DEPYR_CODE, so a code that traces to several target units
            // takes the first of them. A code with no trace is missing from the result.
            if (!found.contains(from))
                found.insert(from,
                             {dst().year, rows.text(i, "dep_code"), rows.text(i, "depyr_code")});
        }
        return found;
    }

    QList<LinkRow*> allLinks() {
        QList<LinkRow*> all;
        // choices, applications and programChoiceMembers carry no subjects, so they are left out.
        for (QList<LinkRow>* rows : {&relations, &prerequisites, &choiceMembers, &memberships,
                                     &applicationRows, &designations})
            for (LinkRow& row : *rows)
                all.append(&row);
        return all;
    }

    void resolveSubjects() {
        QList<qlonglong> wanted;
        for (const LinkRow* row : allLinks())
            for (const qlonglong sysno : row->subjects)
                if (!wanted.contains(sysno))
                    wanted.append(sysno);
        if (wanted.isEmpty())
            return;
        const Rows rows(dm, QStringLiteral("select subject_sysno, dep_id, depyr_code, "
                                           "subject_id, subject_name, subject_credit from "
                                           "tavo_dbase..rule_subject where rule_year=%1 and "
                                           "subject_sysno in (%2)")
                                .arg(lit(src().year), keyList(wanted)));
        QHash<qlonglong, SourceSubject> subjects;
        QStringList owners;
        for (int i = 0; i < rows.size(); ++i) {
            const SourceSubject subject{rows.text(i, "dep_id"), rows.text(i, "depyr_code"),
                                        rows.text(i, "subject_id"),
                                        trim_spaces(rows.text(i, "subject_name")),
                                        QString::number(rows.text(i, "subject_credit").toDouble())};
            subjects.insert(rows.key(i, "subject_sysno"), subject);
            if (!owners.contains(subject.depyrCode))
                owners.append(subject.depyrCode);
        }
        QHash<QString, CarryUnit> ownerIn = counterparts(owners);
        // The source unit always maps to the target itself, whatever the year trace says.
        ownerIn.insert(src().depyrCode, dst());
        const HeldSubjects held = readHeld(ownerIn);

        for (const qlonglong sysno : std::as_const(wanted)) {
            // A sysno absent from the source year gives an empty subject. Its owner then looks up
            // as empty, so the subject is left.
            const SourceSubject subject = subjects.value(sysno);
            const bool own = subjects.contains(sysno) && subject.depyrCode == src().depyrCode &&
                             subject.depId == src().depId;
            const QString owner = ownerIn.value(subject.depyrCode).depyrCode;
            const QString label =
                num(sysno) + QLatin1Char(':') + subject.name +
                (realCode(subject.code) ? QStringLiteral("[%1]").arg(trim_spaces(subject.code))
                                        : QString());
            const bool byCode = realCode(subject.code);
            // Example: the owner "C1" and the code " MA101 " give the key "C1\nMA101". Without a
            // real code, the key is the owner, then the name, then the credit, each on its own
            // line.
            const QString match = owner + QLatin1Char('\n') +
                                  (byCode ? trim_spaces(subject.code)
                                          : subject.name + QLatin1Char('\n') + subject.credit);
            // A match in the target wins over copying, even for the unit's own subjects.
            if (subjects.contains(sysno) && !owner.isEmpty() &&
                (byCode ? held.byCode : held.byName).contains(match)) {
                const qlonglong to = (byCode ? held.byCode : held.byName).value(match);
                subjectMap.add(sysno, num(to));
                ++count(CarryKind::Subject).kept;
                conflict(CarryKind::Subject, label, QStringLiteral("加入"),
                         (byCode ? QStringLiteral("規劃學年已有相同科目代碼的科目 %1")
                                 : QStringLiteral("規劃學年已有相同名稱及學分的科目 %1"))
                             .arg(to));
            } else if (own) {
                newSubjects.append(sysno);
                ++count(CarryKind::Subject).made;
            } else {
                ++count(CarryKind::Subject).left;
                conflict(CarryKind::Subject, label, QStringLiteral("略過"),
                         QStringLiteral("規劃學年找不到對應的科目，引用它的資料不複製"));
            }
            ++count(CarryKind::Subject).source;
        }
    }

    struct HeldSubjects {
        QHash<QString, qlonglong> byCode;
        QHash<QString, qlonglong> byName;
    };

    HeldSubjects readHeld(const QHash<QString, CarryUnit>& ownerIn) {
        // ownerIn always holds the source unit's entry, so the in list is never empty.
        HeldSubjects held;
        QStringList codes;
        for (const CarryUnit& unit : ownerIn)
            codes.append(unit.depyrCode);
        const Rows rows(dm, QStringLiteral("select subject_sysno, depyr_code, subject_id, "
                                           "subject_name, subject_credit from "
                                           "tavo_dbase..rule_subject where rule_year=%1 and "
                                           "depyr_code in (%2) order by subject_sysno")
                                .arg(lit(dst().year), textList(codes)));
        for (int i = 0; i < rows.size(); ++i) {
            const QString unit = rows.text(i, "depyr_code");
            const qlonglong sysno = rows.key(i, "subject_sysno");
            const QString code = rows.text(i, "subject_id");
            // Only subjects with a real code go into byCode, but every subject goes into byName.
            // Rows come by sysno and insert overwrites, so among duplicates the highest sysno
            // wins.
            if (realCode(code))
                held.byCode.insert(unit + QLatin1Char('\n') + trim_spaces(code), sysno);
            held.byName.insert(unit + QLatin1Char('\n') +
                                   trim_spaces(rows.text(i, "subject_name")) + QLatin1Char('\n') +
                                   QString::number(rows.text(i, "subject_credit").toDouble()),
                               sysno);
        }
        return held;
    }

    // Keeps the rows whose subjects, groups and classes all have counterparts.
    QList<LinkRow> kept(CarryKind kind, const QList<LinkRow>& rows,
                        const KeyMap* others = nullptr) {
        QList<LinkRow> copied;
        for (const LinkRow& row : rows) {
            // A row is whole when its class (if any) has a counterpart, each of its subjects is
            // mapped or new, and, when others is given, its other id is in that map.
            bool whole = !row.classCode.isEmpty() ? classes.contains(row.classCode) : true;
            for (const qlonglong sysno : row.subjects)
                whole = whole && (subjectMap.contains(sysno) || newSubjects.contains(sysno));
            if (others)
                whole = whole && others->contains(row.other);
            if (whole)
                copied.append(row);
            else
                ++count(kind).left;
        }
        // made is replaced by the rows kept; the rest are added to left.
        count(kind).made = int(copied.size());
        return copied;
    }

    QList<qlonglong> idents(const QList<LinkRow>& rows) const {
        QList<qlonglong> list;
        for (const LinkRow& row : rows)
            list.append(row.ident);
        return list;
    }

    QList<qlonglong> subjectsOf(const QList<LinkRow>& rows, int at) const {
        QList<qlonglong> list;
        for (const LinkRow& row : rows)
            if (!list.contains(row.subjects.value(at)))
                list.append(row.subjects.value(at));
        return list;
    }

    QList<qlonglong> programsOf(const QList<LinkRow>& rows) const {
        QList<qlonglong> list;
        for (const LinkRow& row : rows)
            if (!list.contains(row.program))
                list.append(row.program);
        return list;
    }

    QString classCase(const QString& column, const QList<LinkRow>& rows, bool unitCode) const {
        // Example: rows of class "A1" traced to {dep "D9", code "A9"} give "case depyr_code when
        // 'A1' then 'D9' end" with unitCode set, and 'A9' without it.
        QString text = QStringLiteral("case ") + column;
        QStringList seen;
        for (const LinkRow& row : rows) {
            if (seen.contains(row.classCode))
                continue;
            seen.append(row.classCode);
            const CarryUnit to = classes.value(row.classCode);
            text += QStringLiteral(" when %1 then %2")
                        .arg(lit(row.classCode), lit(unitCode ? to.depId : to.depyrCode));
        }
        return text + QStringLiteral(" end");
    }

    void compose() {
        Batch batch;
        // Keys are drawn for every new program, subject, group, subject choice and program choice.
        // After this, every new id maps to a batch variable.
        for (const qlonglong id : std::as_const(newPrograms))
            programMap.add(id, batch.draw(710, 4, QStringLiteral("prg")));
        for (const qlonglong sysno : std::as_const(newSubjects))
            subjectMap.add(sysno, batch.draw(700, 0, QStringLiteral("sub")));
        for (const qlonglong id : std::as_const(newGroups))
            groupMap.add(id, batch.draw(710, 9, QStringLiteral("grp")));
        for (const LinkRow& choice : std::as_const(choices))
            choiceMap.add(choice.ident, batch.draw(710, 7, QStringLiteral("sel")));
        // Subject choices are counted made in full, since they depend on no subject counterpart.
        count(CarryKind::SubjectChoice).made = int(choices.size());
        for (const qlonglong id : std::as_const(programChoices))
            programChoiceMap.add(id, batch.draw(710, 6, QStringLiteral("psel")));

        // Both create_date and update_date take the server time at which the batch runs.
        const QString stamps = QStringLiteral("getdate(),getdate()");
        if (copyBasic)
            batch.insert(
                QStringLiteral("insert into tavo_dbase..rule_basic_definition (rule_year, dep_id, "
                               "depyr_code, bs_general_credit, graduate_credit, bs_must_credit, "
                               "gc_must_credit, gc_sport_credit, ep_must_credit, ep_sele_credit, "
                               "rule_memo, rule_engmemo, create_date, update_date) select %1, "
                               "bs_general_credit, graduate_credit, bs_must_credit, "
                               "gc_must_credit, gc_sport_credit, ep_must_credit, ep_sele_credit, "
                               "rule_memo, rule_engmemo, %2 from "
                               "tavo_dbase..rule_basic_definition where %3")
                    .arg(targetValues(), stamps, unitWhere(src())),
                1);
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_program_basic (program_id, rule_year, "
                           "dep_id, depyr_code, program_type_id, program_must_sele, "
                           "program_credit, program_name, program_engname, program_memo, "
                           "program_engmemo, program_note, unit_level, program_dep_id, "
                           "program_seq, create_date, update_date, program_dna) select %1, %2, "
                           "program_type_id, program_must_sele, program_credit, program_name, "
                           "program_engname, program_memo, program_engmemo, program_note, "
                           "unit_level, program_dep_id, program_seq, %3, program_id from "
                           "tavo_dbase..rule_program_basic where rule_year=%4 and "
                           "program_id in (%5)")
                .arg(programMap.caseOf(QStringLiteral("program_id"), newPrograms), targetValues(),
                     stamps, lit(src().year), keyList(newPrograms)),
            int(newPrograms.size()));
        batch.insert(QStringLiteral(
                         "insert into tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, "
                         "depyr_code, subject_id, subject_name, subject_engname, "
                         "subject_credit, subject_eptype, create_date, update_date) select %1, "
                         "%2, subject_id, subject_name, subject_engname, subject_credit, "
                         "subject_eptype, %3 from tavo_dbase..rule_subject where rule_year=%4 "
                         "and subject_sysno in (%5)")
                         .arg(subjectMap.caseOf(QStringLiteral("subject_sysno"), newSubjects),
                              targetValues(), stamps, lit(src().year), keyList(newSubjects)),
                     int(newSubjects.size()));
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_subject_group (subject_group_id, "
                           "rule_year, dep_id, depyr_code, subject_group_name, "
                           "subject_group_ename, group_seq, create_date, update_date) select "
                           "%1, %2, subject_group_name, subject_group_ename, group_seq, %3 from "
                           "tavo_dbase..rule_subject_group where rule_year=%4 and "
                           "subject_group_id in (%5)")
                .arg(groupMap.caseOf(QStringLiteral("subject_group_id"), newGroups), targetValues(),
                     stamps, lit(src().year), keyList(newGroups)),
            int(newGroups.size()));
        const QList<qlonglong> choiceIds = idents(choices);
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_subject_selmas (subject_selmas_id, "
                           "rule_year, dep_id, depyr_code, program_id, subject_n, subject_m, "
                           "least_credit, seq, create_date, update_date) select %1, %2, %3, "
                           "subject_n, subject_m, least_credit, seq, %4 from "
                           "tavo_dbase..rule_subject_selmas where rule_year=%5 and "
                           "subject_selmas_id in (%6)")
                .arg(choiceMap.caseOf(QStringLiteral("subject_selmas_id"), choiceIds),
                     targetValues(),
                     programMap.caseOf(QStringLiteral("program_id"), programsOf(choices)), stamps,
                     lit(src().year), keyList(choiceIds)),
            int(choiceIds.size()));
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_program_selmas (program_selmas_id, "
                           "rule_year, dep_id, depyr_code, program_n, program_m, create_date, "
                           "update_date) select %1, %2, program_n, program_m, %3 from "
                           "tavo_dbase..rule_program_selmas where rule_year=%4 and "
                           "program_selmas_id in (%5)")
                .arg(programChoiceMap.caseOf(QStringLiteral("program_selmas_id"), programChoices),
                     targetValues(), stamps, lit(src().year), keyList(programChoices)),
            int(programChoices.size()));

        // composeRows must come after the draws, because kept() consults choiceMap and groupMap,
        // which are filled above.
        composeRows(batch, stamps);
        // With nothing to insert, plan.batch stays empty and carryForward returns true without
        // running anything.
        if (!batch.isEmpty())
            plan.batch = batch.text(dst().year);
    }

    void composeRows(Batch& batch, const QString& stamps) {
        // Program rows keep their level, semester and order, with the program and subject swapped
        // for their target ids.
        const QList<LinkRow> rel = kept(CarryKind::ProgramRow, relations);
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                           "depyr_code, program_id, subject_sysno, subject_level, subject_seme, "
                           "subject_must_sele, subject_note, subject_seq, subject_agree_count, "
                           "updater, create_date, update_date) select %1, %2, %3, "
                           "subject_level, subject_seme, subject_must_sele, subject_note, "
                           "subject_seq, subject_agree_count, updater, %4 from "
                           "tavo_dbase..rule_program_relation where ident in (%5)")
                .arg(targetValues(),
                     programMap.caseOf(QStringLiteral("program_id"), programsOf(rel)),
                     subjectMap.caseOf(QStringLiteral("subject_sysno"), subjectsOf(rel, 0)), stamps,
                     keyList(idents(rel))),
            int(rel.size()));

        const QList<LinkRow> pre = kept(CarryKind::Prerequisite, prerequisites);
        // The subject and its prerequisite are mapped by separate CASEs over positions 0 and 1.
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_subject_previous (rule_year, dep_id, "
                           "depyr_code, program_id, subject_sysno, pre_type, pre_subject_sysno, "
                           "create_date, update_date) select %1, %2, %3, pre_type, %4, %5 from "
                           "tavo_dbase..rule_subject_previous where ident in (%6)")
                .arg(targetValues(),
                     programMap.caseOf(QStringLiteral("program_id"), programsOf(pre)),
                     subjectMap.caseOf(QStringLiteral("subject_sysno"), subjectsOf(pre, 0)),
                     subjectMap.caseOf(QStringLiteral("pre_subject_sysno"), subjectsOf(pre, 1)),
                     stamps, keyList(idents(pre))),
            int(pre.size()));

        const QList<LinkRow> members =
            kept(CarryKind::SubjectChoiceMember, choiceMembers, &choiceMap);
        QList<qlonglong> memberChoices;
        for (const LinkRow& row : members)
            if (!memberChoices.contains(row.other))
                memberChoices.append(row.other);
        // Members have no ident, so the source rows are picked by the kept masters' ids together
        // with the kept subjects' ids.
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_subject_seldet (subject_selmas_id, "
                           "rule_year, subject_sysno, create_date, update_date) select %1, %2, "
                           "%3, %4 from tavo_dbase..rule_subject_seldet where rule_year=%5 and "
                           "subject_selmas_id in (%6) and subject_sysno in (%7)")
                .arg(choiceMap.caseOf(QStringLiteral("subject_selmas_id"), memberChoices),
                     dst().year,
                     subjectMap.caseOf(QStringLiteral("subject_sysno"), subjectsOf(members, 0)),
                     stamps, lit(src().year), keyList(memberChoices),
                     keyList(subjectsOf(members, 0))),
            int(members.size()));

        const QList<LinkRow> grouped = kept(CarryKind::GroupMember, memberships, &groupMap);
        QList<qlonglong> groups;
        for (const LinkRow& row : grouped)
            if (!groups.contains(row.other))
                groups.append(row.other);
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_program_subject_group (rule_year, dep_id, "
                           "depyr_code, program_id, subject_sysno, subject_group_id, "
                           "create_date, update_date) select %1, %2, %3, %4, %5 from "
                           "tavo_dbase..rule_program_subject_group where ident in (%6)")
                .arg(targetValues(),
                     programMap.caseOf(QStringLiteral("program_id"), programsOf(grouped)),
                     subjectMap.caseOf(QStringLiteral("subject_sysno"), subjectsOf(grouped, 0)),
                     groupMap.caseOf(QStringLiteral("subject_group_id"), groups), stamps,
                     keyList(idents(grouped))),
            int(grouped.size()));

        // programMap holds both copied and kept programs, so members that point to a held program
        // carry its id.
        const QList<LinkRow> chosen =
            kept(CarryKind::ProgramChoiceMember, programChoiceMembers, &programChoiceMap);
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_program_seldet (rule_year, "
                           "program_selmas_id, program_id, create_date, update_date) select %1, "
                           "%2, %3, %4 from tavo_dbase..rule_program_seldet where rule_year=%5 "
                           "and program_selmas_id in (%6) and program_id in (%7)")
                .arg(dst().year,
                     programChoiceMap.caseOf(QStringLiteral("program_selmas_id"), programChoices),
                     programMap.caseOf(QStringLiteral("program_id"), programsOf(chosen)), stamps,
                     lit(src().year), keyList(programChoices), keyList(programsOf(chosen))),
            int(chosen.size()));

        if (!college)
            return;
        const QList<LinkRow> applied = kept(CarryKind::Application, applications);
        // class_id takes the counterpart's dep id and depyr_code takes its unit code, both looked
        // up from the source depyr_code.
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_college_use (rule_year, college_id, "
                           "college_depyr_code, program_id, class_id, depyr_code, "
                           "program_credit, create_date, update_date) select %1, %2, %3, %4, "
                           "program_credit, %5 from tavo_dbase..rule_college_use where ident "
                           "in (%6)")
                .arg(targetValues(),
                     programMap.caseOf(QStringLiteral("program_id"), programsOf(applied)),
                     classCase(QStringLiteral("depyr_code"), applied, true),
                     classCase(QStringLiteral("depyr_code"), applied, false), stamps,
                     keyList(idents(applied))),
            int(applied.size()));

        const QList<LinkRow> copies = kept(CarryKind::ApplicationRow, applicationRows);
        // These rows take the target year but the applying class's target unit, not the target
        // unit of the plan.
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                           "depyr_code, program_id, subject_sysno, subject_level, subject_seme, "
                           "subject_must_sele, subject_note, subject_seq, subject_agree_count, "
                           "updater, create_date, update_date) select %1, %2, %3, %4, %5, "
                           "subject_level, subject_seme, subject_must_sele, subject_note, "
                           "subject_seq, subject_agree_count, updater, %6 from "
                           "tavo_dbase..rule_program_relation where ident in (%7)")
                .arg(dst().year, classCase(QStringLiteral("depyr_code"), copies, true),
                     classCase(QStringLiteral("depyr_code"), copies, false),
                     programMap.caseOf(QStringLiteral("program_id"), programsOf(copies)),
                     subjectMap.caseOf(QStringLiteral("subject_sysno"), subjectsOf(copies, 0)),
                     stamps, keyList(idents(copies))),
            int(copies.size()));

        const QList<LinkRow> required = kept(CarryKind::RequiredSubject, designations);
        // The use_dep_id and use_depyr_code come from the counterpart of the source
        // use_depyr_code.
        batch.insert(
            QStringLiteral("insert into tavo_dbase..rule_program_subject_use (rule_year, "
                           "college_id, college_depyr_code, use_dep_id, use_depyr_code, "
                           "program_id, subject_sysno, must_sele, create_date, update_date) "
                           "select %1, %2, %3, %4, %5, must_sele, %6 from "
                           "tavo_dbase..rule_program_subject_use where ident in (%7)")
                .arg(targetValues(), classCase(QStringLiteral("use_depyr_code"), required, true),
                     classCase(QStringLiteral("use_depyr_code"), required, false),
                     programMap.caseOf(QStringLiteral("program_id"), programsOf(required)),
                     subjectMap.caseOf(QStringLiteral("subject_sysno"), subjectsOf(required, 0)),
                     stamps, keyList(idents(required))),
            int(required.size()));
    }

    TDM& dm;
    bool college;
    CarryForwardPlan plan;
    // Set only when the target lacks a basic definition.
    bool copyBasic = false;
    // newPrograms, newSubjects and newGroups hold the source ids that compose gives fresh keys to.
    QList<qlonglong> newPrograms;
    QList<qlonglong> newSubjects;
    QList<qlonglong> newGroups;
    QList<qlonglong> programChoices;
    // Each map takes a source id to a batch variable (new rows) or to the id of a row the target
    // already holds.
    KeyMap programMap;
    KeyMap subjectMap;
    KeyMap groupMap;
    KeyMap choiceMap;
    KeyMap programChoiceMap;
    // Maps a source class code to its target-year unit; codes without a trace are absent.
    QHash<QString, CarryUnit> classes;
    QList<LinkRow> relations;
    QList<LinkRow> prerequisites;
    QList<LinkRow> choices;
    QList<LinkRow> choiceMembers;
    QList<LinkRow> memberships;
    QList<LinkRow> programChoiceMembers;
    QList<LinkRow> applications;
    QList<LinkRow> applicationRows;
    QList<LinkRow> designations;
};

} // namespace

QString carryKindName(CarryKind kind) {
    // Names are looked up by the kind's integer value.
    static const char* const names[carryKinds] = {"課規基本資料",  "學程",
                                                  "科目",          "學程科目",
                                                  "先修/背景科目", "科目N選M",
                                                  "科目N選M成員",  "課群/學群",
                                                  "課群/學群科目", "學程N選M",
                                                  "學程N選M成員",  "基礎學程適用系所",
                                                  "適用系所科目",  "必修科目適用系所"};
    return QString::fromUtf8(names[int(kind)]);
}

int CarryForwardPlan::made() const {
    int total = 0;
    // The total of rows the plan creates across all kinds.
    for (const CarryCount& count : counts)
        total += count.made;
    return total;
}

bool CarryForwardPlan::sameAs(const CarryForwardPlan& other) const {
    // Compares every kind's four counts, then the conflicts in order by row and reason only; their
    // kind and outcome are not compared.
    for (int i = 0; i < carryKinds; ++i) {
        const CarryCount& a = counts[size_t(i)];
        const CarryCount& b = other.counts[size_t(i)];
        if (a.source != b.source || a.made != b.made || a.kept != b.kept || a.left != b.left)
            return false;
    }
    if (conflicts.size() != other.conflicts.size())
        return false;
    for (int i = 0; i < conflicts.size(); ++i)
        if (conflicts[i].row != other.conflicts[i].row ||
            conflicts[i].reason != other.conflicts[i].reason)
            return false;
    return true;
}

CarryUnit counterpartUnit(TDM& dm, const CarryUnit& source, const QString& year) {
    const Rows rows(dm, QStringLiteral("select b.DEPYR_CODE as depyr_code, b.DEP_CODE as dep_code "
                                       "from academic..tbZT_depyr_year_trace t join "
                                       "academic..tbZT_DEPYEAR b on b.DEPYR_CODE=t.depyr_codeb "
                                       "where t.yeara=%1 and t.depyr_codea=%2 and b.YEAR=%3 "
                                       "order by b.DEPYR_CODE")
                            .arg(lit(source.year), lit(source.depyrCode), lit(year)));
    // With no trace, the target comes back with the year alone and empty codes.
    if (rows.size() == 0)
        return {year, QString(), QString()};
    return {year, rows.text(0, "dep_code"), rows.text(0, "depyr_code")};
}

QString carryRefusal(TDM& dm, const Session& session, const CarryUnit& target) {
    // An empty answer permits the copy. An admin skips every check, and a user_is_admin other than
    // "true" or "false" skips the plan checks but not the membership test.
    if (session.user_is_admin == QLatin1String("true"))
        return QString();
    if (session.user_is_admin == QLatin1String("false")) {
        if (session.plan_control == QLatin1String("OFF"))
            return QStringLiteral("課務組尚未開放維護權限，目前僅有報表查詢功能!!");
        if (target.year != QString::number(session.plan_year))
            return QStringLiteral("只能複製至規劃學年%1年!!").arg(session.plan_year);
    }
    const Rows own(
        dm, QStringLiteral("select count(*) as n from redere_ro..prog_role pr (nolock) join "
                           "redere_ro..prog_role_member prm (nolock) on prm.role_ident=pr.ident "
                           "join redere_ro..prog_member_depyr pmd (nolock) on "
                           "pmd.member_ident = prm.ident where pr.ver_ident=0 and "
                           "pr.role_name='課務系統使用人員' and prm.user_ident=%1 and "
                           "pmd.year=%2 and pmd.DEPYR_CODE=%3")
                .arg(lit(session.user_ident), lit(target.year), lit(target.depyrCode)));
    // The user must be a member of the role for the target year and unit.
    if (own.key(0, "n") == 0)
        return QStringLiteral("您沒有%1年%2的維護權限!!").arg(target.year, target.depyrCode);
    return QString();
}

CarryForwardPlan planCarryForward(TDM& dm, const CarryUnit& source, const CarryUnit& target,
                                  bool college) {
    // Reads only; nothing is written until carryForward runs the batch.
    return Planner(dm, source, target, college).run();
}

bool carryForward(TDM& dm, const CarryForwardPlan& plan) {
    if (plan.batch.isEmpty())
        return true;
    dm.runQuery(dm.q_tmp, plan.batch);
    // Success is the single done row, which only the commit path returns.
    return dm.q_tmp.recordCount() > 0;
}

} // namespace kegui
