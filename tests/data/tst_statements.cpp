// Statement texts as the client sends them, run through the T-SQL bridge on
// the demo database: the rows, or the error, SQL Server gives for them. Most
// cases are where a quoted text meets a number column or a bare number meets
// a text column, since there SQLite and SQL Server part ways.
#include "data/dberror.h"
#include "data/embeddeddb.h"
#include "data/embeddedsqlite.h"
#include "data/tsql/bridge.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kegui;

namespace {

using Values = QHash<QString, QString>;

// The text with every {name} replaced by its value, as the client composes it.
QString compose(QString text, const Values& values) {
    // Each {key} is replaced by its value, e.g. "'{cur_rule_year}'" with "115" becomes "'115'"; a
    // placeholder with no entry stays literal, and an empty value leaves just the surrounding
    // quotes, "''", which several tests rely on.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

// Per row the named columns ("a|b") joined by "|"; NULL reads as "NULL".
QStringList cells(const ResultSet& result, const QString& columns) {
    // Writes pass an empty column list, so their results are never looked up and an empty list
    // comes back.
    if (columns.isEmpty())
        return {};
    QList<int> indexes;
    for (const QString& name : columns.split(u'|')) {
        // A name the result lacks throws DbError, so a misspelt column fails the test rather than
        // reading a wrong cell.
        const int index = result.columnIndex(name);
        if (index < 0)
            throw DbError(QStringLiteral("no column %1").arg(name));
        indexes.append(index);
    }
    QStringList rows;
    // Rows keep the bridge's order; only readsGiveTheServersRows sorts, and only for the tags with
    // ties.
    for (const QVariantList& row : result.rows) {
        QStringList values;
        for (int index : indexes)
            values.append(row[index].isNull() ? QStringLiteral("NULL") : row[index].toString());
        rows.append(values.join(u'|'));
    }
    return rows;
}

// The unit most cases work in: rule year 115, department MAT_ and its class code; tests extend it
// with with().
const Values unit115 = {{QStringLiteral("cur_rule_year"), QStringLiteral("115")},
                        {QStringLiteral("cur_dep_id"), QStringLiteral("MAT_")},
                        {QStringLiteral("cur_depyr_code"), QStringLiteral("MAT_115B0001")}};

// Returns a copy in which each key of more overrides the same key of values, so unit115 itself
// never changes.
Values with(Values values, const Values& more) {
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

// The program list of a unit: a union of own and foundation programs.
const char* const programList =
    "select a.rule_year,a.depyr_code,b.program_seq, a.program_id, b.program_type_id, "
    "b.program_name, b.program_engname,  a.program_credit, "
    "b.program_must_sele,b.program_memo,b.program_engmemo,b.program_note, "
    "b.program_dep_id,b.unit_level,g.program_n,g.program_m  from  (select rule_year, "
    "program_id, dep_id ,depyr_code, program_credit from tavo_dbase..rule_program_basic "
    "union  select  rule_year, program_id, class_id,depyr_code,program_credit from  "
    "tavo_dbase..rule_college_use r ) as a left outer join   tavo_dbase..rule_program_basic "
    "b   (nolock)  on  a.rule_year=b.rule_year and a.program_id=b.program_id  left join  "
    "tavo_dbase..sub_class as d  (nolock)  on  a.dep_id=d.class_id left join  ( select  "
    "e.rule_year,e.dep_id, e.depyr_code,e.program_n, e.program_m, f.program_id from  "
    "tavo_dbase..rule_program_selmas e  (nolock) LEFT OUTER JOIN  "
    "tavo_dbase..rule_program_seldet f  (nolock)  ON e.rule_year=f.rule_year and "
    "e.program_selmas_id = f.program_selmas_id) as g  on a.rule_year=g.rule_year and "
    "a.dep_id=g.dep_id and a.depyr_code=g.depyr_code and a.program_id=g.program_id  where "
    "a.rule_year='{cur_rule_year}' and   a.dep_id='{cur_dep_id}' and   "
    "a.depyr_code='{cur_depyr_code}' order   by   "
    "d.college,d.dep_level,a.dep_id,a.depyr_code,b.program_seq";

// Same name and credits over the year's classes (the overlap list).
const char* const overlapList =
    "select a.rule_year,a.program_id,a.dep_id,a.depyr_code,e.dep_name, a.program_credit, "
    "b.general_id, b.program_type_id,b.program_name , c.ident, "
    "c.subject_sysno,c.subject_level,c.subject_seme,c.subject_must_sele, "
    "c.subject_seq,c.subject_note, d.dep_id as priv_dep, d.subject_id, "
    "d.subject_name,d.subject_engname, d.subject_credit,b.program_must_sele, "
    "b.program_memo,b.program_seq,b.program_note,b.unit_level from( select "
    "rule_year,program_id,dep_id ,depyr_code,program_credit from tavo_dbase..rule_program_basic "
    "union select rule_year,program_id,class_id,depyr_code,program_credit from "
    "tavo_dbase..rule_college_use r) as a left outer join tavo_dbase..rule_program_basic b on "
    "a.rule_year=b.rule_year and a.program_id=b.program_id LEFT JOIN "
    "tavo_dbase..rule_program_relation as c on a.rule_year=c.rule_year and a.dep_id=c.dep_id "
    "and a.depyr_code=c.depyr_code and a.program_id = c.program_id and a.dep_id=c.dep_id lEFT "
    "JOIN tavo_dbase..rule_subject AS d ON c.rule_year=d.rule_year and c.subject_sysno = "
    "d.subject_sysno left join academic..tbzt_depyear as e on a.depyr_code=e.depyr_code join "
    "academic..tbzt_depyear as f on e.parent=f.depyr_id where a.rule_year='{cur_rule_year}' and "
    "((e.D_TYPE='B' ) OR (e.D_TYPE='G' AND f.D_TYPE='B')) and d.subject_name='{subject_name}' "
    "and d.subject_credit='{subject_credit}' order by e.dep_level,a.dep_id, a.depyr_code, "
    "b.program_seq , c.subject_seq,c.subject_must_sele";

// The subjects of a program with their choose-M-of-N groups: unions of own
// and foundation programs, and of own and applied subject groups.
const char* const subjectGrid =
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

// The program detail report's rows: the subject grid with the groups' order.
const char* const detailReport =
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

// The rule browser's programs of a class.
const char* const browserPrograms =
    "select a.rule_year,a.dep_id,a.depyr_code,b.program_seq, a.program_id, b.program_type_id, "
    "b.program_name, b.program_engname, a.program_credit, b.program_must_sele,b.program_memo,"
    "b.program_note, b.program_dep_id,b.unit_level,g.program_n,g.program_m from (select "
    "rule_year, program_id, dep_id ,depyr_code, program_credit from "
    "tavo_dbase..rule_program_basic union select rule_year, program_id, class_id,depyr_code, "
    "program_credit from tavo_dbase..rule_college_use r ) as a left outer join "
    "tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and a.program_id=b.program_id "
    "left join tavo_dbase..sub_class as d on a.dep_id=d.class_id left join ( select "
    "e.rule_year,e.dep_id, e.program_n, e.program_m, f.program_id from "
    "tavo_dbase..rule_program_selmas e LEFT OUTER JOIN tavo_dbase..rule_program_seldet f ON "
    "e.program_selmas_id = f.program_selmas_id) as g on a.rule_year=g.rule_year and "
    "a.dep_id=g.dep_id and a.program_id=g.program_id where a.rule_year='{cur_rule_year}' and "
    "a.depyr_code='{cur_depyr_code}' order by d.college,d.dep_level,a.dep_id ,b.program_seq";

// A program's update: the type code bare, the credits quoted.
const char* const programUpdate =
    "update tavo_dbase..rule_program_basic  with (rowlock)   set program_type_id={type},  "
    "program_must_sele='{must_sele}',  program_credit='{credit}',  program_name='{name}',  "
    "program_engname='{engname}',  program_note='{note}', program_memo='{memo}', "
    "program_engmemo='{engmemo}', program_dep_id='{program_dep_id}', update_date=getdate() "
    "where program_id='{prg_edit_id}' and rule_year='{cur_rule_year}' and "
    "dep_id='{cur_dep_id}' and depyr_code='{cur_depyr_code}'";

// The fields of a program as typed, for the update.
Values programFields(const QString& id, const QString& type, const QString& credit) {
    // Every field but the id, type and credit is fixed; the empty note and memo fields compose to
    // "''".
    return with(unit115, {{QStringLiteral("prg_edit_id"), id},
                          {QStringLiteral("type"), type},
                          {QStringLiteral("must_sele"), QStringLiteral("選")},
                          {QStringLiteral("credit"), credit},
                          {QStringLiteral("name"), QStringLiteral("數學建模學程")},
                          {QStringLiteral("engname"), QStringLiteral("Modelling")},
                          {QStringLiteral("note"), QString()},
                          {QStringLiteral("memo"), QString()},
                          {QStringLiteral("engmemo"), QString()},
                          {QStringLiteral("program_dep_id"), QString()}});
}

} // namespace

class StatementsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Owns the open connection; the bridge gets only its raw pointer, so the bridge must go before
    // this handle does.
    embedded::SqliteHandle m_db;
    // Runs T-SQL text against m_db; replaced by freshDemo together with the database.
    std::unique_ptr<tsql::Bridge> m_bridge;
    // Counts the databases made, so each freshDemo gets a new directory named "1", "2" and so on
    // under m_root.
    int m_made = 0;
    // Filled by send and replayed by pushedConstantsChangeNoResult, the last slot, which Qt runs
    // after the others in declaration order.
    QStringList m_sent; // every statement text the tests sent, in order

    // Every T-SQL text the tests run goes through here, so the replay covers all of them.
    ResultSet send(const QString& tsql) {
        // The text is recorded before it runs, so statements that throw are replayed too and their
        // errors compared.
        m_sent.append(tsql);
        return m_bridge->run(tsql);
    }

    // A database of its own for a test that writes.
    void freshDemo() {
        // The bridge is dropped first because it holds m_db's raw pointer; closing the connection
        // first would leave it pointing at a closed handle.
        m_bridge.reset();
        m_db.reset();
        // A new directory per call, so writes of one test never reach another test's database.
        const QString dir = m_root.filePath(QString::number(++m_made));
        embedded::createDatabase(dir,
                                 {embedded::Content::Demo, 1, QStringLiteral("Review-Pass-1")});
        // Opens the demo database just created; the bridge below is built on this connection.
        m_db = embedded::openDataConnection(dir);
        m_bridge = std::make_unique<tsql::Bridge>(m_db.get());
    }
    // Composes, sends and reads the named columns in one step; an empty columns string suits
    // writes, whose rows are not read.
    QStringList run(const char* tsql, const Values& values, const QString& columns) {
        return cells(send(compose(QString::fromUtf8(tsql), values)), columns);
    }

private slots:
    // The first demo database serves all read cases, which write nothing; the writing tests each
    // call freshDemo again.
    void initTestCase() {
        QVERIFY(m_root.isValid());
        freshDemo();
    }

    // Read statements: the rows in the order SQL Server returns them.
    void readsGiveTheServersRows_data() {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QStringList>("expected");
        // Each case's text is composed when the data is built, so the test function gets final
        // T-SQL and m_sent records that exact text.
        const auto row = [](const char* name, const char* tsql, const Values& values,
                            const char* columns, const QStringList& expected) {
            QTest::newRow(name) << compose(QString::fromUtf8(tsql), values)
                                << QString::fromUtf8(columns) << expected;
        };
        // The year and the person number arrive quoted; both columns are numbers.
        row("tree of an assistant",
            "select  d1.depyr_id as depyr_id1, d1.dep_name as dep_name1,d1.d_type,d1.dep_level,"
            "d1.aa_flag,d1.s1_class , d1.dorder,d1.parent,d.d_order,d1.depyr_code,d1.dep_code "
            ",d1.location  from academic..tbZT_DEPYEAR  d1 join academic..tbzt_depyear d2 on "
            "d1.parent=d2.depyr_id   left outer join  academic..tbZT_DEPYEAR_DTYPE d on "
            "d1.d_type=d.d_type   where d1.year='{cur_rule_year}'  and D1.d_type  in "
            "('X','Y','C','D','B','G')  and d2.d_type not in ('M','P') AND d1.DEPYR_CODE in  "
            "(select pmd.DEPYR_CODE  from   redere_ro..prog_role pr (nolock) join "
            "redere_ro..prog_role_member prm (nolock) on prm.role_ident=pr.ident join "
            "redere_ro..prog_member_depyr  pmd(nolock)  on  pmd.member_ident = prm.ident  where  "
            "pr.ver_ident=0 and pr.role_name='課務系統使用人員'and prm.user_ident='{user_ident}'  "
            "and pmd.year='{cur_rule_year}' ) and  d1.DEP_CODE not in "
            "('GC__','EP__','ETH_','TH__','TC__','LB__','CBTH','LC__','CLC_','PEC_') order by  "
            "d1.dep_level, d1.parent, d.d_order , d1.dorder",
            {{QStringLiteral("cur_rule_year"), QStringLiteral("115")},
             {QStringLiteral("user_ident"), QStringLiteral("1003")}},
            "depyr_id1|d_type",
            {"1168|D", "1171|D", "1174|D", "1196|D", "1169|B", "1172|B", "1175|B", "1197|B",
             "1176|G", "1177|G"});
        // Type ids are given as quoted texts in the IN list and come back sorted by
        // program_type_id.
        row("program types of a college",
            "select * from tavo_dbase..rule_program_type  where program_type_id in ('1','3','4') "
            "order by program_type_id",
            {}, "program_type_id", {"1", "3", "4"});
        // Own and foundation programs; the tie at program_seq 10 is broken by
        // program_id only for this comparison's sake.
        row("program list", programList, unit115, "program_seq|program_id|program_credit",
            {"10|1150000001|12", "10|1150000003|23", "20|1150000004|15", "30|1150000005|15",
             "40|1150000006|15"});
        // The maximum id over the quoted filters is the demo's highest program of the unit,
        // 1150000006.
        row("newest program",
            "select max(program_id) as str_program_id  from  tavo_dbase..rule_program_basic where "
            "rule_year='{cur_rule_year}' and dep_id='{cur_dep_id}' and  "
            "depyr_code='{cur_depyr_code}'",
            unit115, "str_program_id", {"1150000006"});
        // A text column against a bare number: SQL Server converts the text.
        row("departments of a foundation program",
            "select a.rule_year , a.depyr_code as college_depyr_code ,b.ident, a.program_id, "
            "a.program_name,  b.class_id,c.depyr_code as depyr_code, c.short_name, c.dep_name, "
            "b.program_credit  from tavo_dbase..rule_program_basic as a  (nolock)  join "
            "tavo_dbase..rule_college_use as b  (nolock)   on a.dep_id=b.college_id   and "
            "a.rule_year=b.rule_year and  a.depyr_code=b.college_depyr_code   and "
            "a.program_id=b.program_id join  ( select "
            "depa.year,depa.dep_code,depa.depyr_code,depa.dep_name, depb.short_name  from  "
            "academic..tbzt_depyear as depa    (nolock)  join tavo_dbase..sub_class depb   "
            "(nolock)  on   depa.year='{cur_rule_year}' and  depa.dep_code=depb.class_id) as c   "
            "on b.rule_year=c.year and  b.depyr_code=c.depyr_code   where a.program_type_id=1 and "
            "  a.rule_year='{cur_rule_year}' and   a.dep_id='{cur_dep_id}' and   "
            "a.depyr_code='{cur_depyr_code}' order by a.program_id,a.dep_id,b.class_id",
            {{QStringLiteral("cur_rule_year"), QStringLiteral("115")},
             {QStringLiteral("cur_dep_id"), QStringLiteral("SE__")},
             {QStringLiteral("cur_depyr_code"), QStringLiteral("SE__115B0001")}},
            "class_id|program_credit", {"CHE_|9", "CSI_|9", "MAT_|12", "PHY_|12"});
        // right() of a number is text; compared with a number it converts back.
        row("credits of the foundation program",
            "SELECT min(program_credit) AS min_credit,max(program_credit) as max_credit FROM "
            "TAVO_DBASE..rule_college_use where rule_year='{cur_rule_year}' and "
            "college_depyr_code='{cur_depyr_code}' and right(program_id,7)=00000001",
            {{QStringLiteral("cur_rule_year"), QStringLiteral("115")},
             {QStringLiteral("cur_depyr_code"), QStringLiteral("SE__115B0001")}},
            "min_credit|max_credit", {"9|12"});
        // Here the year is a bare number against rule_year while the other filters stay quoted;
        // 495 is the highest relation ident of program 1150000003.
        row("newest subject row, year bare",
            "select max(ident) as str_ident from tavo_dbase..rule_program_relation where "
            "rule_year={cur_rule_year} and program_id='{program_id}' and dep_id='{cur_dep_id}' "
            "and depyr_code='{cur_depyr_code}'",
            with(unit115, {{QStringLiteral("program_id"), QStringLiteral("1150000003")}}),
            "str_ident", {"495"});
        // Credits typed with a leading zero still equal the stored number.
        row("same name and credits",
            "select a.* from tavo_dbase..rule_subject as a join academic..tbzt_depyear as b on "
            "a.depyr_code=b.depyr_code join academic..tbzt_depyear as c on b.parent=c.depyr_id "
            "where a.rule_year='{cur_rule_year}' and a.subject_name='{subject_name}' and "
            "a.subject_credit ='{subject_credit}' and ((b.D_TYPE='B' ) OR (b.D_TYPE='G' AND "
            "C.D_TYPE='B'))",
            {{QStringLiteral("cur_rule_year"), QStringLiteral("115")},
             {QStringLiteral("subject_name"), QStringLiteral("統計學")},
             {QStringLiteral("subject_credit"), QStringLiteral("03")}},
            "dep_id|subject_id", {"MAT_|MA219", "ECO_|EC204"});
        // One set of values serves both the subject grid and the detail report, so the two differ
        // only in their texts.
        const Values program4 =
            with(unit115, {{QStringLiteral("program_id"), QStringLiteral("1150000004")}});
        // Four of the program's subjects form its choose-2-of-4 group; one has
        // no course code.
        row("subject grid", subjectGrid, program4, "subject_id|subject_n|subject_m",
            {"MA309|NULL|NULL", "MA310|4|2", "MA311|NULL|NULL", "MA312|4|2", "MA413|4|2", "|4|2"});
        // Ordered by h.seq, the subjects outside any group (NULL seq) come first, since SQL Server
        // sorts NULL lowest ascending; hence MA309 and MA311 lead here, unlike in the grid.
        row("detail report", detailReport, program4, "subject_id|subject_n|seq",
            {"MA309|NULL|NULL", "MA311|NULL|NULL", "MA310|4|1", "MA312|4|1", "MA413|4|1", "|4|1"});
        // The class's own programs, three of them a choose-2-of-3 group, and
        // the college's foundation program; sorted as the program list.
        row("browser programs", browserPrograms, unit115,
            "program_id|program_credit|program_n|program_m",
            {"1150000001|12|NULL|NULL", "1150000003|23|NULL|NULL", "1150000004|15|3|2",
             "1150000005|15|3|2", "1150000006|15|3|2"});
        // Lists each class of the year with a subject of that name and 3 credits; the quoted '3'
        // meets a number column.
        row("overlap list", overlapList,
            {{QStringLiteral("cur_rule_year"), QStringLiteral("115")},
             {QStringLiteral("subject_name"), QStringLiteral("微積分(一)")},
             {QStringLiteral("subject_credit"), QStringLiteral("3")}},
            "dep_id|depyr_code",
            {"SE__|SE__115B0001", "CHE_|CHE_115B0001", "ECO_|ECO_115B0001", "MAT_|MAT_115B0001",
             "PHY_|PHY_115B0001", "CSI_|CSI_115G0101"});
    }
    // Gets the text, the columns to read and the expected rows of each case built above.
    void readsGiveTheServersRows() {
        QFETCH(QString, tsql);
        QFETCH(QString, columns);
        QFETCH(QStringList, expected);
        // Reads only the named columns, so extra or reordered select columns elsewhere do not
        // affect the check.
        QStringList rows = cells(send(tsql), columns);
        const QByteArrayView tag(QTest::currentDataTag());
        // Only these two tags have ties in their ORDER BY, so their rows are sorted as strings,
        // and their expected lists are written in that sorted order.
        if (tag == "program list" || tag == "browser programs")
            std::sort(rows.begin(), rows.end());
        // For every other tag the bridge's own order must match exactly.
        QCOMPARE(rows, expected);
    }

    // A text that is no number, compared with or stored into a number column,
    // is a conversion error on SQL Server.
    void textThatIsNoNumberFails_data() {
        QTest::addColumn<QString>("tsql");
        // "3a" is compared with the number column subject_credit, which must fail rather than
        // match nothing.
        QTest::newRow("overlap list, credit typed as text")
            << compose(QString::fromUtf8(overlapList),
                       {{QStringLiteral("cur_rule_year"), QStringLiteral("115")},
                        {QStringLiteral("subject_name"), QStringLiteral("微積分(一)")},
                        {QStringLiteral("subject_credit"), QStringLiteral("3a")}});
        // The credits "15a" are stored into the number column program_credit, so the update must
        // throw.
        QTest::newRow("program credits on update")
            << compose(QString::fromUtf8(programUpdate),
                       programFields(QStringLiteral("1150000004"), QStringLiteral("3"),
                                     QStringLiteral("15a")));
        // The least credits are written as a text that is no number, so this update must throw as
        // well.
        QTest::newRow("least credits of a subject group") << compose(
            QStringLiteral("update tavo_dbase..rule_subject_selmas with (rowlock) set "
                           "subject_n='{N}', subject_m='{M}', least_credit='{least_credit}', "
                           "update_date=getdate() where rule_year='{cur_rule_year}' and "
                           "dep_id='{cur_dep_id}' and depyr_code='{cur_depyr_code}' and "
                           "program_id='{program_id}' and subject_selmas_id='{subject_selmas_id}'"),
            with(unit115, {{QStringLiteral("N"), QStringLiteral("3")},
                           {QStringLiteral("M"), QStringLiteral("2")},
                           {QStringLiteral("least_credit"), QStringLiteral("六")},
                           {QStringLiteral("program_id"), QStringLiteral("1150000004")},
                           {QStringLiteral("subject_selmas_id"), QStringLiteral("1150000002")}}));
    }
    // Each case must throw DbError; any result at all fails the test.
    void textThatIsNoNumberFails() {
        QFETCH(QString, tsql);
        QVERIFY_THROWS_EXCEPTION(DbError, send(tsql));
    }

    // SQL Server converts an empty text to 0 for int and float: stored, it is
    // 0; compared, it matches 0.
    void emptyTextIsZero_data() {
        // Each case writes, then reads a single column named v, whose cells are joined and
        // compared with expected.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("expected");
        // The agree count is given as '' and the read-back expects 0.
        QTest::newRow("agree count of an administrator's update")
            << compose(
                   QStringLiteral("update tavo_dbase..rule_program_relation with (rowlock) set "
                                  "subject_level='{subject_level}', subject_seme='{subject_seme}', "
                                  "subject_must_sele='{subject_must_sele}', "
                                  "subject_agree_count='{subject_agree_count}', "
                                  "subject_note='{subject_note}', update_date=getdate(), "
                                  "updater={user_ident} where rule_year={cur_rule_year} and "
                                  "dep_id='{cur_dep_id}' and depyr_code='{cur_depyr_code}' and "
                                  "program_id='{program_id}' and ident ='{det_old_rel_ident}'"),
                   with(unit115, {{QStringLiteral("subject_level"), QStringLiteral("一")},
                                  {QStringLiteral("subject_seme"), QStringLiteral("上")},
                                  {QStringLiteral("subject_must_sele"), QStringLiteral("必")},
                                  {QStringLiteral("subject_agree_count"), QString()},
                                  {QStringLiteral("subject_note"), QString()},
                                  {QStringLiteral("user_ident"), QStringLiteral("1001")},
                                  {QStringLiteral("program_id"), QStringLiteral("1150000003")},
                                  {QStringLiteral("det_old_rel_ident"), QStringLiteral("488")}}))
            << QStringLiteral("select subject_agree_count as v from "
                              "tavo_dbase..rule_program_relation where ident=488")
            << QStringLiteral("0");
        // The key is the year times 10000000 plus the procedure's key, e.g. 115 * 10000000 + 3 =
        // 1150000003; the program_id written as '' is expected to read back as 0.
        QTest::newRow("subject group without a program")
            << compose(QStringLiteral(
                           "declare @pkey int ,@s1 int exec ACADEMIC..pGetUniqueKey 710,7, 1, "
                           "@pkey output select @s1='{cur_rule_year}' select "
                           "@pkey=@s1*10000000+@pkey insert tavo_dbase..rule_subject_selmas "
                           "(subject_selmas_id, rule_year, dep_id, depyr_code, program_id, "
                           "subject_n, subject_m ,least_credit,create_date, update_date) "
                           "values(@pkey,'{cur_rule_year}','{cur_dep_id}','{cur_depyr_code}',"
                           "'{program_id}','{N}','{M}','{least_credit}',getdate(),getdate()) "
                           "select pkey=@pkey"),
                       with(unit115, {{QStringLiteral("program_id"), QString()},
                                      {QStringLiteral("N"), QStringLiteral("3")},
                                      {QStringLiteral("M"), QStringLiteral("0")},
                                      {QStringLiteral("least_credit"), QStringLiteral("6")}}))
            << QStringLiteral("select program_id as v from tavo_dbase..rule_subject_selmas "
                              "where subject_selmas_id=(select max(subject_selmas_id) from "
                              "tavo_dbase..rule_subject_selmas)")
            << QStringLiteral("0");
        // A subject of no credits (added as the client adds one), then the
        // overlap list with the credit field emptied.
        QTest::newRow("overlap list, credit field empty")
            << compose(
                   QStringLiteral(
                       "BEGIN TRANSACTION declare @pkey int ,@s1 int exec "
                       "ACADEMIC..pGetUniqueKey 700,0, 1, @pkey output select "
                       "@s1='{cur_rule_year}' select @pkey=@s1*10000000+@pkey insert into "
                       "tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id,depyr_code, "
                       "subject_id, subject_name,subject_engname, subject_credit, "
                       "subject_eptype, create_date, update_date) values( "
                       "@pkey,{cur_rule_year},'{cur_dep_id}','{cur_depyr_code}','','{subject_"
                       "name}','{subject_engname}',{subject_credit},'', getdate(), getdate()) "
                       "IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN "
                       "END insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                       "depyr_code,program_id, subject_sysno , subject_level, subject_seme, "
                       "subject_must_sele, subject_note, subject_seq, create_date, "
                       "update_date) values({cur_rule_year},'{cur_dep_id}','{cur_depyr_code}',"
                       "'{program_id}', @pkey,'一','上','必','',90, getdate(), getdate()) IF "
                       "(@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN END "
                       "COMMIT TRANSACTION select @pkey as pkey"),
                   with(unit115,
                        {{QStringLiteral("subject_name"), QStringLiteral("服務學習")},
                         {QStringLiteral("subject_engname"), QStringLiteral("Service Learning")},
                         {QStringLiteral("subject_credit"), QStringLiteral("0")},
                         {QStringLiteral("program_id"), QStringLiteral("1150000003")}}))
            << compose(QString::fromUtf8(overlapList),
                       {{QStringLiteral("cur_rule_year"), QStringLiteral("115")},
                        {QStringLiteral("subject_name"), QStringLiteral("服務學習")},
                        {QStringLiteral("subject_credit"), QString()}})
                   .replace(QStringLiteral("select a.rule_year,"),
                            QStringLiteral("select a.dep_id as v, a.rule_year,"))
            << QStringLiteral("MAT_");
    }
    // Each case writes, so it gets a database of its own before its write runs.
    void emptyTextIsZero() {
        QFETCH(QString, write);
        QFETCH(QString, read);
        QFETCH(QString, expected);
        freshDemo();
        // Whatever happens ends up as one text: the joined v values, "<no row>", or the error
        // message.
        QString got;
        try {
            send(write);
            const QStringList values = cells(send(read), QStringLiteral("v"));
            // Several rows would be joined by commas and so fail against a single expected value.
            got = values.isEmpty() ? QStringLiteral("<no row>") : values.join(u',');
        } catch (const DbError& e) {
            // An error's message becomes the compared value, so a failed conversion shows up as
            // its message in the mismatch report.
            got = e.message();
        }
        QCOMPARE(got, expected);
    }

    // Order numbers are numbers: saved as quoted texts they still sort and
    // take their maximum as numbers; a program added with a bare type code and
    // credits reads back as the type text and the number.
    void programsAddAndOrderAsNumbers() {
        // This test writes, so it starts from a fresh demo database.
        freshDemo();
        const Values unit = unit115;
        // Adds a program with the type 3 and the credits 12.5 bare, but its order number '50'
        // quoted.
        run("declare @pkey int  ,@s1 int  exec ACADEMIC..pGetUniqueKey 710,4, 1, @pkey output  "
            "select @s1='{cur_rule_year}' select @pkey=@s1*10000000+@pkey insert into "
            "tavo_dbase..rule_program_basic  (program_id, rule_year, dep_id, depyr_code, "
            "program_type_id,  program_must_sele,  program_credit, program_name, program_engname,  "
            "program_memo,program_engmemo, program_note,unit_level,  program_dep_id,  "
            "program_seq,  create_date, update_date,program_dna)  values( "
            "@pkey,{rule_year},'{cur_dep_id}','{cur_depyr_code}',{type},'{must_sele}',{credit},"
            "'{name}','{engname}','{memo}','{engmemo}','{note}','{cur_unit_kind}','{program_dep_"
            "id}','{seq}',getdate(),getdate(),@pkey)",
            with(unit, {{QStringLiteral("rule_year"), QStringLiteral("115")},
                        {QStringLiteral("type"), QStringLiteral("3")},
                        {QStringLiteral("must_sele"), QStringLiteral("選")},
                        {QStringLiteral("credit"), QStringLiteral("12.5")},
                        {QStringLiteral("name"), QStringLiteral("數學建模學程")},
                        {QStringLiteral("engname"), QStringLiteral("Modelling")},
                        {QStringLiteral("memo"), QString()},
                        {QStringLiteral("engmemo"), QString()},
                        {QStringLiteral("note"), QString()},
                        {QStringLiteral("cur_unit_kind"), QStringLiteral("系")},
                        {QStringLiteral("program_dep_id"), QString()},
                        {QStringLiteral("seq"), QStringLiteral("50")}}),
            QString());
        const QStringList newest =
            run("select max(program_id) as str_program_id  from  tavo_dbase..rule_program_basic "
                "where rule_year='{cur_rule_year}' and dep_id='{cur_dep_id}' and  "
                "depyr_code='{cur_depyr_code}'",
                unit, QStringLiteral("str_program_id"));
        // The new program must be the unit's only maximum, one row.
        QCOMPARE(newest.size(), 1);
        const QString added = newest.first();
        // A lexical comparison, which matches numeric order for ids of the same ten digits like
        // those here.
        QVERIFY(added.startsWith(QLatin1String("115")) && added > QLatin1String("1150000006"));

        // Saved order, as the ordering page writes it: the tenth place and more.
        const QStringList order = {added, QStringLiteral("1150000006"),
                                   QStringLiteral("1150000005"), QStringLiteral("1150000004"),
                                   QStringLiteral("1150000003")};
        // Order numbers go out quoted as 70, 80, 90, 100 and 110; as texts "100" and "110" would
        // sort before "70", so only numeric handling keeps this order.
        for (int a = 0; a < order.size(); ++a)
            run("update tavo_dbase..rule_program_basic with (rowlock)  set program_seq='{seq}' "
                "where program_id='{program_id}'",
                {{QStringLiteral("seq"), QString::number((a + 7) * 10)},
                 {QStringLiteral("program_id"), order[a]}},
                QString());
        // The maximum must be 110; a text maximum would give "90".
        QCOMPARE(run("select max(isnull(program_seq,0)) as str_m  from "
                     "tavo_dbase..rule_program_basic where rule_year='{cur_rule_year}' and "
                     "dep_id='{cur_dep_id}' and depyr_code='{cur_depyr_code}'",
                     unit, QStringLiteral("str_m")),
                 QStringList{QStringLiteral("110")});
        // The program list sorts by program_seq within the unit, so the five reordered programs
        // come back in the saved order.
        QStringList listed = run(programList, unit, QStringLiteral("program_id"));
        listed.removeAll(QStringLiteral("1150000001")); // the foundation program keeps its place
        QCOMPARE(listed, order);

        // Update: the type bare, the credits quoted.
        run(programUpdate, programFields(added, QStringLiteral("4"), QStringLiteral(" 7.5 ")),
            QString());
        // The bare id meets program_id and the quoted IN list meets the stored type; exactly type
        // 4 must come back.
        QCOMPARE(run("select * from tavo_dbase..rule_program_type  where program_type_id in "
                     "('1','4') and program_type_id = (select program_type_id from "
                     "tavo_dbase..rule_program_basic where program_id = {id})",
                     {{QStringLiteral("id"), added}}, QStringLiteral("program_type_id")),
                 QStringList{QStringLiteral("4")});
        // The credit must have been stored as the number 7.5, so it passes "> 7" and reads back as
        // "7.5".
        QCOMPARE(run("select program_credit from tavo_dbase..rule_program_basic where "
                     "program_id='{id}' and program_credit > 7",
                     {{QStringLiteral("id"), added}}, QStringLiteral("program_credit")),
                 QStringList{QStringLiteral("7.5")});
    }

    // Every statement the tests above sent, again in their order on a fresh
    // demo database: translated as written (then undone) and with the
    // constants of the WHERE clause carried into its derived tables, it
    // gives the same columns and rows, or the same error.
    void pushedConstantsChangeNoResult() {
        // Has nothing to replay when run without the other slots, e.g. when it alone is selected.
        if (m_sent.isEmpty())
            QSKIP("replays the statements the other tests of this program send");
        // A snapshot of the texts; outcome calls the bridge directly, so the replay adds nothing
        // to m_sent.
        const QStringList sent = m_sent;
        // All recorded texts, including those first run on different databases, replay in order on
        // one fresh database; each pair of runs below starts from the same state.
        freshDemo();
        // Renders a header of column names and then each row, or "error: " and the message, so
        // successes and failures compare alike.
        const auto outcome = [this](const QString& tsql) -> QString {
            try {
                const ResultSet r = m_bridge->run(tsql);
                // Column names are part of the compared text, so a renamed or dropped column
                // differs even when the rows agree.
                QStringList lines{r.columns.join(u'|')};
                for (const QVariantList& row : r.rows) {
                    QStringList values;
                    for (const QVariant& v : row)
                        values.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
                    lines.append(values.join(u'|'));
                }
                return lines.join(u'\n');
            } catch (const DbError& e) {
                return u"error: " + e.message();
            }
        };
        for (const QString& tsql : sent) {
            // The savepoint lets the written-as-is run be undone before the pushed run starts from
            // the same state.
            embedded::exec(m_db.get(), "SAVEPOINT as_written");
            m_bridge->setPushConstants(tsql::PushConstants::No);
            const QString asWritten = outcome(tsql);
            // Undoes only the first run's writes; the pushed run then repeats them.
            embedded::exec(m_db.get(), "ROLLBACK TO as_written");
            m_bridge->setPushConstants(tsql::PushConstants::Yes);
            const QString pushed = outcome(tsql);
            // Releasing keeps the pushed run's writes, so the next statement sees the same data
            // the original sequence produced.
            embedded::exec(m_db.get(), "RELEASE as_written");
            // The first statement whose two outcomes differ stops the test with both texts shown.
            QCOMPARE(pushed, asWritten);
        }
    }
};

// QTEST_GUILESS_MAIN runs without a display, since only the database is exercised.
QTEST_GUILESS_MAIN(StatementsTest)
#include "tst_statements.moc"
