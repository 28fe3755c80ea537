// The T-SQL bridge against the same statements written for SQLite by hand, on
// benchmark-scale data: the program list, the subject-detail grid and the
// detail report of the unit (and program) with the most rows. Each comes
// two ways by hand: as written, and with the unit's (and program's)
// constants written into every derived table and every arm of its unions,
// the plan SQL Server makes and the floor for the bridge. The bridge runs it
// with and without carrying those constants there itself.
#include "data/embeddeddb.h"
#include "data/tsql/bridge.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace kegui;

namespace {

// Built once per process by fixture(). Every benchmark shares its database, its two bridges on one
// connection, and the unit and program constants that fill() writes into the statements.
struct Fixture {
    // Declared before db, so the directory exists before the database file is created in it.
    // Members are destroyed in reverse order, so db closes the file before the directory is
    // removed.
    QTemporaryDir dir;
    embedded::SqliteHandle db;
    // Left at its default push setting. It differs from asWritten only by the setPushConstants(No)
    // call below, and both run on the same connection, so they read the same rows.
    std::unique_ptr<tsql::Bridge> bridge;
    std::unique_ptr<tsql::Bridge> asWritten; // translates without ConstantPushdown
    // Text taken from the first row of the query below, one string per placeholder: year for
    // {cur_rule_year}, dep for {cur_dep_id}, depyr for {cur_depyr_code}, program for {program_id}.
    // They are kept as strings because fill() only splices text.
    QString year, dep, depyr, program;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("db"));
        // The scale data must exist at path before openDataConnection opens it. The bridges are
        // made after the open because they take the raw handle.
        bench::createScaleDatabase(path);
        db = embedded::openDataConnection(path);
        bridge = std::make_unique<tsql::Bridge>(db.get());
        asWritten = std::make_unique<tsql::Bridge>(db.get());
        asWritten->setPushConstants(tsql::PushConstants::No);
        // Groups the relation rows by unit and program and keeps the largest group, so every
        // benchmark measures the unit and program with the most rows. The query runs through the
        // bridge itself, in T-SQL spelling with top 1 and the .. qualifier. rows[0] is read
        // without a check, so the scale database must hold at least one relation row.
        const ResultSet r = bridge->run(QStringLiteral(
            "select top 1 rule_year, dep_id, depyr_code, program_id, count(*) as n from "
            "tavo_dbase..rule_program_relation group by rule_year, dep_id, depyr_code, "
            "program_id order by n desc"));
        // Columns come back in select order: rule_year, dep_id, depyr_code, program_id. The count
        // n at index 4 is not read.
        year = r.rows[0][0].toString();
        dep = r.rows[0][1].toString();
        depyr = r.rows[0][2].toString();
        program = r.rows[0][3].toString();
    }
};

// A function-local static is built on the first call. The scale database is therefore created by
// whichever benchmark or helper first asks for it, after main has made the application object, and
// it is kept until exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Takes the text by value and returns the edited copy. Each placeholder is replaced everywhere it
// occurs, so a statement may name one several times, and placeholders a statement lacks are left
// alone. Example: with year "114", a.rule_year='{cur_rule_year}' becomes a.rule_year='114'.
QString fill(QString text) {
    const Fixture& f = fixture();
    return text.replace(QStringLiteral("{cur_rule_year}"), f.year)
        .replace(QStringLiteral("{cur_dep_id}"), f.dep)
        .replace(QStringLiteral("{cur_depyr_code}"), f.depyr)
        .replace(QStringLiteral("{program_id}"), f.program);
}

// The program-list statement in T-SQL spelling, with the database..table qualifier and (nolock)
// hints, so only the bridge can run it. programListSqlite is the same statement spelled for
// SQLite, and the macro at the end pairs the two by name.
const char programListTsql[] =
    "select a.rule_year,a.depyr_code,b.program_seq, a.program_id, b.program_type_id, "
    "b.program_name, b.program_engname,  a.program_credit, "
    "b.program_must_sele,b.program_memo,b.program_engmemo,b.program_note, "
    "b.program_dep_id,b.unit_level,g.program_n,g.program_m  from  (select rule_year, "
    "program_id, dep_id ,depyr_code, program_credit from tavo_dbase..rule_program_basic union  "
    "select  rule_year, program_id, class_id,depyr_code,program_credit from  "
    "tavo_dbase..rule_college_use r ) as a left outer join   tavo_dbase..rule_program_basic b   "
    "(nolock)  on  a.rule_year=b.rule_year and a.program_id=b.program_id  left join  "
    "tavo_dbase..sub_class as d  (nolock)  on  a.dep_id=d.class_id left join  ( select  "
    "e.rule_year,e.dep_id, e.depyr_code,e.program_n, e.program_m, f.program_id from  "
    "tavo_dbase..rule_program_selmas e  (nolock) LEFT OUTER JOIN  "
    "tavo_dbase..rule_program_seldet f  (nolock)  ON e.rule_year=f.rule_year and "
    "e.program_selmas_id = f.program_selmas_id) as g  on a.rule_year=g.rule_year and "
    "a.dep_id=g.dep_id and a.depyr_code=g.depyr_code and a.program_id=g.program_id  where "
    "a.rule_year='{cur_rule_year}' and   a.dep_id='{cur_dep_id}' and   "
    "a.depyr_code='{cur_depyr_code}' order   by   "
    "d.college,d.dep_level,a.dep_id,a.depyr_code,b.program_seq";

// Same columns, joins, filter and order as programListTsql, written with tavo_dbase.table, LEFT
// JOIN and no hints. handWritten runs it directly, and handPushed finds its places by exact text.
const char programListSqlite[] =
    "SELECT a.rule_year, a.depyr_code, b.program_seq, a.program_id, b.program_type_id, "
    "b.program_name, b.program_engname, a.program_credit, b.program_must_sele, "
    "b.program_memo, b.program_engmemo, b.program_note, b.program_dep_id, b.unit_level, "
    "g.program_n, g.program_m FROM (SELECT rule_year, program_id, dep_id, depyr_code, "
    "program_credit FROM tavo_dbase.rule_program_basic UNION SELECT rule_year, program_id, "
    "class_id, depyr_code, program_credit FROM tavo_dbase.rule_college_use r) AS a "
    "LEFT JOIN tavo_dbase.rule_program_basic b ON a.rule_year = b.rule_year AND "
    "a.program_id = b.program_id LEFT JOIN tavo_dbase.sub_class AS d ON a.dep_id = d.class_id "
    "LEFT JOIN (SELECT e.rule_year, e.dep_id, e.depyr_code, e.program_n, e.program_m, "
    "f.program_id FROM tavo_dbase.rule_program_selmas e LEFT JOIN "
    "tavo_dbase.rule_program_seldet f ON e.rule_year = f.rule_year AND "
    "e.program_selmas_id = f.program_selmas_id) AS g ON a.rule_year = g.rule_year AND "
    "a.dep_id = g.dep_id AND a.depyr_code = g.depyr_code AND a.program_id = g.program_id "
    "WHERE a.rule_year = '{cur_rule_year}' AND a.dep_id = '{cur_dep_id}' AND "
    "a.depyr_code = '{cur_depyr_code}' "
    "ORDER BY d.college, d.dep_level, a.dep_id, a.depyr_code, b.program_seq";

// Adds a fourth constant, c.program_id='{program_id}', to the unit's three. The CASE lets a '必'
// value in k.must_sele replace the relation's own subject_must_sele.
const char subjectGridTsql[] =
    "select a.rule_year,a.program_id,a.dep_id ,a.depyr_code,e.short_name, a.program_credit, "
    "b.general_id, b.program_type_id, b.program_name , c.ident as rel_ident , c.subject_sysno, "
    "c.subject_level, c.subject_seme, c.subject_agree_count, case when k.must_sele='必' then "
    "k.must_sele else c.subject_must_sele end as subject_must_sele, c.subject_seq, "
    "c.subject_note,d.subject_eptype , d.subject_id, d.subject_name, d.subject_engname, "
    "d.subject_credit, d.dep_id as subj_dep, d.depyr_code as subj_depyr_code, d.ident as "
    "subj_ident, b.program_must_sele, b.program_memo,b.program_seq,b.program_note,b.unit_level "
    ", h.subject_n,h.subject_m from( select rule_year,program_id,dep_id ,depyr_code,"
    "program_credit from tavo_dbase..rule_program_basic union select rule_year,program_id,"
    "class_id,depyr_code,program_credit from tavo_dbase..rule_college_use r ) as a left outer "
    "join tavo_dbase..rule_program_basic b (nolock) on a.rule_year=b.rule_year and "
    "a.program_id=b.program_id LEFT JOIN tavo_dbase..rule_program_relation as c (nolock) on "
    "a.rule_year=c.rule_year and a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and "
    "a.program_id = c.program_id lEFT JOIN tavo_dbase..rule_subject AS d (nolock) ON "
    "c.rule_year=d.rule_year and c.subject_sysno = d.subject_sysno left join "
    "tavo_dbase..sub_class as e (nolock) on a.dep_id=e.class_id left join (select "
    "f.rule_year, f.dep_id,f.depyr_code, f.program_id , f.subject_selmas_id, "
    "dsel.subject_sysno,f.subject_n, f.subject_m from ( select usel.rule_year, "
    "usel.dep_id,usel.depyr_code, usel.program_id, msel.subject_selmas_id,msel.subject_n, "
    "msel.subject_m from ( select rule_year, dep_id,depyr_code,program_id from "
    "tavo_dbase..rule_subject_selmas union select rule_year, class_id,depyr_code ,program_id "
    "from tavo_dbase..rule_college_use) as usel join tavo_dbase..rule_subject_selmas msel "
    "(nolock) on usel.rule_year=msel.rule_year and usel.program_id=msel.program_id ) as f "
    "join tavo_dbase..rule_subject_seldet as dsel (nolock) on f.rule_year=dsel.rule_year and "
    "f.subject_selmas_id=dsel.subject_selmas_id ) as h on a.rule_year=h.rule_year and "
    "a.dep_id=h.dep_id and a.depyr_code=h.depyr_code and a.program_id=h.program_id and "
    "c.subject_sysno=h.subject_sysno left join tavo_dbase..rule_program_subject_use as k on "
    "a.rule_year=k.rule_year and a.depyr_code=k.use_depyr_code and a.program_id=k.program_id "
    "and d.subject_sysno=k.subject_sysno where a.rule_year='{cur_rule_year}' and "
    "a.dep_id='{cur_dep_id}' and a.depyr_code='{cur_depyr_code}' and "
    "c.program_id='{program_id}' order by e.college,e.dep_level,b.program_id,b.program_seq "
    ",c.subject_seq,c.subject_must_sele";

// Spelled so that its derived-table boundaries match handPushed's places text for text. A change
// of spacing or keywords here leaves that place without constants, so the floor measures less
// pushdown and no error is raised.
const char subjectGridSqlite[] =
    "SELECT a.rule_year, a.program_id, a.dep_id, a.depyr_code, e.short_name, a.program_credit, "
    "b.general_id, b.program_type_id, b.program_name, c.ident AS rel_ident, c.subject_sysno, "
    "c.subject_level, c.subject_seme, c.subject_agree_count, CASE WHEN k.must_sele = '必' THEN "
    "k.must_sele ELSE c.subject_must_sele END AS subject_must_sele, c.subject_seq, "
    "c.subject_note, d.subject_eptype, d.subject_id, d.subject_name, d.subject_engname, "
    "d.subject_credit, d.dep_id AS subj_dep, d.depyr_code AS subj_depyr_code, d.ident AS "
    "subj_ident, b.program_must_sele, b.program_memo, b.program_seq, b.program_note, "
    "b.unit_level, h.subject_n, h.subject_m FROM (SELECT rule_year, program_id, dep_id, "
    "depyr_code, program_credit FROM tavo_dbase.rule_program_basic UNION SELECT rule_year, "
    "program_id, class_id, depyr_code, program_credit FROM tavo_dbase.rule_college_use r) AS a "
    "LEFT JOIN tavo_dbase.rule_program_basic b ON a.rule_year = b.rule_year AND "
    "a.program_id = b.program_id LEFT JOIN tavo_dbase.rule_program_relation AS c ON "
    "a.rule_year = c.rule_year AND a.dep_id = c.dep_id AND a.depyr_code = c.depyr_code AND "
    "a.program_id = c.program_id LEFT JOIN tavo_dbase.rule_subject AS d ON "
    "c.rule_year = d.rule_year AND c.subject_sysno = d.subject_sysno LEFT JOIN "
    "tavo_dbase.sub_class AS e ON a.dep_id = e.class_id LEFT JOIN (SELECT f.rule_year, "
    "f.dep_id, f.depyr_code, f.program_id, f.subject_selmas_id, dsel.subject_sysno, "
    "f.subject_n, f.subject_m FROM (SELECT usel.rule_year, usel.dep_id, usel.depyr_code, "
    "usel.program_id, msel.subject_selmas_id, msel.subject_n, msel.subject_m FROM (SELECT "
    "rule_year, dep_id, depyr_code, program_id FROM tavo_dbase.rule_subject_selmas UNION "
    "SELECT rule_year, class_id, depyr_code, program_id FROM tavo_dbase.rule_college_use) AS "
    "usel JOIN tavo_dbase.rule_subject_selmas msel ON usel.rule_year = msel.rule_year AND "
    "usel.program_id = msel.program_id) AS f JOIN tavo_dbase.rule_subject_seldet AS dsel ON "
    "f.rule_year = dsel.rule_year AND f.subject_selmas_id = dsel.subject_selmas_id) AS h ON "
    "a.rule_year = h.rule_year AND a.dep_id = h.dep_id AND a.depyr_code = h.depyr_code AND "
    "a.program_id = h.program_id AND c.subject_sysno = h.subject_sysno LEFT JOIN "
    "tavo_dbase.rule_program_subject_use AS k ON a.rule_year = k.rule_year AND "
    "a.depyr_code = k.use_depyr_code AND a.program_id = k.program_id AND "
    "d.subject_sysno = k.subject_sysno WHERE a.rule_year = '{cur_rule_year}' AND "
    "a.dep_id = '{cur_dep_id}' AND a.depyr_code = '{cur_depyr_code}' AND "
    "c.program_id = '{program_id}' ORDER BY e.college, e.dep_level, b.program_id, "
    "b.program_seq, c.subject_seq, c.subject_must_sele";

// The subject grid with more columns. T-SQL + with char(13)+char(10) joins each subject's two
// names and the program's two memos with line breaks, and the rows are ordered by h.seq and
// h.subject_selmas_id.
const char detailReportTsql[] =
    "select a.rule_year,a.program_id,a.dep_id ,a.depyr_code,e.short_name, a.program_credit, "
    "b.general_id, b.program_type_id, b.program_name ,b.program_engname, c.ident as rel_ident , "
    "c.subject_sysno, c.subject_level, c.subject_seme, case when k.must_sele='必' then "
    "k.must_sele else c.subject_must_sele end as subject_must_sele, c.subject_seq, "
    "c.subject_note, d.subject_id, d.subject_name+char(13)+char(10)+d.subject_engname as "
    "subject_name, d.subject_credit, d.dep_id as subj_dep, d.ident as subj_ident, "
    "b.program_must_sele, b.program_memo+char(13)+char(10)+char(13)+char(10)+b.program_engmemo "
    "as program_memo,b.program_seq,b.program_note,b.unit_level , h.subject_selmas_id, "
    "h.subject_n, h.subject_m, h.least_credit ,h.seq from( select rule_year,program_id,dep_id "
    ",depyr_code,program_credit from tavo_dbase..rule_program_basic union select "
    "rule_year,program_id,class_id,depyr_code,program_credit from tavo_dbase..rule_college_use "
    "r ) as a left outer join tavo_dbase..rule_program_basic b (nolock) on "
    "a.rule_year=b.rule_year and a.program_id=b.program_id LEFT JOIN "
    "tavo_dbase..rule_program_relation as c (nolock) on a.rule_year=c.rule_year and "
    "a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and a.program_id = c.program_id lEFT JOIN "
    "tavo_dbase..rule_subject AS d (nolock) ON c.rule_year=d.rule_year and c.subject_sysno = "
    "d.subject_sysno left join tavo_dbase..sub_class as e (nolock) on a.dep_id=e.class_id left "
    "join (select f.rule_year, f.dep_id,f.depyr_code, f.program_id , f.subject_selmas_id, "
    "dsel.subject_sysno,f.subject_n, f.subject_m,f.least_credit ,f.seq from ( select "
    "usel.rule_year, usel.dep_id,usel.depyr_code, usel.program_id, "
    "msel.subject_selmas_id,msel.subject_n, msel.subject_m, msel.least_credit,msel.seq from ( "
    "select rule_year, dep_id,depyr_code,program_id from tavo_dbase..rule_subject_selmas union "
    "select rule_year, class_id,depyr_code ,program_id from tavo_dbase..rule_college_use) as "
    "usel join tavo_dbase..rule_subject_selmas msel (nolock) on usel.rule_year=msel.rule_year "
    "and usel.program_id=msel.program_id ) as f join tavo_dbase..rule_subject_seldet as dsel "
    "(nolock) on f.rule_year=dsel.rule_year and f.subject_selmas_id=dsel.subject_selmas_id ) as "
    "h on a.rule_year=h.rule_year and a.dep_id=h.dep_id and a.depyr_code=h.depyr_code and "
    "a.program_id=h.program_id and c.subject_sysno=h.subject_sysno left join "
    "tavo_dbase..rule_program_subject_use as k on a.rule_year=k.rule_year and "
    "a.depyr_code=k.use_depyr_code and a.program_id=k.program_id and "
    "d.subject_sysno=k.subject_sysno where a.rule_year='{cur_rule_year}' and "
    "a.dep_id='{cur_dep_id}' and a.depyr_code='{cur_depyr_code}' and "
    "c.program_id='{program_id}' order by e.college,e.dep_level,h.seq,h.subject_selmas_id "
    ",c.subject_seq,c.subject_must_sele";

// Writes the concatenations with || instead of +. Its h derived table also carries least_credit
// and seq, but the boundary texts handPushed searches for are the same as in subjectGridSqlite.
const char detailReportSqlite[] =
    "SELECT a.rule_year, a.program_id, a.dep_id, a.depyr_code, e.short_name, a.program_credit, "
    "b.general_id, b.program_type_id, b.program_name, b.program_engname, c.ident AS rel_ident, "
    "c.subject_sysno, c.subject_level, c.subject_seme, CASE WHEN k.must_sele = '必' THEN "
    "k.must_sele ELSE c.subject_must_sele END AS subject_must_sele, c.subject_seq, "
    "c.subject_note, d.subject_id, d.subject_name || char(13) || char(10) || "
    "d.subject_engname AS subject_name, d.subject_credit, d.dep_id AS subj_dep, d.ident AS "
    "subj_ident, b.program_must_sele, b.program_memo || char(13) || char(10) || char(13) || "
    "char(10) || b.program_engmemo AS program_memo, b.program_seq, b.program_note, "
    "b.unit_level, h.subject_selmas_id, h.subject_n, h.subject_m, h.least_credit, h.seq FROM "
    "(SELECT rule_year, program_id, dep_id, depyr_code, program_credit FROM "
    "tavo_dbase.rule_program_basic UNION SELECT rule_year, program_id, class_id, depyr_code, "
    "program_credit FROM tavo_dbase.rule_college_use r) AS a LEFT JOIN "
    "tavo_dbase.rule_program_basic b ON a.rule_year = b.rule_year AND a.program_id = "
    "b.program_id LEFT JOIN tavo_dbase.rule_program_relation AS c ON a.rule_year = "
    "c.rule_year AND a.dep_id = c.dep_id AND a.depyr_code = c.depyr_code AND a.program_id = "
    "c.program_id LEFT JOIN tavo_dbase.rule_subject AS d ON c.rule_year = d.rule_year AND "
    "c.subject_sysno = d.subject_sysno LEFT JOIN tavo_dbase.sub_class AS e ON a.dep_id = "
    "e.class_id LEFT JOIN (SELECT f.rule_year, f.dep_id, f.depyr_code, f.program_id, "
    "f.subject_selmas_id, dsel.subject_sysno, f.subject_n, f.subject_m, f.least_credit, f.seq "
    "FROM (SELECT usel.rule_year, usel.dep_id, usel.depyr_code, usel.program_id, "
    "msel.subject_selmas_id, msel.subject_n, msel.subject_m, msel.least_credit, msel.seq FROM "
    "(SELECT rule_year, dep_id, depyr_code, program_id FROM tavo_dbase.rule_subject_selmas "
    "UNION SELECT rule_year, class_id, depyr_code, program_id FROM "
    "tavo_dbase.rule_college_use) AS usel JOIN tavo_dbase.rule_subject_selmas msel ON "
    "usel.rule_year = msel.rule_year AND usel.program_id = msel.program_id) AS f JOIN "
    "tavo_dbase.rule_subject_seldet AS dsel ON f.rule_year = dsel.rule_year AND "
    "f.subject_selmas_id = dsel.subject_selmas_id) AS h ON a.rule_year = h.rule_year AND "
    "a.dep_id = h.dep_id AND a.depyr_code = h.depyr_code AND a.program_id = h.program_id AND "
    "c.subject_sysno = h.subject_sysno LEFT JOIN tavo_dbase.rule_program_subject_use AS k ON "
    "a.rule_year = k.rule_year AND a.depyr_code = k.use_depyr_code AND a.program_id = "
    "k.program_id AND d.subject_sysno = k.subject_sysno WHERE a.rule_year = '{cur_rule_year}' "
    "AND a.dep_id = '{cur_dep_id}' AND a.depyr_code = '{cur_depyr_code}' AND "
    "c.program_id = '{program_id}' ORDER BY e.college, e.dep_level, h.seq, "
    "h.subject_selmas_id, c.subject_seq, c.subject_must_sele";

// A hand-written statement with the constants of its WHERE clause written
// into every derived table and every arm of its unions: the unit's, and the
// program's where the WHERE clause names one. The places are those of the
// statements above.
QString handPushed(const char* sql) {
    // handPushed is only given the SQLite statements, so the program test and the places use
    // SQLite spelling.
    QString text = QString::fromUtf8(sql);
    // Only subjectGridSqlite and detailReportSqlite contain this text. programListSqlite has no
    // program filter, so its places get only the three unit constants.
    const bool program = text.contains(QStringLiteral("c.program_id = '{program_id}'"));
    // The constants on the columns of one table (alias, or none).
    const auto unit = [program](const char* table, const char* dep = "dep_id") {
        const QString t = QString::fromLatin1(table);
        // Builds the WHERE text for one derived table: the first argument is an alias with its
        // dot, or empty for unqualified columns, and dep names the unit column, class_id for
        // rule_college_use. Example: unit("usel.") gives usel.rule_year = {cur_rule_year} AND
        // usel.dep_id = '{cur_dep_id}' AND usel.depyr_code = '{cur_depyr_code}', plus AND
        // usel.program_id = {program_id} when program is set. The two-argument arg() fills every
        // %1 and %2 in one pass, and the placeholders stay for fill() to resolve later.
        QString where = QStringLiteral("%1rule_year = {cur_rule_year} AND %1%2 = '{cur_dep_id}' "
                                       "AND %1depyr_code = '{cur_depyr_code}'")
                            .arg(t, QString::fromLatin1(dep));
        if (program)
            where += QStringLiteral(" AND %1program_id = {program_id}").arg(t);
        return where;
    };
    // Each place as written, and the same with its WHERE clause.
    const struct {
        const char* written;
        const char* pushed;
        // Built once per entry from the lambda, so each place carries the program constant only
        // when the statement filters on a program.
        QString where;
    } places[] = {{"FROM tavo_dbase.rule_program_basic UNION",
                   "FROM tavo_dbase.rule_program_basic WHERE %1 UNION", unit("")},
                  {"FROM tavo_dbase.rule_college_use r)",
                   "FROM tavo_dbase.rule_college_use r WHERE %1)", unit("", "class_id")},
                  {"FROM tavo_dbase.rule_subject_selmas UNION",
                   "FROM tavo_dbase.rule_subject_selmas WHERE %1 UNION", unit("")},
                  {"FROM tavo_dbase.rule_college_use) AS usel",
                   "FROM tavo_dbase.rule_college_use WHERE %1) AS usel", unit("", "class_id")},
                  {"usel.program_id = msel.program_id) AS f",
                   "usel.program_id = msel.program_id WHERE %1) AS f", unit("usel.")},
                  {"f.subject_selmas_id = dsel.subject_selmas_id) AS h",
                   "f.subject_selmas_id = dsel.subject_selmas_id WHERE %1) AS h", unit("f.")},
                  {"e.program_selmas_id = f.program_selmas_id) AS g",
                   "e.program_selmas_id = f.program_selmas_id WHERE %1) AS g", unit("e.")}};
    // Each entry puts a WHERE where a derived table or union arm ends. QString::replace changes
    // every occurrence of written, and an entry whose text a statement lacks changes nothing, so
    // one table serves all three statements. For example, programListSqlite has no subject_selmas
    // arms and gets only the first two places and the g place.
    for (const auto& [written, pushed, where] : places)
        text.replace(QString::fromUtf8(written), QString::fromUtf8(pushed).arg(where));
    // fill() runs after the places are written because the inserted WHERE texts carry the
    // placeholders themselves.
    return fill(text);
}

// The hand-written path: one prepared statement, rows read into the same
// result form the bridge returns.
ResultSet runDirect(sqlite3* db, sqlite3_stmt* s) {
    // Column names are read from the prepared statement once per call, before stepping, then one
    // QVariantList per row follows.
    ResultSet r;
    const int n = sqlite3_column_count(s);
    for (int i = 0; i < n; ++i)
        r.columns.append(QString::fromUtf8(sqlite3_column_name(s, i)));
    // Steps until SQLite returns anything other than a row, which is SQLITE_DONE at the end.
    while (sqlite3_step(s) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            // Integers become qlonglong, floats double, and NULL an invalid QVariant. Text and
            // blob both fall to the default and are read as UTF-8 of sqlite3_column_bytes bytes,
            // so embedded zero bytes are kept.
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                row.append(qlonglong(sqlite3_column_int64(s, i)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(s, i));
                break;
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            default:
                row.append(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                      sqlite3_column_bytes(s, i)));
            }
        }
        r.rows.append(std::move(row));
    }
    // Resets so runSqlite can step the same prepared statement again from its first row on the
    // next iteration.
    sqlite3_reset(s);
    // Only here to keep the signature; Q_UNUSED stops the unused-parameter warning.
    Q_UNUSED(db);
    return r;
}

// The text is filled once before timing, and every iteration sends the same text. Runs after the
// first therefore leave out the translation and preparation that viaBridgeUncached pays every
// time.
void runBridge(benchmark::State& state, tsql::Bridge& bridge, const char* tsql) {
    const QString text = fill(QString::fromUtf8(tsql));
    qsizetype rows = 0;
    for (auto _ : state) {
        // rows keeps the last run's count and is reported as the rows counter, so the five
        // variants of a statement can be checked for the same result size. DoNotOptimize keeps the
        // result from being discarded.
        const ResultSet r = bridge.run(text);
        rows = r.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void viaBridge(benchmark::State& state, const char* tsql) {
    // Runs on the fixture's main bridge, the one not set to PushConstants::No.
    runBridge(state, *fixture().bridge, tsql);
}

// The plan SQLite makes of the statement as the client wrote it.
void viaBridgeAsWritten(benchmark::State& state, const char* tsql) {
    // Same loop as viaBridge, on the bridge set to PushConstants::No.
    runBridge(state, *fixture().asWritten, tsql);
}

// Every run a text the bridge has not seen: translation and preparation
// included, as for a statement sent once.
void viaBridgeUncached(benchmark::State& state, const char* tsql) {
    Fixture& f = fixture();
    const QString text = fill(QString::fromUtf8(tsql));
    qsizetype rows = 0;
    qint64 n = 0;
    for (auto _ : state) {
        // Appends a SQL line comment with a counter that grows each iteration, giving " -- 1", "
        // -- 2", and so on. Every text is new while the statement's meaning stays the same. The
        // concatenation itself falls inside the timed loop.
        const ResultSet r = f.bridge->run(text + QStringLiteral(" -- ") + QString::number(++n));
        rows = r.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Prepares once outside the timed loop, so the hand-written timings, like the repeated bridge
// runs, leave out preparation.
void runSqlite(benchmark::State& state, const QString& sql) {
    Fixture& f = fixture();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(f.db.get(), text.constData(), -1, &s, nullptr) != SQLITE_OK) {
        // A statement that fails to prepare marks the benchmark failed with SQLite's message, and
        // the function returns before entering the loop.
        state.SkipWithError(sqlite3_errmsg(f.db.get()));
        return;
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        const ResultSet r = runDirect(f.db.get(), s);
        rows = r.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    // Finalized once after the loop, since every iteration reuses the same statement.
    sqlite3_finalize(s);
    state.counters["rows"] = double(rows);
}

void handWritten(benchmark::State& state, const char* sql) {
    // The statement as written, with only the placeholders filled.
    runSqlite(state, fill(QString::fromUtf8(sql)));
}

void handPushedFloor(benchmark::State& state, const char* sql) {
    // The same statement with the unit's, and where present the program's, constants written into
    // every derived table and union arm, then prepared and run like handWritten.
    runSqlite(state, handPushed(sql));
}

} // namespace

// Pastes the name onto Tsql and Sqlite, so each statement needs both arrays, such as
// programListTsql and programListSqlite for programList. It registers five benchmarks per
// statement, reported as viaBridge/programList and so on, in microseconds.
#define KEGUI_BRIDGE_BENCHES(name)                                                                 \
    BENCHMARK_CAPTURE(viaBridge, name, name##Tsql)->Unit(benchmark::kMicrosecond);                 \
    BENCHMARK_CAPTURE(viaBridgeUncached, name, name##Tsql)->Unit(benchmark::kMicrosecond);         \
    BENCHMARK_CAPTURE(viaBridgeAsWritten, name, name##Tsql)->Unit(benchmark::kMicrosecond);        \
    BENCHMARK_CAPTURE(handWritten, name, name##Sqlite)->Unit(benchmark::kMicrosecond);             \
    BENCHMARK_CAPTURE(handPushedFloor, name, name##Sqlite)->Unit(benchmark::kMicrosecond)

// One line per statement; benchmarks register in this order.
KEGUI_BRIDGE_BENCHES(programList);
KEGUI_BRIDGE_BENCHES(subjectGrid);
KEGUI_BRIDGE_BENCHES(detailReport);

int main(int argc, char** argv) {
    // Made before any benchmark runs, so it already exists when the first benchmark builds the
    // fixture.
    QCoreApplication app(argc, argv);
    // Initialize takes the library's own flags out of argc and argv, and RunSpecifiedBenchmarks
    // runs those the filter selects.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
