// The error boundary: a statement that fails inside a handler is caught where
// the handler is connected and shown in the error box; it never unwinds
// through Qt's signal or event frames.
#include "app/mainwindow.h"
#include "programs/programbasicpage.h"
#include "programs/programselpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/stringgrid.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// Each value reaches the failing statement by a different path: a button's clicked signal, a grid
// cell click, or a key press that the list's event filter handles.
enum class Action { ConfirmUpdate, ClickRow, DeleteKey };

} // namespace

// Registering Action as a metatype is what lets QTest::addColumn<Action> and QFETCH carry it as a
// data column.
Q_DECLARE_METATYPE(Action)

class ErrorBoundaryTest : public QObject {
    Q_OBJECT

private slots:
    void failureEndsAtItsConnection_data() {
        QTest::addColumn<QString>("failure"); // SQLite's own SQL that makes a statement fail
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("reason");
        // A trigger that raises ABORT on any UPDATE of the program table makes the confirm
        // button's update fail; the raise message is the text the error box must show.
        QTest::newRow("button")
            << "CREATE TRIGGER tavo_dbase.refuse BEFORE UPDATE ON rule_program_basic "
               "BEGIN SELECT RAISE(ABORT, 'program rows are frozen'); END"
            << Action::ConfirmUpdate << "program rows are frozen";
        // With the table renamed, any statement that names rule_program_type fails, so the error
        // only needs to mention that table name.
        QTest::newRow("grid cell")
            << "ALTER TABLE tavo_dbase.rule_program_type RENAME TO rule_program_type_gone"
            << Action::ClickRow << "rule_program_type";
        QTest::newRow("key in a list (event filter)")
            << "CREATE TRIGGER tavo_dbase.refuse BEFORE DELETE ON rule_program_seldet "
               "BEGIN SELECT RAISE(ABORT, 'members are frozen'); END"
            << Action::DeleteKey << "members are frozen";
    }
    // The preparation steps run before the failing SQL is installed, so only the final action
    // meets the failure, and exactly one error must reach the prompt.
    void failureEndsAtItsConnection() {
        QFETCH(QString, failure);
        QFETCH(Action, action);
        QFETCH(QString, reason);
        AppFixture fx;
        enterUnit(fx, QStringLiteral("MAT_115B0001"));
        Tf_rule_bs& window = fx.window();
        ProgramBasicPage* programs = window.programBasicPage;
        ProgramSelPage* selection = window.programSelPage;
        if (action == Action::ConfirmUpdate)
            click(programs->btn_upd);
        if (action == Action::DeleteKey) {
            window.Page_prg->setCurrentWidget(selection);
            selection->List_sele_nm->setCurrentRow(0);
            // Queues a yes for the delete confirmation that the Delete key is expected to ask, so
            // the key press goes on to run the DELETE that the trigger refuses.
            fx.prompt().answer(true);
        }
        fx.sqlite(failure);
        // Forgets what the prompt recorded during the preparation, so the count below sees only
        // what the action produced.
        fx.prompt().clear();

        switch (action) {
        case Action::ConfirmUpdate:
            // The check fails if an exception leaves the emit; the failure has to be caught inside
            // the slot connected to clicked.
            QVERIFY_THROWS_NO_EXCEPTION(emit programs->btn_sure->clicked());
            break;
        case Action::ClickRow:
            QVERIFY_THROWS_NO_EXCEPTION(emit programs->adg_program->clickCell(1, 1));
            break;
        // No throw check wraps the key press; here the single error below is what shows that the
        // event filter caught the failure.
        case Action::DeleteKey:
            // Key events reach the list's filter through the application.
            QTest::keyClick(selection->List_sele_nm, Qt::Key_Delete);
            break;
        }
        const QStringList errors = fx.prompt().errors();
        // Exactly one error: the failure is reported once, where it was caught, and not again by
        // an outer handler.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(reason), qPrintable(errors.first()));
    }
};

KEGUI_TEST_MAIN(ErrorBoundaryTest)
#include "tst_errorboundary.moc"
