// Removing a subject from a program (with the subject itself at its last use
// in the owning unit), the refusals while other data names it, and moving
// and saving the order of a program's subjects.
#include "rules/subjectdetailpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>

using namespace kegui;
using namespace kegui::test;

namespace {

// Program ids as chosen in cmb_program_id and matched against program_id columns; the foundation
// id is the one whose relation rows also sit under other depyr codes (SE__, MAT_, PHY_, CSI_,
// CHE_) in the foundation tests below.
const QString pureMath = QStringLiteral("1150000004");
const QString coreMath = QStringLiteral("1150000003");
const QString foundation = QStringLiteral("1150000001");

// Each test builds its own Sheet, which holds a fresh AppFixture and the window's subject detail
// page, and enters the given unit in the constructor so every test starts inside that unit.
class Sheet {
public:
    AppFixture fx;
    SubjectDetailPage* page = nullptr;

    // The default unit is the math department's MAT_115B0001; the foundation tests pass
    // SE__115B0001 instead.
    explicit Sheet(const QString& depyr = QStringLiteral("MAT_115B0001")) {
        page = fx.window().subjectDetailPage;
        enterUnit(fx, depyr);
    }

    // The prompt is cleared after choosing so that a later comparison of prompt texts sees only
    // what the action under test produced, not anything raised by loading the program.
    void choose(const QString& programId) {
        chooseEntry(page->cmb_program_id, programId);
        fx.prompt().clear();
    }

    void show(const QString& programId, const QString& name) {
        showSubject(fx, page, programId, name);
    }

    // Reads one column of the adg_bs_det grid; the tests use column 2 for subject names, column 0
    // for sequence numbers and column 14 for relation idents.
    QStringList column(int at) const { return gridColumn(page->adg_bs_det, at); }
    QStringList names() const { return column(2); }

    // Filters the statement log of fx.dm() by leading words; deletes() keeps both bare delete
    // statements and whole transaction batches, so a batch starting with BEGIN TRANSACTION counts
    // as one entry.
    QStringList sent(const QStringList& heads) { return sentStartingWith(fx.dm(), heads); }
    QStringList deletes() {
        return sent({QStringLiteral("delete"), QStringLiteral("BEGIN TRANSACTION")});
    }

    // The argument is appended straight after the database prefix, so callers pass a table name
    // followed by its where clause, e.g. "rule_subject where subject_sysno=" plus a number.
    int count(const QString& where) {
        return fx.scalar(QStringLiteral("select count(*) from tavo_dbase..") + where).toInt();
    }

    // Finds a subject's sysno by its name within rule_year 115; the name is spliced into the
    // literal, so it must not hold a quote.
    QString sysnoOf(const QString& name) {
        return fx.scalar(QStringLiteral("select subject_sysno from tavo_dbase..rule_subject where "
                                        "rule_year=115 and subject_name='") +
                         name + QStringLiteral("'"));
    }
};

// Line separator expected between the lines of a multi-line refusal prompt, newline first and
// carriage return second.
const QString lfcr = QStringLiteral("\n\r");

// A subject of the chemistry department that only the math department uses.
const QString sharedSetup = QStringLiteral(
    "insert into tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, depyr_code, "
    "subject_id, subject_name, subject_engname, subject_credit) values (1150009100, 115, 'CHE_', "
    "'CHE_115B0001', 'CH400', '化學專題', 'Topics', 2);"
    "insert into tavo_dbase..rule_program_relation (rule_year, dep_id, depyr_code, program_id, "
    "subject_sysno, subject_level, subject_seme, subject_must_sele, subject_seq) values (115, "
    "'MAT_', 'MAT_115B0001', 1150000003, 1150009100, '四', '下', '選', 90)");

// 機率論 also in the applied-math program.
const QString twoUsesSetup = QStringLiteral(
    "insert into tavo_dbase..rule_program_relation (rule_year, dep_id, depyr_code, program_id, "
    "subject_sysno, subject_level, subject_seme, subject_must_sele, subject_seq) select 115, "
    "'MAT_', 'MAT_115B0001', 1150000005, subject_sysno, '二', '下', '選', 90 from "
    "tavo_dbase..rule_subject where rule_year=115 and subject_name='機率論'");

// The single statement expected when only the relation row goes; deleteStatements fills {sysno}
// and {rel} from the page fields before comparing.
const QString relationOnly = QStringLiteral(
    "delete tavo_dbase..rule_program_relation where rule_year='115' and dep_id='MAT_' and "
    "depyr_code='MAT_115B0001' and program_id='1150000003' and subject_sysno='{sysno}' and "
    "ident='{rel}'");

} // namespace

// Covers deleting a program's subject: which statements are sent, refusals, cancelling, a
// rolled-back batch, and moving and saving subject order.
class SubjectDeleteTest : public QObject {
    Q_OBJECT

private slots:
    // The relation row always goes; the subject goes with it only at its last
    // use, in the unit that owns it, and never through an ordinary user's
    // delete of another unit's subject.
    void deleteStatements_data() {
        // admin picks whether the session stays an administrator, setup is semicolon-separated SQL
        // run first, expected holds placeholders, and subjectStays says whether the rule_subject
        // row survives.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("subjectStays");
        // At the last use the batch deletes the subject row first and the relation second; after
        // each, unless exactly one row went without error, it rolls back and returns, so either
        // both rows go or neither does.
        QTest::newRow("last use in the owning unit")
            << true << "機率論" << QString()
            << "BEGIN TRANSACTION delete TAVO_DBASE..rule_subject where rule_year='115' and "
               "dep_id='MAT_' and depyr_code='MAT_115B0001' and subject_sysno='{sysno}' and "
               "ident='{subj}' IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION "
               "RETURN END delete tavo_dbase..rule_program_relation where rule_year='115' and "
               "dep_id='MAT_' and depyr_code='MAT_115B0001' and program_id='1150000003' and "
               "subject_sysno='{sysno}' and ident='{rel}' IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) "
               "BEGIN ROLLBACK TRANSACTION RETURN END COMMIT TRANSACTION"
            << false;
        // twoUsesSetup gives 機率論 a second relation in program 1150000005, so it is no longer at
        // its last use and only the relation row is deleted.
        QTest::newRow("one of two uses")
            << true << "機率論" << twoUsesSetup << relationOnly << true;
        // sharedSetup gives CHE_ ownership of 化學專題 and a relation in MAT_; both the ordinary user
        // and the administrator get only the relation delete.
        QTest::newRow("ordinary user, another unit's subject")
            << false << "化學專題" << sharedSetup << relationOnly << true;
        QTest::newRow("administrator, another unit's subject")
            << true << "化學專題" << sharedSetup << relationOnly << true;
    }
    void deleteStatements() {
        QFETCH(bool, admin);
        QFETCH(QString, subject);
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QFETCH(bool, subjectStays);
        Sheet sheet;
        // Setup is split on ';' with empty parts skipped, so the empty QString of the first row
        // runs nothing; a setup statement must therefore hold no ';' inside a literal.
        for (const QString& statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            sheet.fx.sql(statement);
        // Only the ordinary-user case is set here; the other rows keep whatever administrator flag
        // the fixture's session already has.
        if (!admin)
            sheet.fx.session().user_is_admin = QStringLiteral("false");
        sheet.show(coreMath, subject);
        SubjectDetailPage& page = *sheet.page;
        // The keys are read after showing the row and before the delete, since the expected
        // statement must carry the very ident and sysno the page will send.
        const QString rel = page.e_rel_ident->text();
        const QString sysno = page.e_subject_sysno->text();
        expected.replace(QLatin1String("{rel}"), rel)
            .replace(QLatin1String("{sysno}"), sysno)
            .replace(QLatin1String("{subj}"), page.e_subj_ident->text());

        // Pressing delete only enters mode 3 with the fields closed; no question is asked until
        // det_btn_sure, which is why the yes answer is queued just before that click.
        click(page.det_btn_del);
        QCOMPARE(page.det_mode(), 3);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QVERIFY(EditPanel::isClosed(page.e_subject_name));
        sheet.fx.prompt().answer(true);
        click(page.det_btn_sure);

        QCOMPARE(sheet.fx.prompt().texts(), QStringList({QStringLiteral("確定要刪除『") + subject +
                                                             QStringLiteral("』資料嗎??"),
                                                         QStringLiteral("刪除完成!!")}));
        // Exactly one entry is expected, and it is compared after folding blanks.
        QCOMPARE(sheet.deletes(), QStringList({folded(expected)}));
        // The ident is appended without quotes, so the count compares it as a number.
        QCOMPARE(sheet.count(QStringLiteral("rule_program_relation where ident=") + rel), 0);
        QCOMPARE(sheet.count(QStringLiteral("rule_subject where subject_sysno=") + sysno),
                 subjectStays ? 1 : 0);
        // The panel shows the program's newest remaining row, at rest.
        QVERIFY(!sheet.names().contains(subject));
        // After a delete the panel loads the row with the largest ident left in program coreMath
        // of MAT_115B0001.
        QCOMPARE(page.e_rel_ident->text(),
                 sheet.fx.scalar(QStringLiteral("select max(ident) from "
                                                "tavo_dbase..rule_program_relation where "
                                                "depyr_code='MAT_115B0001' and program_id=") +
                                 coreMath));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(page.det_btn_del->isEnabled());
        QVERIFY(!page.det_btn_sure->isEnabled());
    }

    // Each row names a subject that other data refers to; first and second are the openings of the
    // first and third lines of the refusal, each followed by the subject name.
    void refusedWhileOtherDataNamesIt_data() {
        QTest::addColumn<QString>("depyr");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("choose M of N") << "MAT_115B0001" << pureMath << "數論導論"
                                       << "科目n選m已維護『"
                                       << "請先刪除科目n選m『";
        QTest::newRow("required for departments") << "SE__115B0001" << foundation << "普通物理(一)"
                                                  << "基礎科目適用系所科目必修已維護『"
                                                  << "請先刪除基礎科目適用系所科目必修『";
        QTest::newRow("subject group") << "MAT_115B0001" << pureMath << "實變函數論"
                                       << "課程/學群科目組合已維護『"
                                       << "請先刪除課程/學群科目組合『";
    }
    void refusedWhileOtherDataNamesIt() {
        QFETCH(QString, depyr);
        QFETCH(QString, program);
        QFETCH(QString, subject);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Sheet sheet(depyr);
        sheet.show(program, subject);
        // The total relation count taken before the click shows, at the end, that the refusal
        // wrote nothing.
        const int relations = sheet.count(QStringLiteral("rule_program_relation"));
        click(sheet.page->det_btn_del);
        // The refusal is one prompt text of three lines joined by lfcr, the subject quoted in each
        // line.
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList({first + subject + QStringLiteral("』資料，不可刪除!!") + lfcr +
                              QStringLiteral("若想刪除『") + subject + QStringLiteral("』，") +
                              lfcr + second + subject + QStringLiteral("』的相關資料!!")}));
        QCOMPARE(sheet.page->det_mode(), 0);
        QVERIFY(sheet.page->det_btn_del->isEnabled());
        QVERIFY(!sheet.page->det_btn_sure->isEnabled());
        QVERIFY(sheet.deletes().isEmpty());
        QCOMPARE(sheet.count(QStringLiteral("rule_program_relation")), relations);
    }

    void refusedWithoutARowOrForTheCollegesRow() {
        Sheet sheet;
        SubjectDetailPage& page = *sheet.page;
        sheet.show(coreMath, QStringLiteral("機率論"));
        // The page's panel keeps its state in string flags; forcing found to "false" reaches the
        // no-row guard without changing any data.
        page.panel->found = QStringLiteral("false");
        click(page.det_btn_del);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"目前無刪除資料!!"}));
        QCOMPARE(page.det_mode(), 0);
        // An ordinary user and a row of the college's level.
        sheet.fx.prompt().clear();
        sheet.fx.session().user_is_admin = QStringLiteral("false");
        page.panel->found = QStringLiteral("true");
        // found "true" with sameUnit "false" for a non-administrator yields the college-only
        // refusal, and the page stays at rest with delete still enabled.
        page.panel->sameUnit = QStringLiteral("false");
        click(page.det_btn_del);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"此筆資料只有『院』才有權限修改!!"}));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(page.det_btn_del->isEnabled());
    }

    // No keeps everything; 取消 shows the row that was about to go.
    void answerNoOrCancelKeepsEverything() {
        Sheet sheet;
        SubjectDetailPage& page = *sheet.page;
        sheet.show(coreMath, QStringLiteral("機率論"));
        const QString rel = page.e_rel_ident->text();
        const int relations = sheet.count(QStringLiteral("rule_program_relation"));
        click(page.det_btn_del);
        // First half: answering no to the confirmation ends the delete with nothing sent; the
        // second half abandons with det_btn_cls before any confirmation, so no answer is queued.
        sheet.fx.prompt().answer(false);
        click(page.det_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"確定要刪除『機率論』資料嗎??"}));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(page.det_btn_del->isEnabled());
        QVERIFY(!page.det_btn_sure->isEnabled());
        QVERIFY(sheet.deletes().isEmpty());

        click(page.det_btn_del);
        click(page.det_btn_cls);
        QCOMPARE(page.det_mode(), 0);
        QCOMPARE(page.e_rel_ident->text(), rel);
        QCOMPARE(page.e_subject_name->text(), QStringLiteral("機率論"));
        // Abandoning reloads the row that was about to go, so the panel reports a loaded row with
        // the same ident and name.
        QCOMPARE(page.det_row_loaded(), QStringLiteral("true"));
        QVERIFY(sheet.deletes().isEmpty());
        QCOMPARE(sheet.count(QStringLiteral("rule_program_relation")), relations);
    }

    // The subject row changed after the delete started: the batch rolls back
    // and the user is told that nothing was removed.
    void rolledBackDeleteIsNotReportedAsDone() {
        Sheet sheet;
        SubjectDetailPage& page = *sheet.page;
        sheet.show(coreMath, QStringLiteral("機率論"));
        const QString rel = page.e_rel_ident->text();
        const QString sysno = page.e_subject_sysno->text();
        click(page.det_btn_del);
        // Raising the subject's ident by 100000 between starting the delete and confirming makes
        // the batch's ident='{subj}' match no row; @@ROWCOUNT<>1 rolls back and returns before the
        // relation delete runs.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_subject set ident=ident+100000 where "
                                    "subject_sysno=") +
                     sysno);
        sheet.fx.prompt().answer(true);
        click(page.det_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList({"確定要刪除『機率論』資料嗎??",
                              "刪除失敗!!此科目的資料已被變更，請重新點選科目後再刪除!!"}));
        QCOMPARE(sheet.count(QStringLiteral("rule_program_relation where ident=") + rel), 1);
        QCOMPARE(sheet.count(QStringLiteral("rule_subject where subject_sysno=") + sysno), 1);
        QCOMPARE(page.e_rel_ident->text(), rel);
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(page.det_btn_del->isEnabled());
    }

    // A college's foundation program: the classes holding the subject once
    // lose it too.
    void foundationDeleteReachesItsClasses() {
        Sheet sheet(QStringLiteral("SE__115B0001"));
        // 微積分(二) is looked up by name so the test does not depend on a fixed sysno.
        const QString sysno = sheet.sysnoOf(QStringLiteral("微積分(二)"));
        // Adds a second row of the subject under CHE_ in the foundation program; CHE_ then holds
        // it twice and ends the test still holding both.
        sheet.fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, "
                                    "dep_id, depyr_code, program_id, subject_sysno, "
                                    "subject_level, subject_seme, subject_must_sele, subject_seq) "
                                    "values (115, 'CHE_', 'CHE_115B0001', 1150000001, ") +
                     sysno + QStringLiteral(", '一', '下', '必', 95)"));
        sheet.show(foundation, QStringLiteral("微積分(二)"));
        click(sheet.page->det_btn_del);
        sheet.fx.prompt().answer(true);
        click(sheet.page->det_btn_sure);
        QCOMPARE(sheet.fx.prompt().last(), QStringLiteral("刪除完成!!"));
        const QStringList deletes = sheet.deletes();
        // One entry for the SE__ batch and three bare deletes for the classes MAT_, PHY_ and CSI_,
        // the CSI_ one second; CHE_ gets none.
        QCOMPARE(deletes.size(), 4);
        QVERIFY(deletes.first().contains(QLatin1String("depyr_code='SE__115B0001'")));
        QCOMPARE(deletes.at(1),
                 folded(QStringLiteral("delete tavo_dbase..rule_program_relation where "
                                       "rule_year='115' and dep_id='CSI_' and "
                                       "depyr_code='CSI_115G0101' and program_id='1150000001' and "
                                       "subject_sysno='") +
                        sysno + QStringLiteral("'")));
        const auto uses = [&](const char* depyr) {
            return sheet.count(QStringLiteral("rule_program_relation where program_id=1150000001 "
                                              "and subject_sysno=") +
                               sysno + QStringLiteral(" and depyr_code='") + QLatin1String(depyr) +
                               QStringLiteral("'"));
        };
        for (const char* depyr : {"SE__115B0001", "MAT_115B0001", "PHY_115B0001", "CSI_115G0101"})
            QCOMPARE(uses(depyr), 0);
        QCOMPARE(uses("CHE_115B0001"), 2);
        // The rule_subject row itself is kept even though the college's relation goes.
        QCOMPARE(sheet.count(QStringLiteral("rule_subject where subject_sysno=") + sysno), 1);
    }

    // Moving swaps everything but the sequence numbers; saving writes 10,
    // 20, 30 in grid order whatever the numbers were.
    void moveAndSave_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        // order lists the 1-based original rows in the grid order expected after the move.
        QTest::addColumn<QList<int>>("order"); // the original rows, in their new order
        const QList<int> same = {1, 2, 3, 4, 5, 6};
        // Grid row 0 is the header, so "third up" and "second down" both swap the second and third
        // subjects; moving the first up, the last down, or the header either way changes nothing.
        QTest::newRow("third up") << 3 << true << QList<int>{1, 3, 2, 4, 5, 6};
        QTest::newRow("second down") << 2 << false << QList<int>{1, 3, 2, 4, 5, 6};
        QTest::newRow("first up") << 1 << true << same;
        QTest::newRow("last down") << 6 << false << same;
        QTest::newRow("header down") << 0 << false << same;
        QTest::newRow("header up") << 0 << true << same;
    }
    void moveAndSave() {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QList<int>, order);
        Sheet sheet;
        // Numbers left by earlier edits.
        const int odd[] = {5, 7, 100, 101, 130, 131};
        sheet.choose(pureMath);
        // Idents are read in the original grid order; the six-step loops and the six saves rely on
        // the program showing six rows.
        const QStringList idents = sheet.column(14);
        const QStringList before = sheet.names();
        for (int i = 0; i < 6; ++i)
            sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_program_relation set "
                                        "subject_seq=%1 where ident=%2")
                             .arg(odd[i])
                             .arg(idents.at(i)));
        // Choosing the program again reloads the grid with the new numbers; the names keep their
        // order because the numbers still ascend in the same order.
        sheet.choose(pureMath);
        SubjectDetailPage& page = *sheet.page;
        QCOMPARE(sheet.names(), before);
        const QString shown = page.e_rel_ident->text();
        // The log is cleared so the check below proves a move alone sends no statement.
        sheet.fx.dm().clearStatementLog();
        page.adg_bs_det->setCurrentGridRow(row);
        click(up ? page.btn_det_up : page.btn_det_down);
        QStringList moved;
        // For "third up", order {1,3,2,4,5,6} gives before[0], before[2], before[1], before[3] and
        // so on.
        for (int at : order)
            moved << before.at(at - 1);
        QCOMPARE(sheet.names(), moved);
        QCOMPARE(sheet.column(0), QStringList({"5", "7", "100", "101", "130", "131"}));
        QCOMPARE(page.e_rel_ident->text(), shown);
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());

        // Saving sends one rowlock update per grid row with 10, 20, 30 in grid order; for "third
        // up" the first, keyed by idents[0], sets 10.
        click(page.btn_det_save);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"存檔成功!!"}));
        const QStringList saves =
            sheet.sent({QStringLiteral("update tavo_dbase..rule_program_relation")});
        QCOMPARE(saves.size(), 6);
        QCOMPARE(saves.first(), folded(QStringLiteral("update tavo_dbase..rule_program_relation "
                                                      "with (rowlock) set subject_seq='10' "
                                                      "where ident='") +
                                       idents.at(order.first() - 1) + QStringLiteral("'")));
        QCOMPARE(sheet.names(), moved);
        QCOMPARE(sheet.column(0), QStringList({"10", "20", "30", "40", "50", "60"}));
        // Row order[i] gets (i+1)*10; for "third up", i=1 means original row 3 stores 20 and
        // original row 2 stores 30.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(sheet.fx.scalar(QStringLiteral("select subject_seq from "
                                                    "tavo_dbase..rule_program_relation where "
                                                    "ident=") +
                                     idents.at(order.at(i) - 1)),
                     QString::number((i + 1) * 10));
    }

    void nothingToMove() {
        Sheet sheet;
        sheet.choose(pureMath);
        // With found "false", up, down and save each give the same prompt and nothing is sent.
        sheet.page->panel->found = QStringLiteral("false");
        sheet.fx.dm().clearStatementLog();
        for (ColorButton* button :
             {sheet.page->btn_det_up, sheet.page->btn_det_down, sheet.page->btn_det_save}) {
            // Cleared on each pass so every button's prompt is checked alone.
            sheet.fx.prompt().clear();
            click(button);
            QCOMPARE(sheet.fx.prompt().texts(), QStringList({"目前無移動科目!!"}));
        }
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
    }

    // The classes of a college's foundation program take the college's order.
    void foundationOrderReachesItsClasses() {
        Sheet sheet(QStringLiteral("SE__115B0001"));
        sheet.choose(foundation);
        SubjectDetailPage& page = *sheet.page;
        const QStringList before = sheet.names();
        // Grid row 2 up swaps the first two subjects of the foundation program before saving.
        page.adg_bs_det->setCurrentGridRow(2);
        click(page.btn_det_up);
        click(page.btn_det_save);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"存檔成功!!"}));
        QCOMPARE(sheet.names().mid(0, 2), QStringList({before.at(1), before.at(0)}));
        // Only the class statement that sets 10 is picked; its subquery joins rule_college_use to
        // the relation rows of program 1150000001, so every unit listed there for the program gets
        // the college's number.
        const QStringList classSaves = sheet.sent({QStringLiteral(
            "update tavo_dbase..rule_program_relation with (rowlock) set subject_seq='10' where "
            "ident in")});
        QCOMPARE(classSaves,
                 QStringList({folded(
                     QStringLiteral("update tavo_dbase..rule_program_relation with (rowlock) set "
                                    "subject_seq='10' where ident in ( SELECT b.ident FROM "
                                    "tavo_dbase..rule_college_use as a join "
                                    "TAVO_DBASE..rule_program_relation as b on "
                                    "a.program_id=b.program_id and a.depyr_code=b.depyr_code where "
                                    "a.rule_year='115' and a.program_id='1150000001' and "
                                    "b.subject_sysno='") +
                     sheet.sysnoOf(before.at(1)) + QStringLiteral("')"))}));
        // The college and its four classes hold the first two subjects at 10 and 20.
        for (int i = 0; i < 2; ++i) {
            const QString where = QStringLiteral("rule_program_relation where "
                                                 "program_id=1150000001 and subject_sysno=") +
                                  sheet.sysnoOf(sheet.names().at(i));
            // Five rows per subject, one for the college and one for each of its four classes, and
            // all five hold the same number.
            QCOMPARE(sheet.count(where), 5);
            QCOMPARE(sheet.count(where + QStringLiteral(" and subject_seq=") +
                                 QString::number((i + 1) * 10)),
                     5);
        }
    }
};

KEGUI_TEST_MAIN(SubjectDeleteTest)
#include "tst_subjectdetail_delete.moc"
