// The rows every filled database shares: configuration, program and unit
// types, staff and roles, and the writer of the yearly unit tree.
#include "embeddedfill.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

namespace kegui::embedded {
namespace {

// One user_data row plus its prog_role_member row. `member` is the ident of that membership row.
// For role 2 it is an Assignee value, which writeUnitTree stores as member_ident, so the units
// given to an Assignee point at that person's membership.
struct Staff {
    int ident;
    const char* account;
    const char* login;
    const char* status;
    const char* name;
    int role; // prog_role.ident
    int member;
};

// prog_role: the roles Kegui reads (version 0) and one of another system.
struct Role {
    int ident;
    const char* name;
    int version;
};
// Each ident must equal its position plus one, because fillCommonData finds a role's name as
// roles[role - 1].
constexpr Role roles[] = {{1, "課務組", 0},
                          {2, "課務系統使用人員", 0},
                          {3, "程式設計員", 0},
                          {4, "招生組", 0},
                          {5, "課務系統使用人員", 1}};

// A status of "0" becomes the departed flag of the DemoAccount built for the entry; every other
// status counts as active.
constexpr Staff staff[] = {
    {1001, "A0931", "meiling", "1", "陳美玲", 1, 1},
    {1002, "A1127", "chihming", "1", "林志明", 2, int(Assignee::Science)},
    {1003, "A1385", "shufen", "1", "王淑芬", 2, int(Assignee::Humanities)},
    {1004, "A1542", "yating", "1", "張雅婷", 2, int(Assignee::Education)},
    {1005, "A0876", "chienkuo", "0", "李建國", 2, int(Assignee::Departed)},
    {1006, "A2019", "chunchieh", "1", "黃俊傑", 3, 6},
    {1007, "A1764", "hueiwen", "1", "吳慧雯", 4, 7},
};

// A unit row and its place in the tree of its year.
struct Node {
    // The DEPYR_ID the row was written with; later rows use it as their PARENT.
    int id;
    // Depth in the year's tree: 0 for the root and one more than the parent below it.
    int level;
};

// Writes the unit rows of every year through two statements prepared once, numbering rows across
// all years with m_lastId. It also collects each class's code per year in m_traces, so
// writeTraces() must run after the last year has been added.
class TreeWriter {
public:
    explicit TreeWriter(sqlite3* db)
        : m_db(db)
        , m_insert(db, "INSERT INTO academic.tbZT_DEPYEAR (DEPYR_ID, DEPYR_CODE, DEP_CODE, "
                       "DEP_NAME, D_TYPE, DEP_LEVEL, PARENT, YEAR, LOCATION, AA_FLAG, S1_CLASS, "
                       "DORDER) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)")
        , m_assign(db, "INSERT INTO redere_ro.prog_member_depyr (member_ident, depyr_code, year) "
                       "VALUES (?1, ?2, ?3)") {}

    // Ids start at 1 and keep rising across years. A root row (no parent) names itself as PARENT.
    // For example, the first root is id 1, level 0, parent 1, and the Y row written under it is id
    // 2, level 1, parent 1.
    Node add(int year, const QString& code, const QString& unit, const QString& name, char type,
             const Node* parent, const QString& location, const char* aaFlag,
             const QString& s1Class, int order) {
        const Node node{++m_lastId, parent ? parent->level + 1 : 0};
        // The unit type is bound as a one-character string. AA_FLAG and S1_CLASS come straight
        // from the caller.
        m_insert.run(node.id, code, unit, name, QString(QLatin1Char(type)), node.level,
                     parent ? parent->id : node.id, year, location, aaFlag, s1Class, order);
        return node;
    }

    // Assignee::None writes no row. Any other value is bound as member_ident, which is the
    // membership ident of the staff table.
    void assign(Assignee assignee, const QString& code, int year) {
        if (assignee != Assignee::None)
            m_assign.run(int(assignee), code, year);
    }

    // A class row (and its groups), remembering its code per year for the traces.
    void addClass(int year, const QString& unit, const ClassDef& def, const Node& parent,
                  const QString& location, Assignee assignee, int order) {
        // The bounds are inclusive; a class outside its years gets no row, no groups and no trace.
        if (year < def.from || year > def.to)
            return;
        const QString code = depyrCode(unit, year, def.type, def.number);
        const Node node =
            add(year, code, unit, def.name, def.type, &parent, location, "2", def.s1Class, order);
        assign(assignee, code, year);
        // The key of unit, type letter and number names the same class in every year. Its inner
        // map keeps years sorted, and a second row for the same year would replace the code.
        m_traces[unit + QLatin1Char(def.type) + QString::number(def.number)].insert(year, code);
        int groupOrder = 0;
        for (const ClassDef& group : def.groups) {
            if (year < group.from || year > group.to)
                continue;
            // A group's number nests its class's number. For example, class 3 with group 2 gives
            // 302, so the code ends in "G0302". groupOrder restarts at 1 under each class.
            const int number = def.number * 100 + group.number;
            const QString groupCode = depyrCode(unit, year, 'G', number);
            add(year, groupCode, unit, group.name, 'G', &node, location, "2", group.s1Class,
                ++groupOrder);
            assign(assignee, groupCode, year);
            m_traces[unit + QStringLiteral("G") + QString::number(number)].insert(year, groupCode);
        }
    }

    // Every year's code of a class is linked to its codes of all years.
    void writeTraces() {
        // For a key seen in N years this writes N×N rows, each code linked to itself too. For
        // years 113 and 114 it writes (113,c113,c113), (113,c113,c114), (114,c114,c113) and
        // (114,c114,c114).
        Statement insert(m_db, "INSERT INTO academic.tbZT_depyr_year_trace (yeara, depyr_codea, "
                               "depyr_codeb) VALUES (?1, ?2, ?3)");
        for (const QMap<int, QString>& codes : std::as_const(m_traces))
            for (auto a = codes.cbegin(); a != codes.cend(); ++a)
                for (const QString& b : codes)
                    insert.run(a.key(), a.value(), b);
    }

private:
    sqlite3* m_db;
    // Prepared once in the constructor and reused for every unit row through run(), which resets
    // the statement after each row.
    Statement m_insert;
    Statement m_assign;
    int m_lastId = 0;
    // Class or group key mapped to year and then to that year's DEPYR_CODE.
    QMap<QString, QMap<int, QString>> m_traces;
};

} // namespace

// The year is zero-padded to at least three digits and the number to at least four; wider values
// keep all their digits. For example, unit "U", year 99, type 'G' and number 302 give "U099G0302".
QString depyrCode(const QString& unitCode, int year, char type, int number) {
    return unitCode + QStringLiteral("%1").arg(year, 3, 10, QLatin1Char('0')) + QLatin1Char(type) +
           QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

// The time is 09:00 on October 1 of year + 1910, plus `minute` minutes. For example, stamp(114,
// 90) gives "2024-10-01 10:30:00.000".
QString stamp(int year, int minute) {
    const QDateTime start(QDate(year + 1910, 10, 1), QTime(9, 0));
    return start.addSecs(qint64(minute) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// A linear search over the counters; the first key for a new (family, table, year) starts the
// sequence at 1. Keys put the year in front of a seven-digit sequence: for year 114 the first key
// is 1140000001 and the next is 1140000002.
long long KeyCounters::next(int family, int table, int year) {
    for (Counter& counter : m_counters)
        if (counter.family == family && counter.table == table && counter.year == year)
            return year * 10000000LL + ++counter.last;
    m_counters.append({family, table, year, 1});
    return year * 10000000LL + 1;
}

// Folds the years together, keeping the highest sequence (without the year prefix) for each family
// and table. It writes family 700 only with table 0 and family 710 only with tables 4, 6, 7 and 9.
// A pair never counted is stored as 0.
void KeyCounters::store(sqlite3* db) const {
    QMap<QPair<int, int>, long long> last;
    for (const Counter& counter : m_counters) {
        long long& value = last[{counter.family, counter.table}];
        value = std::max(value, counter.last);
    }
    Statement insert(db, "INSERT INTO academic.key_counter (key_family, table_code, last_key) "
                         "VALUES (?1, ?2, ?3)");
    for (const int family : {700, 710})
        for (const int table : {0, 4, 6, 7, 9})
            if ((family == 700) == (table == 0))
                insert.run(family, table, last.value({family, table}));
}

// Fills configuration, program types, the order of unit types, roles and staff with their
// memberships. It returns one DemoAccount per staff entry, in the order of the staff table.
QList<DemoAccount> fillCommonData(sqlite3* db) {
    Statement config(db, "INSERT INTO tavo_dbase.SUBJSELE_CONFIG (ITEM_NAME, ITEM_VALUE) "
                         "VALUES (?1, ?2)");
    config.run("一般學程課規程式版本", "1.0.6.11");
    config.run("學程課規規劃學年", "115");
    config.run("學程課規規劃控制", "ON");
    config.run("學程課規最低畢業學分設定", "128");

    Statement type(db, "INSERT INTO tavo_dbase.rule_program_type (program_type_id, "
                       "program_type_name) VALUES (?1, ?2)");
    type.run("1", "基礎學程");
    type.run("2", "核心學程");
    type.run("3", "專業選修學程");
    type.run("4", "跨領域學程");

    Statement order(db, "INSERT INTO academic.tbZT_DEPYEAR_DTYPE (d_type, d_order) "
                        "VALUES (?1, ?2)");
    // The letters receive d_order 1 to 8 in the order listed.
    int position = 0;
    for (const char* letter : {"X", "Y", "C", "D", "B", "G", "M", "P"})
        order.run(letter, ++position);

    Statement role(db, "INSERT INTO redere_ro.prog_role (ident, role_name, ver_ident) "
                       "VALUES (?1, ?2, ?3)");
    for (const Role& entry : roles)
        role.run(entry.ident, entry.name, entry.version);

    Statement person(db, "INSERT INTO redere_ro.user_data (ident, account, u_id, p_status, "
                         "p_cname) VALUES (?1, ?2, ?3, ?4, ?5)");
    Statement member(db, "INSERT INTO redere_ro.prog_role_member (ident, role_ident, "
                         "user_ident) VALUES (?1, ?2, ?3)");
    QList<DemoAccount> accounts;
    for (const Staff& entry : staff) {
        person.run(entry.ident, entry.account, entry.login, entry.status, entry.name);
        member.run(entry.member, entry.role, entry.ident);
        accounts.append({QString::fromUtf8(entry.login), QString::fromUtf8(entry.name),
                         QString::fromUtf8(roles[entry.role - 1].name),
                         QByteArray(entry.status) == "0", QString()});
    }
    // 王淑芬 also holds the assistant role of another system (version 1),
    // which Kegui does not count.
    member.run(int(Assignee::OtherSystem), 5, 1003);
    return accounts;
}

// For each year from `from` to `to` inclusive it writes the root X row, the Y row of teaching
// units and then, per college, its C row, the college's own classes, its departments and their
// classes. Traces and sub_class rows are written once, after all years. When from > to no tree row
// is written, but sub_class is still filled.
void writeUnitTree(sqlite3* db, const QList<CollegeDef>& colleges, int from, int to) {
    TreeWriter tree(db);
    for (int year = from; year <= to; ++year) {
        const QString university = QStringLiteral("TFU_");
        const Node top = tree.add(year, depyrCode(university, year, 'X'), university,
                                  QStringLiteral("國立翠峰大學"), 'X', nullptr, QStringLiteral("1"),
                                  "1", QString(), 1);
        const QString teaching = QStringLiteral("ACA_");
        const Node units =
            tree.add(year, depyrCode(teaching, year, 'Y'), teaching, QStringLiteral("教學單位"),
                     'Y', &top, QStringLiteral("1"), "1", QString(), 1);
        int collegeOrder = 0;
        for (const CollegeDef& college : colleges) {
            const QString collegeCode = depyrCode(college.code, year, 'C');
            const Node collegeNode =
                tree.add(year, collegeCode, college.code, college.name, 'C', &units,
                         college.location, "1", QString(), ++collegeOrder);
            tree.assign(college.assignee, collegeCode, year);
            // The college's classes and its departments share this counter, so the departments'
            // DORDER values follow those of the classes.
            int order = 0;
            for (const ClassDef& def : college.classes)
                tree.addClass(year, college.code, def, collegeNode, college.location,
                              college.assignee, ++order);
            for (const DepartmentDef& department : college.departments) {
                // Departments have a first year but no last one: once started, they appear in
                // every later year.
                if (year < department.from)
                    continue;
                const QString code = depyrCode(department.code, year, 'D');
                const Node node = tree.add(year, code, department.code, department.name, 'D',
                                           &collegeNode, college.location, "1", QString(), ++order);
                tree.assign(department.assignee, code, year);
                int classOrder = 0;
                for (const ClassDef& def : department.classes)
                    tree.addClass(year, department.code, def, node, college.location,
                                  department.assignee, ++classOrder);
            }
        }
    }
    tree.writeTraces();

    // Written once for all years. Colleges are level 1 and departments level 2, and a college's
    // name also fills its short name.
    Statement unit(db, "INSERT INTO tavo_dbase.sub_class (class_id, short_name, college, "
                       "dep_level) VALUES (?1, ?2, ?3, ?4)");
    for (const CollegeDef& college : colleges) {
        unit.run(college.code, college.name, college.name, 1);
        for (const DepartmentDef& department : college.departments)
            unit.run(department.code, department.shortName, college.name, 2);
    }
}

} // namespace kegui::embedded
