// Sequences that belong together go to the server as one batch with its own
// transaction: a failure in the middle, or a row another user took away,
// leaves every row as it was and is reported.
#include "programs/programbasicpage.h"
#include "programs/programdeppage.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectgrouppage.h"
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

// The five actions that each send several statements as one batch; allOrNothing uses this value to
// choose the unit, the page, the row to act on and the button that sends the batch.
enum class Sequence { ApplicationDelete, SubjectUpdate, ProgramOrder, SubjectOrder, GroupOrder };

// Every row the queries return, as one text.
QString state(AppFixture& fx, const QStringList& queries) {
    // Runs each query in turn and joins a row's cells with '|' and the rows with newlines, so two
    // snapshots are equal only when every watched row and cell is the same and in the same order;
    // rows (1, 10) and (2, 20) give "1|10\n2|20".
    QStringList rows;
    for (const QString& query : queries)
        for (const QVariantList& row : fx.sql(query).rows) {
            QStringList cells;
            for (const QVariant& cell : row)
                cells << cell.toString();
            rows << cells.join(QLatin1Char('|'));
        }
    return rows.join(QLatin1Char('\n'));
}

QString raising(const QString& when, const QString& table, const QString& condition = {}) {
    return QStringLiteral("CREATE TRIGGER tavo_dbase.refuse BEFORE ") + when +
           QStringLiteral(" ON ") + table +
           (condition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condition) +
           QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused halfway'); END");
}

// Ordered by program_id and not by program_seq, so the snapshot does not depend on the order a
// save leaves behind.
const QString programOrder =
    QStringLiteral("select program_id, program_seq from tavo_dbase..rule_program_basic where "
                   "depyr_code='MAT_115B0001' order by program_id");

} // namespace

// Lets QTest::addColumn and QFETCH carry Sequence values in the data table.
Q_DECLARE_METATYPE(Sequence)

class BatchTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a sequence with something done to the database before the confirm, the rows
    // that must stay as they were, and the text the user must be told.
    void allOrNothing_data() {
        QTest::addColumn<Sequence>("sequence");
        QTest::addColumn<QString>("failure");     // SQLite SQL run just before the user confirms
        QTest::addColumn<QStringList>("watched"); // the rows the sequence writes
        QTest::addColumn<QString>("told");        // the error, or the message of a rollback

        const QString refused = QStringLiteral("refused halfway");
        // The delete is refused at rule_program_relation, so the rule_college_use row, which may
        // already be deleted in the same batch, must come back too; both tables are watched.
        QTest::newRow("deleting an application and its copied subjects")
            << Sequence::ApplicationDelete << raising("DELETE", "rule_program_relation")
            << QStringList{"select ident from tavo_dbase..rule_college_use order by ident",
                           "select ident from tavo_dbase..rule_program_relation where "
                           "program_id=1150000001 order by ident"}
            << refused;
        QTest::newRow("a subject update with its program row and its log row")
            << Sequence::SubjectUpdate << raising("UPDATE", "rule_program_relation")
            << QStringList{"select ident, subject_name from tavo_dbase..rule_subject where "
                           "dep_id='MAT_' order by ident",
                           "select count(*) from tavo_dbase..rule_subject_log"}
            << refused;
        QTest::newRow("a program order failing at the third program")
            << Sequence::ProgramOrder
            << raising("UPDATE", "rule_program_basic", "NEW.program_seq=30")
            << QStringList{programOrder} << refused;
        // Here the failure is no trigger but a row that is gone: the order save meets a program it
        // cannot find and must report EditPanel::msg_changed. The snapshot is taken after this
        // delete, so the remaining programs are what must keep their orders.
        QTest::newRow("a program order meeting a program another user deleted")
            << Sequence::ProgramOrder
            << "DELETE FROM tavo_dbase.rule_program_basic WHERE program_id=1150000005"
            << QStringList{programOrder} << EditPanel::msg_changed;
        // Updates of rows whose dep_id is SE__ pass and the first row of another unit aborts, so
        // the unit's own new orders, already written, must be rolled back as well.
        QTest::newRow("a foundation subject order failing at the classes' copies")
            << Sequence::SubjectOrder
            << raising("UPDATE", "rule_program_relation", "OLD.dep_id<>'SE__'")
            << QStringList{"select ident, subject_seq from tavo_dbase..rule_program_relation "
                           "where program_id=1150000001 order by ident"}
            << refused;
        QTest::newRow("a subject group order failing at the third group")
            << Sequence::GroupOrder << raising("UPDATE", "rule_subject_group", "NEW.group_seq=30")
            << QStringList{"select subject_group_id, group_seq from "
                           "tavo_dbase..rule_subject_group where depyr_code='MAT_115B0001' "
                           "order by subject_group_id"}
            << refused;
    }
    void allOrNothing() {
        QFETCH(Sequence, sequence);
        QFETCH(QString, failure);
        QFETCH(QStringList, watched);
        QFETCH(QString, told);
        AppFixture fx;
        Tf_rule_bs& window = fx.window();
        // Orders that differ from 10, 20, 30 in grid order, so that a save
        // changes every row.
        fx.sql(QStringLiteral("update tavo_dbase..rule_program_basic set program_seq=program_seq+1 "
                              "where depyr_code='MAT_115B0001'"));
        // Shifted like the programs, so that the group save writes every row and the trigger on
        // group_seq=30 meets the third one.
        fx.sql(QStringLiteral("update tavo_dbase..rule_subject_group set group_seq=group_seq+1 "
                              "where depyr_code='MAT_115B0001'"));
        // The application delete and the foundation subject order are done from unit SE__115B0001,
        // the other sequences from MAT_115B0001.
        const bool college =
            sequence == Sequence::ApplicationDelete || sequence == Sequence::SubjectOrder;
        enterUnit(fx, college ? QStringLiteral("SE__115B0001") : QStringLiteral("MAT_115B0001"));

        QAbstractButton* confirm = nullptr;
        switch (sequence) {
        case Sequence::ApplicationDelete: {
            ProgramDepPage& page = *window.programDepPage;
            int row = 1;
            // Starts below row 0 and walks down to the application whose column 7 holds
            // MAT_115B0001; the loop has no end test, so the fixture data must contain that row.
            while (page.adg_college->cell(7, row) != QLatin1String("MAT_115B0001"))
                ++row;
            emit page.adg_college->clickCell(row, 1);
            click(page.dep_btn_del);
            // Says yes to the delete question, so the page goes on to wait for dep_btn_sure.
            fx.prompt().answer(true);
            confirm = page.dep_btn_sure;
            break;
        }
        case Sequence::SubjectUpdate: {
            SubjectDetailPage& page = *window.subjectDetailPage;
            chooseEntry(page.cmb_program_id, QStringLiteral("1150000004"));
            emit page.adg_bs_det->clickCell(1, 2);
            click(page.det_btn_upd);
            page.e_subject_name->setText(QStringLiteral("改過的名稱"));
            confirm = page.det_btn_sure;
            break;
        }
        case Sequence::ProgramOrder:
            confirm = window.programBasicPage->btn_save;
            break;
        case Sequence::SubjectOrder: {
            SubjectDetailPage& page = *window.subjectDetailPage;
            chooseEntry(page.cmb_program_id, QStringLiteral("1150000001"));
            // Moving the third row up swaps two subjects' orders, so the save must write the
            // unit's rows and their copies in other units.
            page.adg_bs_det->setCurrentGridRow(2);
            click(page.btn_det_up);
            confirm = page.btn_det_save;
            break;
        }
        case Sequence::GroupOrder:
            confirm = window.subjectGroupPage->group_btn_save;
            break;
        }
        // The failure is made only after the page is loaded and the edit prepared, so every read
        // before it succeeds and only the batch sent by the confirm button meets it.
        fx.sqlite(failure);
        const QString before = state(fx, watched);
        // Clears the delete question and any earlier texts, so only what the confirm produces is
        // checked against `told`.
        fx.prompt().clear();

        click(confirm);
        // An unchanged snapshot shows that no row of the batch stayed written, not even those
        // before the failing statement.
        QCOMPARE(state(fx, watched), before);
        // Passes when any shown text contains `told`; on failure all shown texts are printed.
        QVERIFY2(fx.prompt().texts().join(QLatin1Char('\n')).contains(told),
                 qPrintable(fx.prompt().texts().join(QLatin1Char('\n'))));
        // No message that a save, update or delete was finished may follow a batch that was rolled
        // back.
        QVERIFY(!fx.prompt().texts().contains(QStringLiteral("存檔成功!!")));
        QVERIFY(!fx.prompt().texts().contains(QStringLiteral("修改完成!!")));
        QVERIFY(!fx.prompt().texts().contains(QStringLiteral("刪除完成")));
    }
};

KEGUI_TEST_MAIN(BatchTest)
#include "tst_batches.moc"
