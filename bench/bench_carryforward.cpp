// Carrying the largest unit of the benchmark-scale database (a college with its
// foundation program's applications) from 114 into 115: the plan and its one
// batch through the data module and the T-SQL bridge, against the same rows
// inserted by SQL written for SQLite by hand, in one transaction. Each
// carry-out gets a fresh bridge, as a new batch text would.
#include "data/backend.h"
#include "data/carryforward.h"
#include "data/dm.h"
#include "data/embeddeddb.h"
#include "data/embeddedsqlite.h"
#include "data/tsql/bridge.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace kegui;

namespace {

// The data module's backend straight on the bridge, without a login.
class BridgeBackend final : public Backend {
public:
    // Keeps the raw handle so fresh() can make a new bridge on it; the constructor makes the first
    // bridge.
    explicit BridgeBackend(sqlite3* db)
        : m_db(db) {
        fresh();
    }
    // Replaces the bridge, dropping whatever it held from earlier texts. The benchmarks call this
    // while timing is paused.
    void fresh() { m_bridge = std::make_unique<tsql::Bridge>(m_db); }
    // open and close do nothing and isConnected always answers true, so the data module runs on
    // this backend without connection settings.
    void open(const ConnectionSettings&) override {}
    void close() override {}
    bool isConnected() const override { return true; }
    // query and command both go through the current bridge; command discards the rows.
    ResultSet query(const QString& tsql) override { return m_bridge->run(tsql); }
    void command(const QString& tsql) override { m_bridge->run(tsql); }

private:
    // Not owned. The fixture's db must outlive this backend, and it does: dm, the owner, is
    // declared after db and destroyed before it.
    sqlite3* m_db;
    std::unique_ptr<tsql::Bridge> m_bridge;
};

struct Fixture {
    QTemporaryDir dir;
    embedded::SqliteHandle db;
    std::unique_ptr<TDM> dm;
    // Points into the backend that dm owns and is kept only to call fresh(). It stays valid as
    // long as dm does.
    BridgeBackend* backend = nullptr;
    // source is the unit read from year 114 and target its counterpart in 115. substitute() reads
    // source.depId, source.depyrCode and target.depyrCode.
    CarryUnit source;
    CarryUnit target;
    QString failure;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("db"));
        embedded::CreateOptions options;
        options.content = embedded::Content::Scale;
        options.scale = 1;
        // Content::Scale with scale 1 builds the benchmark-scale data at path. The file is then
        // opened as the one connection that both the bridge and the hand-written SQL use.
        embedded::createDatabase(path, options);
        db = embedded::openDataConnection(path);
        auto owned = std::make_unique<BridgeBackend>(db.get());
        backend = owned.get();
        // TDM takes ownership of the backend; backend keeps the raw pointer taken just before the
        // move.
        dm = std::make_unique<TDM>(std::move(owned));

        // The unit of 114 whose programs have the most subject rows anywhere.
        const ResultSet largest = dm->backend().query(QStringLiteral(
            "select top 1 p.dep_id, p.depyr_code, count(*) as n from "
            "tavo_dbase..rule_program_relation r join tavo_dbase..rule_program_basic p on "
            "p.program_id=r.program_id where p.rule_year=114 group by p.dep_id, p.depyr_code "
            "order by n desc"));
        // The query above joins relations to programs on program_id alone and counts per unit of
        // 114, so the unit whose programs have the most relation rows wins. rows[0] is read
        // unchecked, so 114 must have such rows. CarryUnit is filled here with the year "114", the
        // dep id and the depyr code, in that order.
        source = {QStringLiteral("114"), largest.rows[0][0].toString(),
                  largest.rows[0][1].toString()};
        // The target unit in 115 is found through the data module from the source.
        target = counterpartUnit(*dm, source, QStringLiteral("115"));
        // Starts the first run with no target rows, whatever the created database held for the
        // target in 115.
        empty();
    }

    // {dep} becomes the source's dep id, {src} its depyr code and {dst} the target's depyr code.
    // target.depId is never substituted, so the hand-written inserts take dep_id from the source
    // rows.
    QString substitute(QString sql) const {
        return sql.replace(QStringLiteral("{dep}"), source.depId)
            .replace(QStringLiteral("{src}"), source.depyrCode)
            .replace(QStringLiteral("{dst}"), target.depyrCode);
    }

    void sqlite(const QString& sql) const {
        // Runs straight on the SQLite connection, not through the bridge, with the placeholders
        // filled. The texts passed here hold several statements, from BEGIN to COMMIT.
        embedded::exec(db.get(), substitute(sql).toUtf8().constData());
    }

    // Removes every rule of the target unit in 115, with its applications.
    void empty() const;
    // The rows the target unit holds, per table, as one text.
    QString held() const;
    void handWritten() const;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void Fixture::empty() const {
    // Deletes each child while the rows its subquery reads still exist. Relation rows go while
    // rule_program_basic still lists the target's programs, seldet rows go before their selmas
    // rows, and rule_program_basic goes last. Relation rows are matched by depyr_code or by a
    // target program, so rows filed under other units' depyr codes through college use are removed
    // too.
    sqlite(QStringLiteral(
        "BEGIN;"
        "DELETE FROM tavo_dbase.rule_program_relation WHERE rule_year=115 AND (depyr_code='{dst}' "
        "OR program_id IN (SELECT program_id FROM tavo_dbase.rule_program_basic WHERE "
        "rule_year=115 AND depyr_code='{dst}'));"
        "DELETE FROM tavo_dbase.rule_subject_previous WHERE rule_year=115 AND depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_subject_seldet WHERE subject_selmas_id IN (SELECT "
        "subject_selmas_id FROM tavo_dbase.rule_subject_selmas WHERE rule_year=115 AND "
        "depyr_code='{dst}');"
        "DELETE FROM tavo_dbase.rule_subject_selmas WHERE rule_year=115 AND depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_program_seldet WHERE program_selmas_id IN (SELECT "
        "program_selmas_id FROM tavo_dbase.rule_program_selmas WHERE rule_year=115 AND "
        "depyr_code='{dst}');"
        "DELETE FROM tavo_dbase.rule_program_selmas WHERE rule_year=115 AND depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_program_subject_group WHERE rule_year=115 AND "
        "depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_subject_group WHERE rule_year=115 AND depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_program_subject_use WHERE rule_year=115 AND "
        "college_depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_college_use WHERE rule_year=115 AND "
        "college_depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_subject WHERE rule_year=115 AND depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_basic_definition WHERE rule_year=115 AND "
        "depyr_code='{dst}';"
        "DELETE FROM tavo_dbase.rule_program_basic WHERE rule_year=115 AND depyr_code='{dst}';"
        "COMMIT;"));
}

// Counts through the data module's backend, so every query runs through the bridge in T-SQL
// spelling.
QString Fixture::held() const {
    // The first nine counts are keyed by the target's depyr_code; the next loop adds the two
    // college tables, keyed by college_depyr_code.
    static const char* const tables[] = {
        "rule_basic_definition", "rule_program_basic",         "rule_subject",
        "rule_program_relation", "rule_subject_previous",      "rule_subject_selmas",
        "rule_subject_group",    "rule_program_subject_group", "rule_program_selmas"};
    QStringList counts;
    for (const char* table : tables)
        counts << dm->backend()
                      .query(substitute(QStringLiteral("select count(*) from tavo_dbase..%1 "
                                                       "where rule_year=115 and "
                                                       "depyr_code='{dst}'")
                                            .arg(QLatin1String(table))))
                      .rows[0][0]
                      .toString();
    for (const char* table : {"rule_college_use", "rule_program_subject_use"})
        counts << dm->backend()
                      .query(substitute(QStringLiteral("select count(*) from tavo_dbase..%1 "
                                                       "where rule_year=115 and "
                                                       "college_depyr_code='{dst}'")
                                            .arg(QLatin1String(table))))
                      .rows[0][0]
                      .toString();
    // The twelfth count catches relation rows of target programs filed under other units, which
    // the first count, by depyr_code, misses.
    counts << dm->backend()
                  .query(substitute(
                      QStringLiteral("select count(*) from tavo_dbase..rule_program_relation where "
                                     "rule_year=115 and program_id in (select program_id from "
                                     "tavo_dbase..rule_program_basic where rule_year=115 and "
                                     "depyr_code='{dst}')")))
                  .rows[0][0]
                  .toString();
    // Twelve counts joined by spaces in a fixed order, so main can compare two runs as plain
    // strings. Equal counts do not show that the contents are equal.
    return counts.join(QLatin1Char(' '));
}

// New keys by hand: a map from each old key to the next numbers of its
// counter, then one insert ... select per table through the maps.
void Fixture::handWritten() const {
    // unit picks the source rows of most tables. college picks the rule_college_use and
    // rule_program_subject_use rows by their college columns instead.
    const QString unit = QStringLiteral("rule_year=114 AND dep_id='{dep}' AND depyr_code='{src}'");
    const QString college =
        QStringLiteral("rule_year=114 AND college_id='{dep}' AND college_depyr_code='{src}'");
    // Two statements per key kind. The INSERT numbers the old keys in ascending order after the
    // counter's last_key, offset by 1150000000; only then does the UPDATE move last_key on by that
    // kind's row count. Example: with last_key 40 and old keys 9, 7, 12, key 7 maps to 1150000041,
    // 9 to 1150000042 and 12 to 1150000043, and last_key becomes 43. The count holds only because
    // keymap is emptied first and each kind letter is used once.
    const auto keys = [&](const char* kind, int family, int table, const QString& select) {
        return QStringLiteral("INSERT INTO temp.keymap SELECT '%1', old, 1150000000 + (SELECT "
                              "last_key FROM academic.key_counter WHERE key_family=%2 AND "
                              "table_code=%3) + row_number() OVER (ORDER BY old) FROM (%4);"
                              "UPDATE academic.key_counter SET last_key=last_key+(SELECT count(*) "
                              "FROM temp.keymap WHERE kind='%1') WHERE key_family=%2 AND "
                              "table_code=%3;")
            .arg(QLatin1String(kind))
            .arg(family)
            .arg(table)
            .arg(select);
    };
    // %1 takes the column holding the 114 depyr code. The trace row maps it to a depyr code of
    // 115, and tbZT_DEPYEAR gives that code's DEP_CODE and DEPYR_CODE for the new rows. A row
    // without a trace into 115 drops out of the inner joins.
    const QString trace = QStringLiteral(
        "JOIN academic.tbZT_depyr_year_trace t ON t.yeara=114 AND t.depyr_codea=%1 JOIN "
        "academic.tbZT_DEPYEAR d ON d.DEPYR_CODE=t.depyr_codeb AND d.YEAR=115 ");
    // CREATE TEMP TABLE IF NOT EXISTS keeps keymap on this connection across runs, so it is
    // emptied before the maps are made. Parents are inserted before the rows that name their new
    // keys, and most tables pick rows by keymap joins alone. A rule_subject_previous row whose
    // prerequisite is outside the unit finds no q.new and is dropped, and program_dna keeps the
    // old program_id. The three college-use inserts take the college filter as %1 and a trace join
    // on their own column as %2 to %4. Everything commits together.
    sqlite(
        QStringLiteral("BEGIN;"
                       "CREATE TEMP TABLE IF NOT EXISTS keymap (kind TEXT, old INTEGER, new "
                       "INTEGER, PRIMARY KEY (kind, old));"
                       "DELETE FROM temp.keymap;") +
        keys("p", 710, 4,
             QStringLiteral("SELECT program_id AS old FROM tavo_dbase.rule_program_basic WHERE ") +
                 unit) +
        keys("s", 700, 0,
             QStringLiteral("SELECT subject_sysno AS old FROM tavo_dbase.rule_subject WHERE ") +
                 unit) +
        keys("g", 710, 9,
             QStringLiteral("SELECT subject_group_id AS old FROM tavo_dbase.rule_subject_group "
                            "WHERE ") +
                 unit) +
        keys("c", 710, 7,
             QStringLiteral("SELECT subject_selmas_id AS old FROM "
                            "tavo_dbase.rule_subject_selmas WHERE ") +
                 unit) +
        keys("m", 710, 6,
             QStringLiteral("SELECT program_selmas_id AS old FROM "
                            "tavo_dbase.rule_program_selmas WHERE ") +
                 unit) +
        QStringLiteral(
            "INSERT INTO tavo_dbase.rule_basic_definition (rule_year, dep_id, depyr_code, "
            "bs_general_credit, graduate_credit, bs_must_credit, gc_must_credit, "
            "gc_sport_credit, ep_must_credit, ep_sele_credit, rule_memo, rule_engmemo, "
            "create_date, update_date) SELECT 115, dep_id, '{dst}', bs_general_credit, "
            "graduate_credit, bs_must_credit, gc_must_credit, gc_sport_credit, ep_must_credit, "
            "ep_sele_credit, rule_memo, rule_engmemo, datetime('now'), datetime('now') FROM "
            "tavo_dbase.rule_basic_definition WHERE %1;"
            "INSERT INTO tavo_dbase.rule_program_basic (program_id, rule_year, dep_id, "
            "depyr_code, program_type_id, program_must_sele, program_credit, program_name, "
            "program_engname, program_memo, program_engmemo, program_note, unit_level, "
            "program_dep_id, program_seq, create_date, update_date, program_dna) SELECT p.new, "
            "115, dep_id, '{dst}', program_type_id, program_must_sele, program_credit, "
            "program_name, program_engname, program_memo, program_engmemo, program_note, "
            "unit_level, program_dep_id, program_seq, datetime('now'), datetime('now'), "
            "program_id FROM tavo_dbase.rule_program_basic JOIN temp.keymap p ON p.kind='p' "
            "AND p.old=program_id;"
            "INSERT INTO tavo_dbase.rule_subject (subject_sysno, rule_year, dep_id, depyr_code, "
            "subject_id, subject_name, subject_engname, subject_credit, subject_eptype, "
            "create_date, update_date) SELECT s.new, 115, dep_id, '{dst}', subject_id, "
            "subject_name, subject_engname, subject_credit, subject_eptype, datetime('now'), "
            "datetime('now') FROM tavo_dbase.rule_subject JOIN temp.keymap s ON s.kind='s' AND "
            "s.old=subject_sysno;"
            "INSERT INTO tavo_dbase.rule_subject_group (subject_group_id, rule_year, dep_id, "
            "depyr_code, subject_group_name, subject_group_ename, group_seq, create_date, "
            "update_date) SELECT g.new, 115, dep_id, '{dst}', subject_group_name, "
            "subject_group_ename, group_seq, datetime('now'), datetime('now') FROM "
            "tavo_dbase.rule_subject_group JOIN temp.keymap g ON g.kind='g' AND "
            "g.old=subject_group_id;"
            "INSERT INTO tavo_dbase.rule_subject_selmas (subject_selmas_id, rule_year, dep_id, "
            "depyr_code, program_id, subject_n, subject_m, least_credit, seq, create_date, "
            "update_date) SELECT c.new, 115, dep_id, '{dst}', p.new, subject_n, subject_m, "
            "least_credit, seq, datetime('now'), datetime('now') FROM "
            "tavo_dbase.rule_subject_selmas JOIN temp.keymap c ON c.kind='c' AND "
            "c.old=subject_selmas_id JOIN temp.keymap p ON p.kind='p' AND p.old=program_id;"
            "INSERT INTO tavo_dbase.rule_program_selmas (program_selmas_id, rule_year, dep_id, "
            "depyr_code, program_n, program_m, create_date, update_date) SELECT m.new, 115, "
            "dep_id, '{dst}', program_n, program_m, datetime('now'), datetime('now') FROM "
            "tavo_dbase.rule_program_selmas JOIN temp.keymap m ON m.kind='m' AND "
            "m.old=program_selmas_id;"
            "INSERT INTO tavo_dbase.rule_program_relation (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, subject_level, subject_seme, subject_must_sele, "
            "subject_note, subject_seq, subject_agree_count, updater, create_date, update_date) "
            "SELECT 115, dep_id, '{dst}', p.new, s.new, subject_level, subject_seme, "
            "subject_must_sele, subject_note, subject_seq, subject_agree_count, updater, "
            "datetime('now'), datetime('now') FROM tavo_dbase.rule_program_relation JOIN "
            "temp.keymap p ON p.kind='p' AND p.old=program_id JOIN temp.keymap s ON s.kind='s' "
            "AND s.old=subject_sysno WHERE %1;"
            "INSERT INTO tavo_dbase.rule_subject_previous (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, pre_type, pre_subject_sysno, create_date, update_date) "
            "SELECT 115, dep_id, '{dst}', p.new, s.new, pre_type, q.new, datetime('now'), "
            "datetime('now') FROM tavo_dbase.rule_subject_previous JOIN temp.keymap p ON "
            "p.kind='p' AND p.old=program_id JOIN temp.keymap s ON s.kind='s' AND "
            "s.old=subject_sysno JOIN temp.keymap q ON q.kind='s' AND q.old=pre_subject_sysno "
            "WHERE %1;"
            "INSERT INTO tavo_dbase.rule_subject_seldet (subject_selmas_id, rule_year, "
            "subject_sysno, create_date, update_date) SELECT c.new, 115, s.new, "
            "datetime('now'), datetime('now') FROM tavo_dbase.rule_subject_seldet JOIN "
            "temp.keymap c ON c.kind='c' AND c.old=subject_selmas_id JOIN temp.keymap s ON "
            "s.kind='s' AND s.old=subject_sysno;"
            "INSERT INTO tavo_dbase.rule_program_subject_group (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, subject_group_id, create_date, update_date) SELECT 115, "
            "dep_id, '{dst}', p.new, s.new, g.new, datetime('now'), datetime('now') FROM "
            "tavo_dbase.rule_program_subject_group JOIN temp.keymap p ON p.kind='p' AND "
            "p.old=program_id JOIN temp.keymap s ON s.kind='s' AND s.old=subject_sysno JOIN "
            "temp.keymap g ON g.kind='g' AND g.old=subject_group_id WHERE %1;"
            "INSERT INTO tavo_dbase.rule_program_seldet (rule_year, program_selmas_id, "
            "program_id, create_date, update_date) SELECT 115, m.new, p.new, datetime('now'), "
            "datetime('now') FROM tavo_dbase.rule_program_seldet JOIN temp.keymap m ON "
            "m.kind='m' AND m.old=program_selmas_id JOIN temp.keymap p ON p.kind='p' AND "
            "p.old=program_id;")
            .arg(unit) +
        QStringLiteral(
            "INSERT INTO tavo_dbase.rule_college_use (rule_year, college_id, "
            "college_depyr_code, program_id, class_id, depyr_code, program_credit, create_date, "
            "update_date) SELECT 115, college_id, '{dst}', p.new, d.DEP_CODE, d.DEPYR_CODE, "
            "program_credit, datetime('now'), datetime('now') FROM tavo_dbase.rule_college_use "
            "u JOIN temp.keymap p ON p.kind='p' AND p.old=program_id %2 WHERE %1;"
            "INSERT INTO tavo_dbase.rule_program_relation (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, subject_level, subject_seme, subject_must_sele, "
            "subject_note, subject_seq, subject_agree_count, updater, create_date, update_date) "
            "SELECT 115, d.DEP_CODE, d.DEPYR_CODE, p.new, s.new, r.subject_level, "
            "r.subject_seme, r.subject_must_sele, r.subject_note, r.subject_seq, "
            "r.subject_agree_count, r.updater, datetime('now'), datetime('now') FROM "
            "tavo_dbase.rule_program_relation r JOIN tavo_dbase.rule_college_use u ON "
            "u.rule_year=r.rule_year AND u.class_id=r.dep_id AND u.depyr_code=r.depyr_code AND "
            "u.program_id=r.program_id JOIN temp.keymap p ON p.kind='p' AND p.old=r.program_id "
            "JOIN temp.keymap s ON s.kind='s' AND s.old=r.subject_sysno %3 WHERE u.%1;"
            "INSERT INTO tavo_dbase.rule_program_subject_use (rule_year, college_id, "
            "college_depyr_code, use_dep_id, use_depyr_code, program_id, subject_sysno, "
            "must_sele, create_date, update_date) SELECT 115, college_id, '{dst}', d.DEP_CODE, "
            "d.DEPYR_CODE, p.new, s.new, must_sele, datetime('now'), datetime('now') FROM "
            "tavo_dbase.rule_program_subject_use JOIN temp.keymap p ON p.kind='p' AND "
            "p.old=program_id JOIN temp.keymap s ON s.kind='s' AND s.old=subject_sysno %4 "
            "WHERE %1;"
            "COMMIT;")
            .arg(college, trace.arg(QStringLiteral("u.depyr_code")),
                 trace.arg(QStringLiteral("r.depyr_code")),
                 trace.arg(QStringLiteral("use_depyr_code"))));
}

// Emptying the target and making a fresh bridge happen with timing paused. Each timed run is
// therefore planning plus the batch, on a bridge that has seen nothing. made keeps the last plan's
// made() for the rows counter.
void BM_CarryForward(benchmark::State& state) {
    Fixture& f = fixture();
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.empty();
        f.backend->fresh();
        state.ResumeTiming();
        // The same arguments as in main, so the benchmarks time the plan whose rows main checked.
        const CarryForwardPlan plan = planCarryForward(*f.dm, f.source, f.target, true);
        if (!carryForward(*f.dm, plan))
            state.SkipWithError("the batch was rolled back");
        made = plan.made();
    }
    state.counters["rows"] = made;
}
BENCHMARK(BM_CarryForward)->Unit(benchmark::kMillisecond);

// The batch alone, planned beforehand.
void BM_CarryOut(benchmark::State& state) {
    // Plans while paused and only then makes the fresh bridge, so the statements run during
    // planning do not warm the bridge that runs the batch.
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.empty();
        const CarryForwardPlan plan = planCarryForward(*f.dm, f.source, f.target, true);
        f.backend->fresh();
        state.ResumeTiming();
        if (!carryForward(*f.dm, plan))
            state.SkipWithError("the batch was rolled back");
    }
}
BENCHMARK(BM_CarryOut)->Unit(benchmark::kMillisecond);

void BM_HandWrittenSql(benchmark::State& state) {
    // The same carry-out by the hand-written SQL, with only the emptying paused; neither the
    // bridge nor the data module takes part.
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.empty();
        state.ResumeTiming();
        f.handWritten();
    }
}
BENCHMARK(BM_HandWrittenSql)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Before any benchmark, both ways run once into an empty target and their per-table counts are
    // compared. The program returns 1 if the batch rolls back or the counts differ.
    Fixture& f = fixture();
    // Both ways must make the same rows.
    const CarryForwardPlan plan = planCarryForward(*f.dm, f.source, f.target, true);
    // The whole carry-out is one batch text, and its size is printed before it runs.
    std::printf("batch of %lld characters\n", qlonglong(plan.batch.size()));
    if (!carryForward(*f.dm, plan))
        return 1;
    // Each way's counts are read right after it runs, with the target emptied in between, so both
    // start from no target rows.
    const QString carried = f.held();
    f.empty();
    f.handWritten();
    const QString byHand = f.held();
    // Leaves the target empty again, as the benchmarks expect before their first iteration.
    f.empty();
    std::printf("unit %s: rows per table %s\n", qPrintable(f.source.depyrCode),
                qPrintable(carried));
    if (carried != byHand) {
        std::printf("hand-written SQL made other rows: %s\n", qPrintable(byHand));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
