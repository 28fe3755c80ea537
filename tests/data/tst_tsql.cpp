// The T-SQL bridge on the embedded database: statements and batches as the
// client sends them to SQL Server give the rows SQL Server would give.
#include "data/dberror.h"
#include "data/embeddeddb.h"
#include "data/tsql/bridge.h"
#include "data/tsql/translator.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kegui;

namespace {

// Rows as one text: cells joined by "|", rows by ";", NULL as "~".
QString flat(const ResultSet& r) {
    // An empty ResultSet flattens to "", so an expected "" means no rows; a single row holding one
    // empty text would flatten the same way.
    QStringList rows;
    for (const QVariantList& row : r.rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells.append(v.isNull() ? QStringLiteral("~") : v.toString());
        rows.append(cells.join(u'|'));
    }
    return rows.join(u';');
}

} // namespace

// All slots share one database built in initTestCase and run in declaration order, so rows
// inserted by earlier slots (keys, subjects, rule_prt_tmp lines) remain for later ones. Slots that
// count rows or take keys therefore read the state first and compare against it rather than
// against fixed numbers.
class TsqlTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // m_bridge is given the raw handle from m_db.get(), so the handle must stay open for as long
    // as the bridge exists; cleanupTestCase drops the bridge first.
    embedded::SqliteHandle m_db;
    std::unique_ptr<tsql::Bridge> m_bridge;

    // Runs one whole batch and returns its final result set; errors come out as DbError
    // exceptions.
    ResultSet run(const QString& sql) { return m_bridge->run(sql); }
    QString rows(const QString& sql) { return flat(run(sql)); }
    // table is spliced in as text, so callers pass "table where condition" to count filtered rows;
    // an empty result gives 0 through QList::value's default.
    qlonglong count(const QString& table) {
        return run(u"select count(*) as n from " + table).rows.value(0).value(0).toLongLong();
    }
    // Reads the counter row for a key family and table code. Key tests expect pGetUniqueKey to
    // hand out last_key + 1 and predict their key from this value; a missing row gives 0.
    qlonglong lastKey(int family, int table) {
        return run(QStringLiteral("select last_key from academic..key_counter where "
                                  "key_family=%1 and table_code=%2")
                       .arg(family)
                       .arg(table))
            .rows.value(0)
            .value(0)
            .toLongLong();
    }

private slots:
    // Runs once before the first test: it builds the database in the temporary directory, opens a
    // connection, wraps it in the bridge and inserts the fixture through the bridge itself.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString dir = m_dir.filePath(QStringLiteral("db"));
        embedded::createDatabase(dir, {});
        m_db = embedded::openDataConnection(dir);
        m_bridge = std::make_unique<tsql::Bridge>(m_db.get());
        // Text stored with other case and trailing blanks than it is asked for.
        const char* const fixture[] = {
            "insert into tavo_dbase..sub_class (class_id, short_name, college, dep_level) "
            "values ('ab12', '數學', '理學院', 2)",
            "insert into tavo_dbase..sub_class (class_id, short_name, college, dep_level) "
            "values ('CD34', '物理', '理學院', 1)",
            "insert into tavo_dbase..rule_program_basic (program_id, rule_year, dep_id, "
            "depyr_code, program_name, program_seq, program_credit, program_must_sele) values "
            "(1050000001, 105, 'AB12', 'ab12b  ', 'beta', 20, 12, '必')",
            "insert into tavo_dbase..rule_program_basic (program_id, rule_year, dep_id, "
            "depyr_code, program_name, program_seq, program_credit, program_must_sele) values "
            "(1050000011, 105, 'ab12', 'AB12B', 'Alpha', null, 15.5, '選')",
            "insert into tavo_dbase..rule_program_basic (program_id, rule_year, dep_id, "
            "depyr_code, program_name, program_seq, program_credit, program_must_sele) values "
            "(1040000001, 104, 'CD34', 'CD34B', 'gamma', 10, 9, '選')",
            "insert into tavo_dbase..rule_college_use (rule_year, college_id, college_depyr_code, "
            "program_id, class_id, depyr_code, program_credit) values "
            "(105, 'SC', 'SC01B', 1050000001, 'Ab12 ', 'AB12B', 10)",
            "insert into tavo_dbase..rule_program_type (program_type_id, program_type_name) "
            "values ('01', 'basic'), (' 2', 'advanced')",
            "insert into redere_ro..prog_role (ident, role_name, ver_ident) values "
            "(1, '課務系統使用人員', 0), (2, '課務組', 0), (3, '舊角色', 1)",
            "insert into redere_ro..prog_role_member (ident, role_ident, user_ident) values "
            "(10, 1, 7001), (11, 2, 7001), (12, 3, 7001), (13, 1, 7002)",
        };
        // Later rows rely on the fixture's exact spellings: dep_id 'AB12' and 'ab12', depyr_code
        // 'ab12b  ' with trailing blanks, class_id 'Ab12 ', type id ' 2' with a leading blank, a
        // null program_seq on 1050000011, and a role whose ver_ident is 1.
        for (const char* sql : fixture)
            run(QString::fromUtf8(sql));
    }

    // Constants the outer query fixes a derived table's columns to are written
    // into it, into every arm of a UNION, where that cannot change a row;
    // `edits` are the changes to the translation as written, in pairs (from,
    // to).
    void constantsReachDerivedTables_data() {
        // Each row gives a T-SQL query and the edits that turn its translation without pushed
        // constants into the one with them; an empty list means both translations must be
        // identical.
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QStringList>("edits");
        // The two arms match column by column, but the third column is dep_id in one arm and
        // class_id in the other, so a condition on a.dep_id reaches the second arm as class_id.
        const QString own = QStringLiteral("select rule_year, program_id, dep_id, depyr_code from "
                                           "tavo_dbase..rule_program_basic");
        const QString used = QStringLiteral("select rule_year, program_id, class_id, depyr_code "
                                            "from tavo_dbase..rule_college_use");
        // Blanks on both sides let u sit directly after "from" and before the next clause.
        const QString u = u" (" + own + u" union " + used + u") as a ";
        // The two arms' FROM clauses, with and without the added conditions.
        const auto arms = [](const QString& inOwn, const QString& inUsed) {
            QStringList edits;
            if (!inOwn.isEmpty())
                edits << QStringLiteral("FROM tavo_dbase.rule_program_basic UNION")
                      << u"FROM tavo_dbase.rule_program_basic WHERE " + inOwn + u" UNION";
            if (!inUsed.isEmpty())
                edits << QStringLiteral("FROM tavo_dbase.rule_college_use)")
                      << u"FROM tavo_dbase.rule_college_use WHERE " + inUsed + u')';
            return edits;
        };
        // a.rule_year='105' is quoted, yet reaches both arms as the bare number 105 because
        // rule_year is an integer column; dep_id='ab12' keeps its quotes.
        QTest::newRow("where fixes the union's columns")
            << u"select a.program_id from" + u + u"where a.rule_year='105' and a.dep_id='ab12'"
            << arms(QStringLiteral("rule_year = 105 AND dep_id = 'ab12'"),
                    QStringLiteral("rule_year = 105 AND class_id = 'ab12'"));
        // The constant travels from c.program_id to b.program_id to a.program_id through the inner
        // joins' equalities, so both arms get it.
        QTest::newRow("through a chain of joins")
            << u"select a.program_id from" + u +
                   u"join tavo_dbase..rule_program_basic b on b.program_id = a.program_id join "
                   u"tavo_dbase..rule_college_use c on c.program_id = b.program_id where "
                   u"c.program_id = 1050000001"
            << arms(QStringLiteral("program_id = 1050000001"),
                    QStringLiteral("program_id = 1050000001"));
        // rule_year = 104 comes straight from the ON clause and program_id comes from b, which the
        // where clause fixes; a.depyr_code = b.depyr_code fixes nothing and is not written in.
        QTest::newRow("left-joined union meets the fixed side")
            << u"select b.program_id, a.dep_id from tavo_dbase..rule_program_basic b left join" +
                   u +
                   u"on a.program_id = b.program_id and a.rule_year = 104 and a.depyr_code = "
                   u"b.depyr_code where b.program_id = 1050000011"
            << arms(QStringLiteral("rule_year = 104 AND program_id = 1050000011"),
                    QStringLiteral("rule_year = 104 AND program_id = 1050000011"));
        // The where clause's condition on b is false for an unmatched row, so only matched rows
        // remain and the equality in ON carries the constant to a.
        QTest::newRow("left-joined table the where clause proves present")
            << u"select a.program_id from" + u +
                   u"left join tavo_dbase..rule_program_basic b on b.program_id = a.program_id "
                   u"where b.program_id = 1040000001"
            << arms(QStringLiteral("program_id = 1040000001"),
                    QStringLiteral("program_id = 1040000001"));
        // The arm's own WHERE is kept, put in parentheses and ANDed with the pushed condition so
        // that its OR still binds first; arms() cannot build this edit, so it is spelled out.
        QTest::newRow("arm with a where clause of its own")
            << u"select a.program_id from (" + own + u" union " + used +
                   u" where class_id = 'x' or rule_year = 105) as a where a.rule_year = 105"
            << (QStringList() << QStringLiteral("FROM tavo_dbase.rule_program_basic UNION")
                              << QStringLiteral("FROM tavo_dbase.rule_program_basic WHERE "
                                                "rule_year = 105 UNION")
                              << QStringLiteral("WHERE class_id = 'x' OR rule_year = 105)")
                              << QStringLiteral("WHERE (class_id = 'x' OR rule_year = 105) AND "
                                                "rule_year = 105)"));
        // The outer ON ties x to b, which the where clause fixes. The constants go through x into
        // x's own query as a WHERE on u's columns, and on into both arms of u.
        QTest::newRow("union inside a left-joined derived table")
            << QStringLiteral(
                   "select x.program_name from tavo_dbase..rule_program_basic b left join (select "
                   "u.rule_year, u.program_id, m.program_name from (select rule_year, program_id "
                   "from tavo_dbase..rule_program_basic union select rule_year, program_id from "
                   "tavo_dbase..rule_college_use) as u join tavo_dbase..rule_program_basic m on "
                   "m.program_id = u.program_id) as x on x.program_id = b.program_id and "
                   "x.rule_year = b.rule_year where b.program_id = 1050000001 and b.rule_year = "
                   "105")
            << arms(QStringLiteral("rule_year = 105 AND program_id = 1050000001"),
                    QStringLiteral("rule_year = 105 AND program_id = 1050000001")) +
                   QStringList{QStringLiteral("m.program_id = u.program_id)"),
                               QStringLiteral("m.program_id = u.program_id WHERE u.rule_year = "
                                              "105 AND u.program_id = 1050000001)")};
        // Only e.rule_year is written into g; g.program_id comes from f, the left-joined side
        // inside g, and stays out.
        QTest::newRow("left-joined derived select")
            << QStringLiteral(
                   "select b.program_id, g.program_n from tavo_dbase..rule_program_basic b left "
                   "join (select e.rule_year, e.dep_id, e.program_n, f.program_id from "
                   "tavo_dbase..rule_program_selmas e left join tavo_dbase..rule_program_seldet f "
                   "on e.program_selmas_id = f.program_selmas_id) as g on g.rule_year = "
                   "b.rule_year and g.program_id = b.program_id where b.rule_year = 105 and "
                   "b.dep_id = 'ab12'")
            << QStringList{QStringLiteral("f.program_selmas_id) AS g"),
                           QStringLiteral("f.program_selmas_id WHERE e.rule_year = 105) AS g")};
        // The grouped arm gets no condition; only the plain arm does.
        QTest::newRow("an aggregated arm keeps its rows")
            << QStringLiteral("select a.n from (select rule_year, program_id, count(*) as n from "
                              "tavo_dbase..rule_program_basic group by rule_year, program_id "
                              "union select rule_year, program_id, 0 from "
                              "tavo_dbase..rule_college_use) as a where a.rule_year = 105")
            << arms(QString(), QStringLiteral("rule_year = 105"));
        // own.mid(6) drops the leading "select", so the first arm becomes "select distinct
        // rule_year, ..."; like the grouped arm, it gets no condition.
        QTest::newRow("a distinct arm keeps its rows")
            << u"select a.program_id from (select distinct" + own.mid(6) + u" union " + used +
                   u") as a where a.rule_year = 105"
            << arms(QString(), QStringLiteral("rule_year = 105"));
        // With OR neither column is fixed, so nothing is written in.
        QTest::newRow("or") << u"select a.program_id from" + u +
                                   u"where a.rule_year = 105 or a.dep_id = 'ab12'"
                            << QStringList();
        // A constant on b inside a left join's ON limits only which b rows match, not a, so
        // nothing reaches the union.
        QTest::newRow("constant of a left join's condition")
            << u"select a.program_id, b.program_name from" + u +
                   u"left join tavo_dbase..rule_program_basic b on b.program_id = a.program_id "
                   u"and b.program_id = 1050000011"
            << QStringList();
        // Only literals are pushed; a variable is left where it is.
        QTest::newRow("variable") << u"declare @y int select @y = 105 select a.program_id from" +
                                         u + u"where a.rule_year = @y"
                                  << QStringList();
        // A computed value such as 100 + 5 is not pushed.
        QTest::newRow("computed value")
            << u"select a.program_id from" + u + u"where a.rule_year = 100 + 5" << QStringList();
        // s.class_id is text and a.program_id is a number, so the equality between them does not
        // carry the constant across.
        QTest::newRow("text column linked to a number column")
            << u"select a.program_id from" + u +
                   u"join tavo_dbase..sub_class s on s.class_id = a.program_id where s.class_id = "
                   u"'1050000001'"
            << QStringList();
        // The column d is computed by left() in each arm, so a condition on it is not written into
        // either arm.
        QTest::newRow("computed column of the union")
            << QStringLiteral("select a.d from (select rule_year, left(dep_id, 2) as d from "
                              "tavo_dbase..rule_program_basic union select rule_year, "
                              "left(class_id, 2) from tavo_dbase..rule_college_use) as a where "
                              "a.d = 'ab'")
            << QStringList();
        // A right join keeps every class; where a class's rows need a program
        // of the union, the join is an inner one.
        QTest::newRow("right join whose other side the where clause needs")
            << u"select a.program_id from" + u +
                   u"right join tavo_dbase..sub_class s on s.class_id = a.dep_id where "
                   u"a.rule_year = 105 order by a.program_id"
            << arms(QStringLiteral("rule_year = 105"), QStringLiteral("rule_year = 105"));
        // Here a.rule_year = 105 sits in the right join's ON, where it only decides which programs
        // pair with a class; no condition is pushed.
        QTest::newRow("right join that keeps classes without a program")
            << u"select s.class_id, a.program_id from" + u +
                   u"right join tavo_dbase..sub_class s on s.class_id = a.dep_id and "
                   u"a.rule_year = 105 where s.class_id = 'ab12' order by a.program_id"
            << QStringList();
        // EXCEPT gets no pushed condition in either arm.
        QTest::newRow("except")
            << QStringLiteral("select a.program_id from (select rule_year, program_id from "
                              "tavo_dbase..rule_program_basic except select rule_year, program_id "
                              "from tavo_dbase..rule_college_use) as a where a.rule_year = 105")
            << QStringList();
    }
    // Checks two things: the translated text under each setting, then the rows the bridge returns
    // under each setting.
    void constantsReachDerivedTables() {
        QFETCH(QString, tsql);
        QFETCH(QStringList, edits);
        // Column types are read from the live schema; the Translator is given their address, so
        // types must outlive every translated() call.
        const tsql::ColumnTypes types = tsql::readColumnTypes(m_db.get());
        const auto translated = [&](tsql::PushConstants push) {
            // Only the last statement is taken, since a batch such as the variable row holds
            // several statements and the query comes last.
            return tsql::Translator(tsql, &types, push).translate().statements.last().sql;
        };
        QString expected = translated(tsql::PushConstants::No);
        // Each from-text must occur exactly once, so a replace cannot touch a second spot; the i +
        // 1 test skips an unpaired trailing entry.
        for (int i = 0; i + 1 < edits.size(); i += 2) {
            QCOMPARE(expected.count(edits[i]), 1);
            expected.replace(edits[i], edits[i + 1]);
        }
        QCOMPARE(translated(tsql::PushConstants::Yes), expected);

        // The same query runs through the bridge with pushing off and then on, and the rows must
        // match; the bridge is left with pushing on for the slots that follow.
        m_bridge->setPushConstants(tsql::PushConstants::No);
        const QString asWritten = rows(tsql);
        m_bridge->setPushConstants(tsql::PushConstants::Yes);
        QCOMPARE(rows(tsql), asWritten);
    }

    void statements_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Blanks on both sides let basic be spliced between the column list and the where clause.
        const QString basic = QStringLiteral(" from tavo_dbase..rule_program_basic ");
        // dep_id 'AB12' and 'ab12' both equal 'ab12', and depyr_code 'ab12b  ' and 'AB12B' both
        // equal 'AB12B   '; 1040000001 belongs to CD34.
        QTest::newRow("= ignores case and trailing blanks")
            << u"select program_id" + basic +
                   u"where dep_id='ab12' and depyr_code='AB12B   ' order by program_id"
            << "1050000001;1050000011";
        // A leading blank is not ignored, so ' AB12' matches nothing.
        QTest::newRow("leading blanks count")
            << u"select program_id" + basic + u"where dep_id=' AB12'" << "";
        // 'cd34b ' equals the stored 'CD34B' once case and trailing blanks are folded.
        QTest::newRow("in list on text")
            << u"select program_id" + basic + u"where depyr_code in ('x', 'cd34b ')"
            << "1040000001";
        // The text '104' is converted to the integer 104 before the comparison.
        QTest::newRow("quoted number meets an integer column")
            << u"select program_id" + basic + u"where rule_year='104'" << "1040000001";
        // '' compares as 0. program_seq holds 20, null and 10, and null is greater than nothing,
        // so two rows remain.
        QTest::newRow("empty text meets an integer column as 0")
            << u"select program_id" + basic + u"where program_seq > '' order by 1"
            << "1040000001;1050000001";
        // '' becomes 0, ' 9' becomes 9 and '12.0' becomes 12, matching the credits 9 and 12 but
        // not 15.5.
        QTest::newRow("in list of quoted numbers on a number column")
            << u"select program_id" + basic +
                   u"where program_credit in ('', ' 9', '12.0') order "
                   u"by 1"
            << "1040000001;1050000001";
        // Against a bare number the text column is converted, so '01' equals 1 and ' 2' equals
        // 2.0.
        QTest::newRow("text column meets a bare number as a number")
            << QStringLiteral("select program_type_name from tavo_dbase..rule_program_type "
                              "where program_type_id = 1 or 2.0 = program_type_id order by 1")
            << "advanced;basic";
        // The year-105 dep_ids 'AB12' and 'ab12' and the class_id 'Ab12 ' fold to one value, so
        // the union keeps one row.
        QTest::newRow("union folds case and blanks")
            << QStringLiteral("select count(*) from (select dep_id from "
                              "tavo_dbase..rule_program_basic where rule_year=105 union select "
                              "class_id from tavo_dbase..rule_college_use) as u")
            << "1";
        // Ordering ignores case, giving Alpha, beta, gamma.
        QTest::newRow("order by text ignores case")
            << u"select program_name" + basic + u"order by program_name" << "Alpha;beta;gamma";
        // The alias n names a computed text, and ordering by it folds case the same way.
        QTest::newRow("order by a computed alias ignores case")
            << u"select program_name+'' as n" + basic + u"order by n desc" << "gamma;beta;Alpha";
        // right(program_id, 7) gives the texts '0000001' and '0000011'. Against the number literal
        // 00000001, which is 1, they compare as 1 and 11, so only the two programs ending in
        // 0000001 match.
        QTest::newRow("right() against a number literal")
            << u"select program_id" + basic + u"where right(program_id,7)=00000001 order by 1"
            << "1040000001;1050000001";
        // [ab] is a set matched without regard to case, so 'Alpha' and 'beta' match.
        QTest::newRow("like with a set")
            << u"select program_name" + basic + u"where program_name like '[ab]%' order by 1"
            << "Alpha;beta";
        // [^ab] takes g, _ takes any one character, then "mm" must follow, so only 'gamma' fits.
        QTest::newRow("like with a negated set and _")
            << u"select program_name" + basic + u"where program_name like '[^ab]_mm%'" << "gamma";
        // Both 'ab12b  ' and 'AB12B' match 'ab12b', because the value's trailing blanks are
        // ignored.
        QTest::newRow("like ignores the value's trailing blanks")
            << u"select program_id" + basic + u"where depyr_code like 'ab12b' order by 1"
            << "1050000001;1050000011";
        // A trailing blank in the pattern must be matched, so only the stored 'ab12b  ' fits.
        QTest::newRow("like keeps the pattern's trailing blanks")
            << u"select program_id" + basic + u"where depyr_code like 'ab12b '" << "1050000001";
        // Both classes' college holds 理學; ordering by dep_level puts CD34 (level 1) before ab12
        // (level 2).
        QTest::newRow("like with a value between percents")
            << QStringLiteral("select class_id from tavo_dbase..sub_class where college like "
                              "'%理學%' order by dep_level, class_id")
            << "CD34;ab12";
        // Year 105 has program_seq 20 and null; isnull makes the null 0, so the max is 20.
        QTest::newRow("isnull in an aggregate")
            << u"select max(isnull(program_seq,0)) as str_m" + basic + u"where rule_year=105"
            << "20";
        // No row matches, yet max still returns one row holding NULL, shown as "~".
        QTest::newRow("max over an empty set is null")
            << u"select max(program_id) as str_program_id" + basic + u"where dep_id='none'" << "~";
        // 'a'+'b' joins texts; '2'+3 converts the text and gives 5; 7/2 is integer division and
        // gives 3; 7%3 is 1.
        QTest::newRow("+ joins texts, adds numbers, converts text to a number")
            << QStringLiteral("select 'a'+'b', 1+2, '2'+3, 7/2, 7%3") << "ab|3|5|3|1";
        // Nothing inside the literal is treated as syntax, and its doubled '' reads back as one
        // quote.
        QTest::newRow("string literals are never rewritten")
            << QStringLiteral("select 'isnull(x) tavo_dbase..t with (nolock) [a] @v ''q'' -- "
                              "/*' as t")
            << "isnull(x) tavo_dbase..t with (nolock) [a] @v 'q' -- /*";
        // Brackets, the dbo schema, any case and both hint forms are accepted; each of the three
        // programs meets its sub_class row, with AB12 and ab12 both joining ab12.
        QTest::newRow("three-part names in any spelling, hints dropped")
            << QStringLiteral("select count(*) from [TAVO_DBASE].[dbo].[RULE_PROGRAM_BASIC] a "
                              "(nolock) join Tavo_Dbase.dbo.sub_class as c with (nolock) on "
                              "a.dep_id=c.class_id")
            << "3";
        // The union has three rows for 105/AB12/AB12B: 1050000011 with a null program_seq, and
        // 1050000001 twice, once from the basic table with credit 12 and once from the college
        // table with credit 10, kept apart by credit. The null program_seq sorts first and credit
        // 10 comes before 12; dep_id comes back as each arm stored it.
        QTest::newRow("union in a derived table, left joins")
            << QStringLiteral(
                   "select a.program_id, a.dep_id, b.program_name, d.short_name from (select "
                   "rule_year, program_id, dep_id, depyr_code, program_credit from "
                   "tavo_dbase..rule_program_basic union select rule_year, program_id, "
                   "class_id, depyr_code, program_credit from tavo_dbase..rule_college_use r) "
                   "as a left outer join tavo_dbase..rule_program_basic b (nolock) on "
                   "a.rule_year=b.rule_year and a.program_id=b.program_id left join "
                   "tavo_dbase..sub_class as d (nolock) on a.dep_id=d.class_id where "
                   "a.rule_year='105' and a.dep_id='AB12' and a.depyr_code='AB12B' order by "
                   "d.college, d.dep_level, a.dep_id, a.depyr_code, b.program_seq, "
                   "a.program_credit")
            << "1050000011|ab12|Alpha|數學;1050000001|Ab12 |beta|數學;1050000001|AB12|beta|數學";
        // Only 1050000001 is in rule_college_use; the exists subquery refers to the outer dep_id;
        // that program's credit of 12 lies between 10 and 12.
        QTest::newRow("in and exists with subqueries, between")
            << u"select program_id" + basic +
                   u"where program_id in (select program_id from tavo_dbase..rule_college_use) "
                   u"and exists (select * from tavo_dbase..sub_class where class_id=dep_id) "
                   u"and program_credit between 10 and 12"
            << "1050000001";
        // The null program_seq takes the case's 'none' branch, and convert to varchar(8000) keeps
        // the name whole.
        QTest::newRow("case, convert and is null")
            << u"select case when program_seq is null then 'none' else "
               u"convert(varchar(5), program_seq) end, convert(int, '12'), "
               u"convert(varchar(8000), program_name)" +
                   basic + u"where program_id=1050000011"
            << "none|12|Alpha";
        // not like 'a%' drops Alpha regardless of case, and not in ('ab12') drops dep_id AB12 by
        // the same folding. That leaves 1040000001, whose program_seq of 10 is not null.
        QTest::newRow("not like, not in, is not null")
            << u"select program_id" + basic +
                   u"where program_name not like 'a%' and dep_id not in ('ab12') and "
                   u"program_seq is not null"
            << "1040000001";
    }

    void statements() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(rows(sql), expected);
    }

    // Column lookup by name ignores case and uses the alias or the bare column name without its
    // table prefix. Each value comes back as its column's QVariant type: the integer as LongLong,
    // the credit as Double, the text as QString.
    void resultColumnsAndTypes() {
        const ResultSet r = run(QStringLiteral(
            "select a.program_id, a.program_credit, program_name as name, b.short_name, "
            "b.dep_level from tavo_dbase..rule_program_basic a join tavo_dbase..sub_class b "
            "on a.dep_id = b.class_id where a.program_id = 1050000011"));
        QCOMPARE(r.columnIndex(QStringLiteral("PROGRAM_ID")), 0);
        QCOMPARE(r.columnIndex(QStringLiteral("name")), 2);
        QCOMPARE(r.columnIndex(QStringLiteral("short_name")), 3);
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][0].typeId(), QMetaType::LongLong);
        QCOMPARE(r.rows[0][1].typeId(), QMetaType::Double);
        QCOMPARE(r.rows[0][1].toDouble(), 15.5);
        QCOMPARE(r.rows[0][3].typeId(), QMetaType::QString);
    }

    void todayInStyle11() {
        auto style11 = [](const QDate& d) -> QString {
            // Style 11 is yy/mm/dd, eight characters, padded with two blanks to fill char(10).
            return d.toString(QStringLiteral("yy/MM/dd")) + QStringLiteral("  ");
        };
        // The date is read before and after the query, so a midnight rollover between the readings
        // still passes.
        const QDate before = QDate::currentDate();
        const QString got =
            rows(QStringLiteral("select convert(char(10),getdate(),11) as prt_date"));
        // Around midnight the date may move on between the readings.
        QVERIFY2(got == style11(before) || got == style11(QDate::currentDate()), qPrintable(got));
    }

    // User 7001 belongs to roles 1, 2 and 3, but role 3 has ver_ident 1 and is left out for the
    // argument 0.
    void roleQuery() {
        QCOMPARE(rows(QStringLiteral("exec REDERE_RO..tavo_role_query 0,7001")),
                 QStringLiteral("課務系統使用人員;課務組"));
        // A user in no role gives no rows, not an error.
        QCOMPARE(rows(QStringLiteral("exec REDERE_RO..tavo_role_query 0,9999")), QString());
    }

    // A key batch without its own transaction: the key is the rule year's
    // leading digits and the counter's next number, and it is selected back.
    void uniqueKeyBatch_data() {
        // Both endings return @pkey as a single column named pkey, once in the alias = expression
        // form and once with as.
        QTest::addColumn<QString>("ending");
        QTest::newRow("select pkey=@pkey") << "select  pkey=@pkey";
        QTest::newRow("select @pkey as pkey") << "select @pkey as pkey";
    }

    void uniqueKeyBatch() {
        QFETCH(QString, ending);
        // before is read for each data row, since the first row's batch moves the counter before
        // the second row runs.
        const qlonglong before = lastKey(710, 6);
        const ResultSet r = run(
            u"declare @pkey int, @s1 int  exec ACADEMIC..pGetUniqueKey 710,6, 1, @pkey output  "
            u"select @s1='105' select @pkey=@s1*10000000+@pkey insert "
            u"tavo_dbase..rule_program_selmas (program_selmas_id, rule_year, dep_id, depyr_code, "
            u"program_n, program_m ,create_date, update_date) "
            u"values(@pkey,'105','AB12','AB12B',3,2,getdate(),getdate()) " +
            ending);
        // If last_key was 41, the counter hands out 42 and the key is 105 × 10000000 + 42 =
        // 1050000042.
        const qlonglong key = 1050000000LL + before + 1;
        // The insert adds no result set of its own; only the final select's column comes back.
        QCOMPARE(r.columns, QStringList{QStringLiteral("pkey")});
        QCOMPARE(flat(r), QString::number(key));
        // The counter moves by exactly one for each key taken.
        QCOMPARE(lastKey(710, 6), before + 1);
        QCOMPARE(rows(QStringLiteral("select program_n, program_m from "
                                     "tavo_dbase..rule_program_selmas where program_selmas_id=") +
                      QString::number(key)),
                 QStringLiteral("3|2"));
    }

    // The subject batch: one transaction, a guard after each insert.
    void subjectBatchCommits() {
        // Family 700, table 0 is the counter used for rule_subject keys, which
        // errorRollsBackAndRaises also reads later.
        const qlonglong before = lastKey(700, 0);
        const qlonglong subjects = count(QStringLiteral("tavo_dbase..rule_subject"));
        const ResultSet r = run(QStringLiteral(
            "BEGIN TRANSACTION declare @pkey int ,@s1 int exec ACADEMIC..pGetUniqueKey 700,0, "
            "1, @pkey output select @s1='105' select @pkey=@s1*10000000+@pkey insert into "
            "tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id,depyr_code, subject_id, "
            "subject_name,subject_engname, subject_credit, subject_eptype, create_date, "
            "update_date) values( @pkey,105,'AB12','AB12B','M101','微積分','Calculus',3,'1', "
            "getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK "
            "TRANSACTION RETURN END insert into tavo_dbase..rule_program_relation (rule_year, "
            "dep_id, depyr_code,program_id, subject_sysno , subject_level, subject_seme, "
            "subject_must_sele, subject_note, subject_seq, create_date, update_date) "
            "values(105,'AB12','AB12B','1050000001', @pkey,'1','1','必','',1, getdate(), "
            "getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN "
            "END COMMIT TRANSACTION select @pkey as pkey"));
        // Same derivation as in uniqueKeyBatch: year 105 times 10000000 plus the counter's next
        // number.
        const qlonglong key = 1050000000LL + before + 1;
        QCOMPARE(flat(r), QString::number(key));
        QCOMPARE(count(QStringLiteral("tavo_dbase..rule_subject")), subjects + 1);
        // The join shows that the relation row stored the same @pkey as the subject.
        QCOMPARE(rows(u"select subject_name from tavo_dbase..rule_program_relation r join "
                      u"tavo_dbase..rule_subject s on s.subject_sysno=r.subject_sysno where "
                      u"r.subject_sysno=" +
                      QString::number(key)),
                 QStringLiteral("微積分"));
    }

    // A guard that fires undoes the batch's earlier work and ends it quietly.
    void guardRollsBackQuietly() {
        // The seed row commits on its own before the batch starts.
        run(QStringLiteral("insert tavo_dbase..rule_prt_tmp (dep_id,depyr_code,prt_memo) "
                           "values('G1','G1B','line')"));
        // The first delete matches 'G1' through case folding, removes one row and passes its
        // guard. The second delete finds no row, so its guard rolls back the first delete, and
        // RETURN ends the batch before select 1.
        const ResultSet r = run(QStringLiteral(
            "BEGIN TRANSACTION delete tavo_dbase..rule_prt_tmp where dep_id='g1' IF "
            "(@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN END "
            "delete tavo_dbase..rule_prt_tmp where dep_id='no such' IF (@@ERROR<>0) OR "
            "(@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN END COMMIT TRANSACTION "
            "select 1 as done"));
        // The fired guard ends the batch with no rows and no exception.
        QVERIFY(r.rows.isEmpty());
        // The deleted line is back after the rollback.
        QCOMPARE(count(QStringLiteral("tavo_dbase..rule_prt_tmp where dep_id='G1'")), 1);
        // The connection is usable and outside any transaction afterwards.
        run(QStringLiteral("delete tavo_dbase..rule_prt_tmp where dep_id='G1'"));
        QCOMPARE(count(QStringLiteral("tavo_dbase..rule_prt_tmp where dep_id='G1'")), 0);
    }

    // An SQL error inside the batch's transaction rolls everything back,
    // the key counter included, and is raised.
    void errorRollsBackAndRaises() {
        // Read before the failing batch so the counter's rollback can be checked.
        const qlonglong before = lastKey(700, 0);
        const qlonglong subjects = count(QStringLiteral("tavo_dbase..rule_subject"));
        // 'abc' fails conversion into subject_credit after pGetUniqueKey has already moved the
        // counter inside the transaction.
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            run(QStringLiteral(
                "BEGIN TRANSACTION declare @pkey int ,@s1 int exec ACADEMIC..pGetUniqueKey "
                "700,0, 1, @pkey output select @s1='105' select @pkey=@s1*10000000+@pkey "
                "insert into tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, "
                "subject_name, subject_credit) values (@pkey, 105, 'AB12', 'x', 'abc') IF "
                "(@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN END COMMIT "
                "TRANSACTION select @pkey as pkey")));
        // The counter is back where it was before the batch.
        QCOMPARE(lastKey(700, 0), before);
        QCOMPARE(count(QStringLiteral("tavo_dbase..rule_subject")), subjects);
        // No transaction stays open: the next statement commits on its own.
        run(QStringLiteral("insert tavo_dbase..rule_prt_tmp (dep_id,depyr_code,prt_memo) "
                           "values('E1','E1B','x')"));
        QCOMPARE(count(QStringLiteral("tavo_dbase..rule_prt_tmp where dep_id='E1'")), 1);
    }

    // Batches that differ only in the literals they compare with columns share
    // one translation: each still gets its own rows, and a literal that does
    // not convert the way the first one did is an error as it would be alone.
    void batchesOfOneShape_data() {
        // Rows run in order on one bridge: the first key row sets the shared translation and later
        // rows reuse it.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected"); // "!" for an error
        const QString byKey = QStringLiteral(
            "select program_name from tavo_dbase..rule_program_basic where program_id = '%1'");
        const QString byUnit = QStringLiteral("select program_name from "
                                              "tavo_dbase..rule_program_basic where dep_id = "
                                              "'%1' order by program_id");
        QTest::newRow("a key") << byKey.arg(QStringLiteral("1050000001")) << "beta";
        QTest::newRow("another key") << byKey.arg(QStringLiteral("1050000011")) << "Alpha";
        // Blanks around a quoted number are allowed, as in stored number conversion.
        QTest::newRow("blanks around the key")
            << byKey.arg(QStringLiteral(" 1040000001 ")) << "gamma";
        // '105x' is no number and '1050000001.0' is not an integer; each raises DbError as it
        // would alone.
        QTest::newRow("a key that is no number") << byKey.arg(QStringLiteral("105x")) << "!";
        QTest::newRow("a decimal key") << byKey.arg(QStringLiteral("1050000001.0")) << "!";
        // After the errors, the shared translation still serves the key it first served.
        QTest::newRow("the first key again") << byKey.arg(QStringLiteral("1050000001")) << "beta";
        QTest::newRow("a unit") << byUnit.arg(QStringLiteral("ab12")) << "beta;Alpha";
        QTest::newRow("another unit") << byUnit.arg(QStringLiteral("CD34")) << "gamma";
        // 'a''b' is the text a'b; no unit matches it, so there are no rows and no error.
        QTest::newRow("a unit with a quote") << byUnit.arg(QStringLiteral("a''b")) << "";
    }
    void batchesOfOneShape() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // "!" marks a row that must throw DbError; any other value is the expected flat rows.
        if (expected == u"!")
            QVERIFY_THROWS_EXCEPTION(DbError, run(sql));
        else
            QCOMPARE(rows(sql), expected);
    }

    // A batch that fails on SQLite names its own statement, not that of the
    // batch whose translation it shares.
    void failureNamesTheBatchThatRan() {
        // The 'zz' batch matches nothing and succeeds, which sets the shared translation. The
        // 'ab12' batch would give ab12 the class_id CD34, which already exists, so the UNIQUE
        // constraint fails.
        const QString update = QStringLiteral(
            "update tavo_dbase..sub_class set class_id = 'CD34' where class_id = '%1'");
        run(update.arg(QStringLiteral("zz")));
        // If nothing is thrown, message stays empty and both checks fail.
        QString message;
        try {
            run(update.arg(QStringLiteral("ab12")));
        } catch (const DbError& error) {
            message = error.message();
        }
        QVERIFY2(message.contains(QLatin1String("UNIQUE")), qPrintable(message));
        // The message quotes this batch's 'ab12', not the 'zz' of the first batch.
        QVERIFY2(message.contains(QLatin1String("'ab12'")), qPrintable(message));
    }

    // SQLite names a computed column without alias by its text: the literals
    // there stay in it.
    void unnamedColumnKeepsItsLiteral() {
        // The case expression has no alias, so its column is named by its own text.
        const QString sql = QStringLiteral("select case when class_id = '%1' then 1 else 0 end "
                                           "from tavo_dbase..sub_class where class_id = 'ab12'");
        QVERIFY(run(sql.arg(QStringLiteral("ab12"))).columns.value(0).contains(u"'ab12'"));
        const ResultSet other = run(sql.arg(QStringLiteral("CD34")));
        QVERIFY(other.columns.value(0).contains(u"'CD34'"));
        // class_id 'ab12' is not 'CD34', so the case gives 0 even though the shape is shared.
        QCOMPARE(flat(other), QStringLiteral("0"));
    }

    // Without a transaction of its own every statement is its own unit: what
    // ran before a failing statement stays done.
    void statementsOutsideATransactionStay() {
        // The insert commits on its own; the update then fails to convert 'x' into the integer
        // program_seq and raises.
        QVERIFY_THROWS_EXCEPTION(
            DbError, run(QStringLiteral("insert tavo_dbase..rule_prt_tmp (dep_id,depyr_code,"
                                        "prt_memo) values('S1','S1B','x') update "
                                        "tavo_dbase..rule_program_basic with (rowlock) set "
                                        "program_seq='x' where program_id=1050000001")));
        // The insert stays, and program_seq keeps its value of 20.
        QCOMPARE(count(QStringLiteral("tavo_dbase..rule_prt_tmp where dep_id='S1'")), 1);
        QCOMPARE(rows(QStringLiteral("select program_seq from tavo_dbase..rule_program_basic "
                                     "where program_id=1050000001")),
                 QStringLiteral("20"));
    }

    // Conversions SQL Server refuses are errors here too.
    void conversionErrors_data() {
        // Each row must raise DbError.
        QTest::addColumn<QString>("sql");
        QTest::newRow("text into an int variable")
            << "declare @pkey int ,@s1 int select @s1='105a' select @s1 as s";
        QTest::newRow("text into a number column")
            << "insert tavo_dbase..rule_college_use (rule_year, program_credit) values "
               "(105, 'abc')";
        QTest::newRow("text meets a number in a comparison") << "select 1 where 'abc' = 1";
        // '3a' is no number, while '12.0' against the same column passes in statements.
        QTest::newRow("text that is no number meets a real column")
            << "select program_id from tavo_dbase..rule_program_basic where program_credit='3a'";
        // '105.0' is refused against the integer rule_year, unlike '104'.
        QTest::newRow("decimal text meets an integer column")
            << "select program_id from tavo_dbase..rule_program_basic where rule_year='105.0'";
        QTest::newRow("text variable meets an integer column")
            << "declare @v varchar(10) set @v = '10x' select program_id from "
               "tavo_dbase..rule_program_basic where program_seq = @v";
        // class_id values such as 'ab12' cannot become numbers to meet 12.
        QTest::newRow("text column that is no number meets a bare number")
            << "select class_id from tavo_dbase..sub_class where class_id = 12";
        QTest::newRow("decimal text stored into an integer column")
            << "update tavo_dbase..rule_program_basic set program_seq = '3.0' where "
               "program_id = 1040000001";
        QTest::newRow("convert of a non-number to int") << "select convert(int, '12x')";
        // Division by zero raises DbError rather than giving a row.
        QTest::newRow("division by zero") << "select 1/0";
    }

    void conversionErrors() {
        QFETCH(QString, sql);
        QVERIFY_THROWS_EXCEPTION(DbError, run(sql));
    }

    // A text stored into a number column is converted as SQL Server does:
    // blanks around it allowed, an empty text is 0.
    void textStoredIntoNumberColumns_data() {
        // n and credit are literal source text spliced into both an insert and an update.
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty texts") << "''"
                                     << "''"
                                     << "0|0";
        QTest::newRow("blanks around numbers") << "' 3 '"
                                               << "' 7.5 '"
                                               << "3|7.5";
        QTest::newRow("text variables") << "@t"
                                        << "@t"
                                        << "12|12"; // @t holds '12'
    }

    void textStoredIntoNumberColumns() {
        QFETCH(QString, n);
        QFETCH(QString, credit);
        QFETCH(QString, expected);
        // static keeps counting across data rows, so each row inserts a fresh id: 1059000001, then
        // 1059000002, and so on.
        static int key = 1059000000;
        const QString id = QString::number(++key);
        const QString read = u"select subject_n, least_credit from tavo_dbase..rule_subject_selmas "
                             u"where subject_selmas_id=" +
                             id;
        // @t is declared in each batch that uses it, since each run is its own batch.
        const QString declare = QStringLiteral("declare @t varchar(5) set @t = '12' ");
        run(declare +
            u"insert tavo_dbase..rule_subject_selmas (subject_selmas_id, rule_year, "
            u"subject_n, least_credit) values (" +
            id + u", 105, " + n + u", " + credit + u')');
        QCOMPARE(rows(read), expected);
        // Setting both values to 5 first means the next check sees only what the update stored.
        run(u"update tavo_dbase..rule_subject_selmas set subject_n = 5, least_credit = 5 where "
            u"subject_selmas_id=" +
            id);
        run(declare + u"update tavo_dbase..rule_subject_selmas set subject_n = " + n +
            u", least_credit = " + credit + u" where subject_selmas_id=" + id);
        // The update must convert exactly as the insert did.
        QCOMPARE(rows(read), expected);
    }

    void assignmentConverts() {
        // ' 105 ' converts to 105 when assigned to the int, so @s1*2 is 210.
        QCOMPARE(rows(QStringLiteral("declare @s1 int select @s1=' 105 ' select @s1*2 as v")),
                 QStringLiteral("210"));
        // select v = @v names the column v, and the assigned max is 1040000001.
        QCOMPARE(rows(QStringLiteral("declare @v int select @v = max(program_id) from "
                                     "tavo_dbase..rule_program_basic where rule_year = 104 "
                                     "select v = @v")),
                 QStringLiteral("1040000001"));
        // An assignment from no row leaves the variable as it was.
        QCOMPARE(rows(QStringLiteral("declare @v int set @v = 5 select @v = program_id from "
                                     "tavo_dbase..rule_program_basic where 1 = 0 select @v")),
                 QStringLiteral("5"));
    }

    // Each row gives a construct the bridge refuses and a word that its error message must hold.
    void unsupportedConstructsAreNamed_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("named");
        QTest::newRow("other procedure") << "exec ACADEMIC..sp_other 1"
                                         << "procedure";
        QTest::newRow("unknown database") << "select * from other..t"
                                          << "other";
        QTest::newRow("temporary table") << "select * from #t"
                                         << "temporary table";
        QTest::newRow("function") << "select year(getdate())"
                                  << "function 'year'";
        QTest::newRow("top percent") << "select top 5 percent * from tavo_dbase..sub_class"
                                     << "PERCENT";
        QTest::newRow("table variable") << "declare @t table (a int)"
                                        << "TABLE";
        QTest::newRow("try block") << "begin try select 1 end try"
                                   << "TRY";
        QTest::newRow("statement") << "merge tavo_dbase..sub_class"
                                   << "merge";
        QTest::newRow("select into") << "select * into x from tavo_dbase..sub_class"
                                     << "SELECT ... INTO";
        QTest::newRow("cross apply")
            << "select * from tavo_dbase..sub_class a cross apply tavo_dbase..sub_class b"
            << "CROSS APPLY";
        // An undeclared variable is named in the message.
        QTest::newRow("undeclared variable") << "select @nope"
                                             << "@nope";
        QTest::newRow("unterminated string") << "select 'abc"
                                             << "unterminated";
    }

    void unsupportedConstructsAreNamed() {
        QFETCH(QString, sql);
        QFETCH(QString, named);
        // QFAIL runs only when run returns normally; an exception of a type other than DbError
        // passes out uncaught.
        try {
            run(sql);
            QFAIL("no error raised");
        } catch (const DbError& e) {
            // The match ignores case, so "PERCENT" or "procedure" fits any spelling in the
            // message.
            QVERIFY2(e.message().contains(named, Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }

    // Drops the bridge while the connection it points to is still open.
    void cleanupTestCase() { m_bridge.reset(); }
};

QTEST_GUILESS_MAIN(TsqlTest)
#include "tst_tsql.moc"
