// Carrying a unit's rules of 114 into the planning year 115 of the demo
// database: the preview's counts against what the batch wrote, the conflicts
// with what 115 already holds, a cancel, a failure half-way, a second run
// and who may run it, driven through the real panel.
#include "data/carryforward.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/stringgrid.h"
#include "yeartools/carryforwardpanel.h"

#include <QLabel>
#include <QSignalSpy>

using namespace kegui;
using namespace kegui::test;

namespace {

// The carry is expected to go from college to collegeTarget, as the rulesCopied signal shows, and
// from maths to mathsTarget, as the plan's target shows in staleBatchRollsBack.
const QString college = QStringLiteral("SE__114B0001");
const QString collegeTarget = QStringLiteral("SE__115B0001");
const QString maths = QStringLiteral("MAT_114B0001");
const QString mathsTarget = QStringLiteral("MAT_115B0001");

// SQLite's own SQL that removes every rule of the units in 115, with the
// applications of their foundation programs and the rows copied for them.
void emptyRules(AppFixture& fx, const QStringList& codes) {
    // Builds an SQL list from the codes. For example {SE__115B0001, MAT_115B0001} gives
    // ('SE__115B0001','MAT_115B0001'). Codes are pasted as they are, so they must hold no single
    // quote.
    const QString in =
        QStringLiteral("('") + codes.join(QStringLiteral("','")) + QStringLiteral("')");
    // These are the 115 program ids of the units, for tables whose rows can belong to a unit's
    // program under another unit code.
    const QString programs =
        QStringLiteral("(select program_id from tavo_dbase.rule_program_basic where "
                       "rule_year=115 and depyr_code in %1)")
            .arg(in);
    // Children go before the rows they hang on: seldet before selmas, and relation and previous
    // before their subjects. rule_program_basic goes last because the %2 subquery reads it.
    // Deleting it earlier would empty that subquery and leave the program-linked rows behind.
    for (const QString& statement :
         {QStringLiteral("delete from tavo_dbase.rule_program_relation where rule_year=115 "
                         "and (depyr_code in %1 or program_id in %2)"),
          QStringLiteral("delete from tavo_dbase.rule_subject_previous where rule_year=115 "
                         "and (depyr_code in %1 or program_id in %2)"),
          QStringLiteral("delete from tavo_dbase.rule_subject_seldet where subject_selmas_id "
                         "in (select subject_selmas_id from tavo_dbase.rule_subject_selmas "
                         "where rule_year=115 and depyr_code in %1)"),
          QStringLiteral("delete from tavo_dbase.rule_subject_selmas where rule_year=115 and "
                         "depyr_code in %1"),
          QStringLiteral("delete from tavo_dbase.rule_program_seldet where program_selmas_id "
                         "in (select program_selmas_id from tavo_dbase.rule_program_selmas "
                         "where rule_year=115 and depyr_code in %1)"),
          QStringLiteral("delete from tavo_dbase.rule_program_selmas where rule_year=115 and "
                         "depyr_code in %1"),
          QStringLiteral("delete from tavo_dbase.rule_program_subject_group where "
                         "rule_year=115 and depyr_code in %1"),
          QStringLiteral("delete from tavo_dbase.rule_subject_group where rule_year=115 and "
                         "depyr_code in %1"),
          QStringLiteral("delete from tavo_dbase.rule_program_subject_use where "
                         "rule_year=115 and college_depyr_code in %1"),
          QStringLiteral("delete from tavo_dbase.rule_college_use where rule_year=115 and "
                         "college_depyr_code in %1"),
          QStringLiteral("delete from tavo_dbase.rule_subject where rule_year=115 and "
                         "depyr_code in %1"),
          QStringLiteral("delete from tavo_dbase.rule_basic_definition where rule_year=115 "
                         "and depyr_code in %1"),
          QStringLiteral("delete from tavo_dbase.rule_program_basic where rule_year=115 and "
                         "depyr_code in %1")})
        fx.sqlite(QString(statement)
                      .replace(QStringLiteral("%2"), programs)
                      .replace(QStringLiteral("%1"), in));
}

// Reads the first value of a query as a whole number. A value that is not a number comes back as
// 0.
int number(AppFixture& fx, const QString& tsql) {
    return fx.scalar(tsql).toInt();
}

// What each kind of row of a unit holds in a year, counted in the database.
QList<int> held(AppFixture& fx, const QString& year, const QString& code) {
    // For year 115 and code SE__115B0001 this gives rule_year='115' and depyr_code='SE__115B0001'.
    const QString unit = QStringLiteral("rule_year='%1' and depyr_code='%2'").arg(year, code);
    // A relation row counts only when both its own unit and its program belong to the unit.
    const QString programs =
        QStringLiteral("program_id in (select program_id from tavo_dbase..rule_program_basic "
                       "where %1)")
            .arg(unit);
    // Applications are keyed by the college's code in college_depyr_code, not by depyr_code.
    const QString college =
        QStringLiteral("rule_year='%1' and college_depyr_code='%2'").arg(year, code);
    // The list has one count per kind of row, and its order must match the rows of the preview's
    // grid. Tests compare the two lists position by position and index them by CarryKind. The join
    // with rule_college_use counts the relation rows of the classes a foundation program is
    // applied to, matched on year, class, code and program.
    const QStringList counts = {
        QStringLiteral("tavo_dbase..rule_basic_definition where ") + unit,
        QStringLiteral("tavo_dbase..rule_program_basic where ") + unit,
        QStringLiteral("tavo_dbase..rule_subject where ") + unit,
        QStringLiteral("tavo_dbase..rule_program_relation where %1 and %2").arg(unit, programs),
        QStringLiteral("tavo_dbase..rule_subject_previous where ") + unit,
        QStringLiteral("tavo_dbase..rule_subject_selmas where ") + unit,
        QStringLiteral("tavo_dbase..rule_subject_seldet d join tavo_dbase..rule_subject_selmas "
                       "m on d.subject_selmas_id=m.subject_selmas_id where m.rule_year='%1' and "
                       "m.depyr_code='%2'")
            .arg(year, code),
        QStringLiteral("tavo_dbase..rule_subject_group where ") + unit,
        QStringLiteral("tavo_dbase..rule_program_subject_group where ") + unit,
        QStringLiteral("tavo_dbase..rule_program_selmas where ") + unit,
        QStringLiteral("tavo_dbase..rule_program_seldet d join tavo_dbase..rule_program_selmas "
                       "m on d.program_selmas_id=m.program_selmas_id where m.rule_year='%1' and "
                       "m.depyr_code='%2'")
            .arg(year, code),
        QStringLiteral("tavo_dbase..rule_college_use where ") + college,
        QStringLiteral("tavo_dbase..rule_program_relation r join tavo_dbase..rule_college_use u "
                       "on u.rule_year=r.rule_year and u.class_id=r.dep_id and "
                       "u.depyr_code=r.depyr_code and u.program_id=r.program_id where u.") +
            college,
        QStringLiteral("tavo_dbase..rule_program_subject_use where ") + college};
    QList<int> result;
    for (const QString& from : counts)
        result << number(fx, QStringLiteral("select count(*) as n from ") + from);
    return result;
}

// One administrator's client with the panel on the chosen unit of 114.
class Desk {
public:
    // fx is declared before panel so it is built first, because panel's initializer reads fx.dm()
    // and fx.session().
    AppFixture fx;
    CarryForwardPanel panel;

    // `arrange`: SQLite SQL run before the login.
    explicit Desk(const QString& account = QString(), const QString& arrange = QString())
        : panel(fx.dm(), fx.session()) {
        if (!arrange.isEmpty())
            fx.sqlite(arrange);
        // An empty account logs in as administrator. A failed QVERIFY here only leaves the
        // constructor, but the failure is still recorded for the test.
        if (account.isEmpty())
            QVERIFY(fx.loginAsAdmin());
        else
            QVERIFY(fx.login(account));
    }

    // Chooses the unit in 114 and refreshes the panel so it reads that unit. The prompts are then
    // cleared, so later checks see only the texts of the next action.
    void choose(const QString& code) {
        QVERIFY2(fx.chooseUnit(code, QStringLiteral("114")), qPrintable(code));
        panel.refresh();
        fx.prompt().clear();
    }

    void preview() { click(panel.btn_carry_preview); }

    // The preview's column of the grid of counts.
    QList<int> shown(int column) const {
        // Each cell is read with toInt, so a text that is not a number becomes 0. Column 1 lines
        // up with held() for 114. Column 2 is what the run will make, column 3 is what 115 already
        // has and is kept, and column 4 is what is left out.
        QList<int> values;
        for (const QString& text : gridColumn(panel.adg_carry_count, column))
            values << text.toInt();
        return values;
    }

    // Of the conflict grid, column 1 names the row or class, column 2 the action (such as 加入), and
    // column 3 the reason. Column 0 is empty when there is no conflict.
    QStringList conflicts(int column) const { return gridColumn(panel.adg_carry_conflict, column); }

    // The answer to the confirmation question is set before the click. Success means the
    // completion text was shown, so answering no returns false.
    bool run(bool yes = true) {
        fx.prompt().answer(yes);
        click(panel.btn_carry_run);
        return fx.prompt().texts().contains(QStringLiteral("複製完成!!"));
    }
};

// One zero per kind. This is what held() gives for a unit cleared by emptyRules, and what a
// preview with nothing to make shows.
QList<int> zeros() {
    return QList<int>(carryKinds, 0);
}

} // namespace

class CarryForwardTest : public QObject {
    Q_OBJECT

private slots:
    // The college with its foundation program's applications, then the
    // department: what the preview counted is what 115 holds afterwards, every
    // reference points to a row of 115, and a second run makes nothing.
    void carriesCollegeAndDepartment() {
        Desk desk;
        AppFixture& fx = desk.fx;
        // Both targets are cleared so every count in 115 comes from this run. The next line proves
        // that they are empty.
        emptyRules(fx, {collegeTarget, mathsTarget});
        QCOMPARE(held(fx, QStringLiteral("115"), collegeTarget), zeros());

        desk.choose(college);
        fx.dm().clearStatementLog();
        desk.preview();
        // Because 115 starts empty, column 2 must equal what 114 holds, and the run must leave
        // exactly these counts in 115.
        const QList<int> made = desk.shown(2);
        QCOMPARE(desk.shown(1), held(fx, QStringLiteral("114"), college));
        QVERIFY(desk.conflicts(0).isEmpty());
        // The college has four applications. The join at the college_use check expects the same 4.
        QCOMPARE(made[int(CarryKind::Application)], 4);
        QVERIFY(made[int(CarryKind::ApplicationRow)] > 0);
        QVERIFY(made[int(CarryKind::RequiredSubject)] > 0);

        // The spy is attached before the run. Exactly one signal must come, carrying the target
        // year and code.
        QSignalSpy copied(&desk.panel, &CarryForwardPanel::rulesCopied);
        // The log is cleared after the preview, so statementLog().last() is the run's batch.
        fx.dm().clearStatementLog();
        QVERIFY2(desk.run(), qPrintable(fx.prompt().texts().join('\n')));
        QCOMPARE(held(fx, QStringLiteral("115"), collegeTarget), made);
        QCOMPARE(copied.size(), 1);
        QCOMPARE(copied[0][0].toString(), QStringLiteral("115"));
        QCOMPARE(copied[0][1].toString(), collegeTarget);

        // One batch of its own, keys of the target year.
        const QString batch = fx.dm().statementLog().last();
        // The whole carry is one transaction. Keys come from pGetUniqueKey for year 115 and are
        // combined as year*10000000+key, so key 1 gives 1150000001. This is why new program ids
        // must be at least 1150000000.
        QVERIFY(batch.startsWith(QStringLiteral("BEGIN TRANSACTION declare @s1 int ,@prg1 int")));
        QVERIFY(batch.contains(QStringLiteral(" select @s1='115' exec ACADEMIC..pGetUniqueKey "
                                              "710,4, 1, @prg1 output ")));
        QVERIFY(batch.contains(QStringLiteral(" OR (@prg1 IS NULL) OR ")));
        QVERIFY(batch.contains(QStringLiteral(" select @prg1=@s1*10000000+@prg1,")));
        QVERIFY(batch.endsWith(QStringLiteral("COMMIT TRANSACTION select 1 as done")));

        // Programs continue their sources in order; copied rows point to 115.
        QCOMPARE(fx.scalar(QStringLiteral(
                     "select count(*) from tavo_dbase..rule_program_basic a join "
                     "tavo_dbase..rule_program_basic b on b.program_id=a.program_dna where "
                     "a.rule_year='115' and a.depyr_code='SE__115B0001' and b.rule_year='114' "
                     "and b.depyr_code='SE__114B0001' and a.program_seq=b.program_seq and "
                     "a.program_name=b.program_name and a.program_id>=1150000000")),
                 QString::number(made[int(CarryKind::Program)]));
        // Every relation row in 115 must join a 115 subject of the college and a 115 program.
        // Program rows and application rows together give the count.
        QCOMPARE(fx.scalar(QStringLiteral(
                     "select count(*) from tavo_dbase..rule_program_relation r join "
                     "tavo_dbase..rule_subject s on s.rule_year=r.rule_year and "
                     "s.subject_sysno=r.subject_sysno and s.depyr_code='SE__115B0001' join "
                     "tavo_dbase..rule_program_basic p on p.program_id=r.program_id and "
                     "p.rule_year=r.rule_year where r.rule_year='115'")),
                 QString::number(made[int(CarryKind::ProgramRow)] +
                                 made[int(CarryKind::ApplicationRow)]));
        // All four applications must point to classes that exist in 115 (tbZT_DEPYEAR YEAR=115)
        // and to the college's 115 programs.
        QCOMPARE(fx.scalar(QStringLiteral(
                     "select count(*) from tavo_dbase..rule_college_use u join "
                     "academic..tbZT_DEPYEAR d on d.DEPYR_CODE=u.depyr_code and d.YEAR=115 "
                     "join tavo_dbase..rule_program_basic p on p.program_id=u.program_id and "
                     "p.depyr_code='SE__115B0001' where u.rule_year='115'")),
                 QStringLiteral("4"));
        // Both the subject and its prerequisite must resolve to subjects of 115.
        QCOMPARE(fx.scalar(QStringLiteral(
                     "select count(*) from tavo_dbase..rule_subject_previous v join "
                     "tavo_dbase..rule_subject a on a.subject_sysno=v.subject_sysno and "
                     "a.rule_year=115 join tavo_dbase..rule_subject b on "
                     "b.subject_sysno=v.pre_subject_sysno and b.rule_year=115 where "
                     "v.depyr_code='SE__115B0001'")),
                 QString::number(made[int(CarryKind::Prerequisite)]));

        // The department: its prerequisite on the college's calculus now
        // finds the college's subject of 115, which is joined.
        desk.choose(maths);
        // The department is carried after the college, so its prerequisite on the college's
        // calculus can find the 115 copy.
        desk.preview();
        const QList<int> mathsMade = desk.shown(2);
        // Nothing of the department is left out.
        QCOMPARE(desk.shown(4), zeros());
        QVERIFY(desk.conflicts(2).contains(QStringLiteral("加入")));
        QVERIFY(desk.run());
        QCOMPARE(held(fx, QStringLiteral("115"), mathsTarget), mathsMade);
        QCOMPARE(fx.scalar(QStringLiteral(
                     "select count(*) from tavo_dbase..rule_subject_previous v join "
                     "tavo_dbase..rule_subject b on b.subject_sysno=v.pre_subject_sysno and "
                     "b.rule_year=115 and b.depyr_code='SE__115B0001' where "
                     "v.depyr_code='MAT_115B0001' and b.subject_name='微積分(二)'")),
                 QStringLiteral("1"));
        // No prerequisite of the department is dropped: 115 holds as many as 114.
        QCOMPARE(number(fx, QStringLiteral("select count(*) from tavo_dbase..rule_subject_previous "
                                           "where rule_year=115 and depyr_code='MAT_115B0001'")),
                 number(fx, QStringLiteral("select count(*) from tavo_dbase..rule_subject_previous "
                                           "where rule_year=114 and depyr_code='MAT_114B0001'")));

        // A second run finds everything there and makes nothing.
        for (const QString& code : {college, maths}) {
            // On the second pass over each unit, the preview finds everything already in 115.
            desk.choose(code);
            const QList<int> before =
                held(fx, QStringLiteral("115"), code == college ? collegeTarget : mathsTarget);
            desk.preview();
            QCOMPARE(desk.shown(2), zeros());
            QVERIFY(!desk.panel.btn_carry_run->isEnabled());
            QCOMPARE(desk.panel.lab_carry_notice->text(),
                     QStringLiteral("規劃學年已有這些課規，沒有需要複製的資料"));
            // A disabled button takes no clicks, so the handler is called directly. It must refuse
            // with "請先預覽!!" and write nothing.
            act([&] { desk.panel.btn_carry_runClick(); });
            QCOMPARE(fx.prompt().last(), QStringLiteral("請先預覽!!"));
            QCOMPARE(held(fx, QStringLiteral("115"), code == college ? collegeTarget : mathsTarget),
                     before);
        }
    }

    // What 115 already holds is kept or joined, and a class without a
    // counterpart is left out with everything of it.
    void conflicts() {
        Desk desk;
        AppFixture& fx = desk.fx;
        emptyRules(fx, {collegeTarget, mathsTarget});
        // The core program of maths in 114. A 115 program carrying it as program_dna counts as its
        // continuation.
        const QString core = fx.scalar(QStringLiteral(
            "select program_id from tavo_dbase..rule_program_basic where rule_year=114 and "
            "depyr_code='MAT_114B0001' and program_name='數學核心學程'"));
        // A continuation of the core program already exists in 115, so the preview keeps it
        // (column 3, Program = 1) and copies nothing into it.
        fx.sqlite(QStringLiteral(
                      "insert into tavo_dbase.rule_program_basic (program_id, rule_year, dep_id, "
                      "depyr_code, program_type_id, program_name, program_seq, program_dna) "
                      "values (1159999001, 115, 'MAT_', 'MAT_115B0001', '2', '數學核心學程', 10, "
                      "%1)")
                      .arg(core));
        const QString realCode = fx.scalar(QStringLiteral(
            "select subject_id from tavo_dbase..rule_subject where rule_year=114 and "
            "depyr_code='MAT_114B0001' and subject_name='實變函數論'"));
        // A 115 subject with the same subject_id as 實變函數論 but a different name. The match is by
        // code, so it is joined instead of copied.
        fx.sqlite(QStringLiteral(
                      "insert into tavo_dbase.rule_subject (subject_sysno, rule_year, dep_id, "
                      "depyr_code, subject_id, subject_name, subject_credit) values (1159999002, "
                      "115, 'MAT_', 'MAT_115B0001', '%1', '實變函數論(新)', 3)")
                      .arg(realCode));
        // A 115 group with the same name as a 114 group, to be joined by name.
        fx.sqlite(QStringLiteral("insert into tavo_dbase.rule_subject_group (subject_group_id, "
                                 "rule_year, dep_id, depyr_code, subject_group_name) values "
                                 "(1159999003, 115, 'MAT_', 'MAT_115B0001', '分析學群')"));

        desk.choose(maths);
        desk.preview();
        const QStringList rows = desk.conflicts(1);
        const QStringList reasons = desk.conflicts(3);
        QVERIFY(reasons.contains(QStringLiteral("規劃學年已有延續此學程的學程 1159999001")));
        QVERIFY(reasons.contains(QStringLiteral("規劃學年已有相同科目代碼的科目 1159999002")));
        QVERIFY(reasons.contains(QStringLiteral("規劃學年已有同名的課群/學群 1159999003")));
        QCOMPARE(desk.shown(3)[int(CarryKind::Program)], 1);
        const QList<int> made = desk.shown(2);
        QVERIFY(desk.run());

        // The kept program is not copied again; the joined subject and group
        // are used, not duplicated.
        QCOMPARE(number(fx, QStringLiteral("select count(*) from tavo_dbase..rule_program_basic "
                                           "where rule_year=115 and program_dna=%1")
                                .arg(core)),
                 1);
        QCOMPARE(number(fx, QStringLiteral("select count(*) from tavo_dbase..rule_subject where "
                                           "rule_year=115 and subject_id='%1'")
                                .arg(realCode)),
                 1);
        QCOMPARE(number(fx, QStringLiteral("select count(*) from tavo_dbase..rule_program_relation "
                                           "where rule_year=115 and subject_sysno=1159999002")),
                 1);
        // The joined group is not among those made, so 115 holds made plus the one inserted here.
        QCOMPARE(number(fx, QStringLiteral("select count(*) from tavo_dbase..rule_subject_group "
                                           "where rule_year=115 and depyr_code='MAT_115B0001'")),
                 made[int(CarryKind::SubjectGroup)] + 1);
        QVERIFY(number(fx, QStringLiteral("select count(*) from "
                                          "tavo_dbase..rule_program_subject_group where "
                                          "subject_group_id=1159999003")) > 0);
        // The kept program gets no relation rows from this run.
        QCOMPARE(number(fx, QStringLiteral("select count(*) from tavo_dbase..rule_program_relation "
                                           "where rule_year=115 and program_id=1159999001")),
                 0);
        QVERIFY(!rows.isEmpty());

        // A class of the computer science department without a 115 trace.
        fx.sqlite(QStringLiteral("delete from academic.tbZT_depyr_year_trace where yeara=114 "
                                 "and depyr_codea='CSI_114G0101'"));
        desk.choose(college);
        desk.preview();
        QVERIFY(desk.conflicts(1).contains(QStringLiteral("CSI_114G0101")));
        QCOMPARE(desk.shown(4)[int(CarryKind::Application)], 1);
        QVERIFY(desk.shown(4)[int(CarryKind::ApplicationRow)] > 0);
        QCOMPARE(desk.shown(4)[int(CarryKind::RequiredSubject)], 1);
        const QList<int> collegeMade = desk.shown(2);
        QVERIFY(desk.run());
        QCOMPARE(held(fx, QStringLiteral("115"), collegeTarget), collegeMade);
        // No application for a class under CSI_ is written in 115.
        QCOMPARE(number(fx, QStringLiteral("select count(*) from tavo_dbase..rule_college_use "
                                           "where rule_year=115 and class_id='CSI_'")),
                 0);
    }

    // Cancelling the question, a failure half-way through the batch, and
    // source rows changed after the preview write nothing.
    void writesNothing_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("change"); // SQLite SQL run after the preview
        QTest::addColumn<QString>("told");   // in the texts shown
        QTest::addRow("cancel") << false << QString() << QString();
        // The trigger aborts the first insert into rule_program_relation, after whatever the batch
        // wrote before it. The transaction must undo all of it.
        QTest::addRow("failure half-way")
            << true
            << QStringLiteral("CREATE TRIGGER tavo_dbase.refuse BEFORE INSERT ON "
                              "rule_program_relation BEGIN SELECT RAISE(ABORT, 'refused "
                              "halfway'); END")
            << QStringLiteral("refused halfway");
        // Deletes one of maths' 114 relation rows after the preview, so the source no longer
        // matches the counts that were previewed.
        QTest::addRow("source changed")
            << true
            << QStringLiteral("delete from tavo_dbase.rule_program_relation where ident = "
                              "(select max(ident) from tavo_dbase.rule_program_relation where "
                              "rule_year=114 and program_id in (select program_id from "
                              "tavo_dbase.rule_program_basic where depyr_code='MAT_114B0001'))")
            << QStringLiteral("資料已變動，請確認預覽後再複製!!");
    }
    void writesNothing() {
        QFETCH(bool, confirm);
        QFETCH(QString, change);
        QFETCH(QString, told);
        Desk desk;
        AppFixture& fx = desk.fx;
        // Only maths is cleared, so held() for its target must stay all zeros.
        emptyRules(fx, {mathsTarget});
        desk.choose(maths);
        desk.preview();
        QVERIFY(desk.panel.btn_carry_run->isEnabled());
        if (!change.isEmpty())
            fx.sqlite(change);
        // The key counters are summed before the run. An equal sum afterwards shows that no key
        // was taken, even in the failing case.
        const QString keys =
            fx.scalar(QStringLiteral("select sum(last_key) from academic..key_counter"));
        QSignalSpy copied(&desk.panel, &CarryForwardPanel::rulesCopied);

        QVERIFY(!desk.run(confirm));
        QCOMPARE(held(fx, QStringLiteral("115"), mathsTarget), zeros());
        QCOMPARE(fx.scalar(QStringLiteral("select sum(last_key) from academic..key_counter")),
                 keys);
        QCOMPARE(copied.size(), 0);
        if (told.isEmpty())
            QCOMPARE(fx.prompt().texts().size(), 1); // the question alone
        else
            QVERIFY2(fx.prompt().texts().join('\n').contains(told),
                     qPrintable(fx.prompt().texts().join('\n')));
    }

    // A batch composed before a source row went away is rolled back whole by
    // its row counts.
    void staleBatchRollsBack() {
        Desk desk;
        AppFixture& fx = desk.fx;
        emptyRules(fx, {mathsTarget});
        // The plan is built directly, without the panel and its check for changed sources. Only
        // the batch's own row counts can then catch the missing row.
        const CarryUnit source{QStringLiteral("114"), QStringLiteral("MAT_"), maths};
        const CarryForwardPlan plan = planCarryForward(
            fx.dm(), source, counterpartUnit(fx.dm(), source, QStringLiteral("115")), false);
        QCOMPARE(plan.target.depyrCode, mathsTarget);
        // One 114 prerequisite is removed after planning, so the batch copies one row fewer than
        // it was composed for.
        fx.sqlite(QStringLiteral("delete from tavo_dbase.rule_subject_previous where ident = "
                                 "(select max(ident) from tavo_dbase.rule_subject_previous "
                                 "where rule_year=114 and depyr_code='MAT_114B0001')"));
        QVERIFY(!carryForward(fx.dm(), plan));
        QCOMPARE(held(fx, QStringLiteral("115"), mathsTarget), zeros());
    }

    // Administrators for any unit; others only for their own units of the
    // planning year while maintenance is open.
    void whoMay_data() {
        QTest::addColumn<QString>("arrange"); // SQLite SQL before the login
        QTest::addColumn<QString>("refusal"); // empty: the preview is shown
        QTest::addRow("own unit") << QString() << QString();
        // Switching off the maintenance item refuses a user who is not an administrator, with this
        // message.
        QTest::addRow("maintenance closed")
            << QStringLiteral("update tavo_dbase.SUBJSELE_CONFIG set ITEM_VALUE='OFF' where "
                              "ITEM_NAME='學程課規規劃控制'")
            << QStringLiteral("課務組尚未開放維護權限，目前僅有報表查詢功能!!");
        // Without membership for the 115 unit, the refusal names the year and the unit.
        QTest::addRow("not assigned in the planning year")
            << QStringLiteral("delete from redere_ro.prog_member_depyr where year=115 and "
                              "depyr_code='MAT_115B0001'")
            << QStringLiteral("您沒有115年MAT_115B0001的維護權限!!");
    }
    void whoMay() {
        QFETCH(QString, arrange);
        QFETCH(QString, refusal);
        // A user who is not an administrator, assigned to maths in 115 unless arrange changes it.
        Desk desk(AppFixture::accountWithRole(QStringLiteral("課務系統使用人員")).account, arrange);
        QCOMPARE(desk.fx.session().user_is_admin, QStringLiteral("false"));
        desk.choose(maths);
        desk.preview();
        if (refusal.isEmpty()) {
            QVERIFY2(desk.fx.prompt().texts().isEmpty(),
                     qPrintable(desk.fx.prompt().texts().join('\n')));
            // A header row plus one row per kind.
            QCOMPARE(desk.panel.adg_carry_count->rowCount(), carryKinds + 1);
        } else {
            QCOMPARE(desk.fx.prompt().texts(), QStringList{refusal});
            // Only the header row remains, and the run button stays disabled.
            QCOMPARE(desk.panel.adg_carry_count->rowCount(), 1);
            QVERIFY(!desk.panel.btn_carry_run->isEnabled());
        }
    }
};

KEGUI_TEST_MAIN(CarryForwardTest)
#include "tst_carryforward.moc"
