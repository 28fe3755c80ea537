// The mode machine the five edit panels share: refusals on the found flag,
// grid clicks while editing, cancel back to the snapshot and the field looks.
#include "programs/programbasicpage.h"
#include "programs/programdeppage.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectgrouppage.h"
#include "rules/subjectselpage.h"
#include "support/fixture.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kegui;
using namespace kegui::test;

namespace {

// The refusal shown when a grid row is clicked while a panel is editing; the prompt is compared
// against it exactly.
const QString editing = QStringLiteral("目前正在編緝中，請按『確定』編緝或『取消』編緝");

// The panel behind a prefix of button names ("" is the program panel).
EditPanel* panelOf(Tf_rule_bs& window, const QString& prefix) {
    if (prefix.isEmpty())
        return window.programBasicPage->panel;
    if (prefix == QLatin1String("det_"))
        return window.subjectDetailPage->panel;
    if (prefix == QLatin1String("sel_"))
        return window.subjectSelPage->panel;
    if (prefix == QLatin1String("dep_"))
        return window.programDepPage->panel;
    return window.subjectGroupPage->panel;
}

// Uses the same prefix mapping as panelOf, giving each panel's grid; again any unknown prefix
// means the group grid.
StringGrid* gridOf(Tf_rule_bs& window, const QString& prefix) {
    if (prefix.isEmpty())
        return window.programBasicPage->adg_program;
    if (prefix == QLatin1String("det_"))
        return window.subjectDetailPage->adg_bs_det;
    if (prefix == QLatin1String("sel_"))
        return window.subjectSelPage->adg_subjsel;
    if (prefix == QLatin1String("dep_"))
        return window.programDepPage->adg_college;
    return window.subjectGroupPage->adg_group;
}

// Reads the Active colour group, which the field-looks test compares.
QColor base(const QWidget* field) {
    return field->palette().color(QPalette::Active, QPalette::Base);
}

QColor text(const QWidget* field) {
    return field->palette().color(QPalette::Active, QPalette::Text);
}

} // namespace

class EditPanelTest : public QObject {
    Q_OBJECT

    void addPanels() {
        // One data row for each of the five panels. The program panel's empty prefix would make an
        // empty row name, so that row is named "prg".
        QTest::addColumn<QString>("prefix");
        for (const char* prefix : {"", "det_", "sel_", "dep_", "grp_"})
            QTest::newRow(*prefix ? prefix : "prg") << QString::fromLatin1(prefix);
    }

    // Every panel but the program panel.
    void addOtherPanels() {
        // The rows leave out the program panel, for tests that use it as a bystander or need the
        // other panels' own data.
        QTest::addColumn<QString>("prefix");
        for (const char* prefix : {"det_", "sel_", "dep_", "grp_"})
            QTest::newRow(prefix) << QString::fromLatin1(prefix);
    }

    ColorButton* button(AppFixture& fx, const QString& prefix, const char* name) {
        // Gives for example "sel_btn_upd", or "btn_upd" for the program panel.
        return fx.find<ColorButton>(prefix + QLatin1String("btn_") + QLatin1String(name));
    }

private slots:
    // Modes as these tests observe them: 0 is browsing, 1 adding, 2 updating and 3 deleting. The
    // found values "" and "true" both let update start in mode 2; only "false" refuses and stays
    // in 0.
    void updateRefusedOnlyOnFalse_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("found");
        QTest::addColumn<int>("mode");
        for (const char* prefix : {"", "det_", "sel_", "dep_", "grp_"}) {
            // Row names such as "det_false", with "prg_" for the program panel.
            const QString name = QString::fromLatin1(*prefix ? prefix : "prg_");
            QTest::newRow(qPrintable(name + "empty")) << QString::fromLatin1(prefix) << "" << 2;
            QTest::newRow(qPrintable(name + "true")) << QString::fromLatin1(prefix) << "true" << 2;
            QTest::newRow(qPrintable(name + "false"))
                << QString::fromLatin1(prefix) << "false" << 0;
        }
    }
    void updateRefusedOnlyOnFalse() {
        QFETCH(QString, prefix);
        QFETCH(QString, found);
        QFETCH(int, mode);
        // A fresh fixture for each row, so every panel starts in mode 0.
        AppFixture fx;
        // 修改 reads the row it starts from.
        QVERIFY(fx.loginAsAdmin());
        fx.prompt().clear();
        EditPanel* panel = panelOf(fx.window(), prefix);
        // found is set directly, so the flag under test does not depend on any data.
        panel->found = found;
        click(button(fx, prefix, "upd"));
        QCOMPARE(panel->mode, mode);
        // The refusal prompt appears only when the mode stays 0.
        QCOMPARE(fx.prompt().texts(),
                 mode ? QStringList() : QStringList({QStringLiteral("目前無修改資料!!")}));
        // Only confirm and cancel are open while editing.
        QCOMPARE(button(fx, prefix, "add")->isEnabled(), mode == 0);
        QCOMPARE(button(fx, prefix, "upd")->isEnabled(), mode == 0);
        QCOMPARE(button(fx, prefix, "del")->isEnabled(), mode == 0);
        QCOMPARE(button(fx, prefix, "sure")->isEnabled(), mode != 0);
        QCOMPARE(button(fx, prefix, "cls")->isEnabled(), mode != 0);
    }

    void deleteRefusedOnFalse_data() { addPanels(); }
    // No login is needed: the refusal is decided by the flag alone. The mode stays 0 and delete
    // stays enabled.
    void deleteRefusedOnFalse() {
        QFETCH(QString, prefix);
        AppFixture fx;
        EditPanel* panel = panelOf(fx.window(), prefix);
        panel->found = QStringLiteral("false");
        click(button(fx, prefix, "del"));
        QCOMPARE(panel->mode, 0);
        QCOMPARE(fx.prompt().texts(), QStringList({QStringLiteral("目前無刪除資料!!")}));
        QVERIFY(button(fx, prefix, "del")->isEnabled());
    }

    // A delete waits for confirm or cancel with every field still closed.
    void deleteKeepsTheFieldsClosed_data() { addOtherPanels(); }
    void deleteKeepsTheFieldsClosed() {
        QFETCH(QString, prefix);
        AppFixture fx;
        QVERIFY(fx.loginAsAdmin());
        // The demo unit's groups are all in use; the newest one here is not.
        if (prefix == QLatin1String("grp_"))
            fx.sql(QStringLiteral("insert into tavo_dbase..rule_subject_group (subject_group_id, "
                                  "rule_year, dep_id, depyr_code, subject_group_name, "
                                  "subject_group_ename, group_seq) values (1150000099, 115, "
                                  "'MAT_', 'MAT_115B0001', '空課群', 'Empty', 40)"));
        // The unit is chosen after the insert, so the extra group is loaded together with the
        // others.
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        EditPanel* panel = panelOf(fx.window(), prefix);
        panel->found = QStringLiteral("true");
        fx.prompt().clear();
        click(button(fx, prefix, "del"));
        // With found set to "true", delete moves to mode 3 and shows no prompt.
        QCOMPARE(panel->mode, 3);
        QCOMPARE(fx.prompt().texts(), QStringList());
        // Both the read-only list and the disabled list must stay closed while a delete waits.
        for (const QWidget* field : panel->fields().readOnly + panel->fields().disable)
            QVERIFY2(EditPanel::isClosed(field), qPrintable(field->objectName()));
        for (const char* name : {"add", "upd", "del"})
            QVERIFY(!button(fx, prefix, name)->isEnabled());
        QVERIFY(button(fx, prefix, "sure")->isEnabled());
        // Cancel returns to mode 0, opens delete again and closes cancel.
        click(button(fx, prefix, "cls"));
        QCOMPARE(panel->mode, 0);
        QVERIFY(button(fx, prefix, "del")->isEnabled());
        QVERIFY(!button(fx, prefix, "cls")->isEnabled());
    }

    void gridClickWhileAddingIsRefused_data() { addPanels(); }
    void gridClickWhileAddingIsRefused() {
        QFETCH(QString, prefix);
        AppFixture fx;
        EditPanel* panel = panelOf(fx.window(), prefix);
        StringGrid* grid = gridOf(fx.window(), prefix);
        // The header row 0 plus two data rows, so that row 2 exists to be clicked.
        grid->setRowCount(3);
        // One entry gives cmb_program_id a program, so that add can start on the subject panel.
        if (prefix == QLatin1String("det_")) // subjects are added to a chosen program
            fx.window().subjectDetailPage->cmb_program_id->addItem(QStringLiteral("1:甲"));
        click(button(fx, prefix, "add"));
        QCOMPARE(panel->mode, 1);
        // A value typed into the panel's first editable field.
        QWidget* typed = nullptr;
        // Takes the first line edit in the open list that add really opened.
        for (QWidget* field : panel->fields().open)
            if (qobject_cast<QLineEdit*>(field) && !EditPanel::isClosed(field)) {
                typed = field;
                break;
            }
        QVERIFY(typed);
        EditPanel::setText(typed, QStringLiteral("typed"));

        // The group grid reacts to double clicks and the other grids to single clicks, so each
        // panel gets the click it answers.
        const auto clickRow = [&](int row) {
            act([&] {
                if (prefix == QLatin1String("grp_"))
                    emit grid->dblClickCell(row, 1);
                else
                    emit grid->clickCell(row, 1);
            });
        };
        // Row 0 is the header and produces no prompt.
        clickRow(0); // the header row is ignored
        QVERIFY(fx.prompt().texts().isEmpty());
        // A data-row click while adding gives the editing refusal once. The mode stays 1, and the
        // typed text and the open field are both kept.
        clickRow(2);
        QCOMPARE(fx.prompt().texts(), QStringList({editing}));
        QCOMPARE(panel->mode, 1);
        QCOMPARE(EditPanel::text(typed), QStringLiteral("typed"));
        QVERIFY(!EditPanel::isClosed(typed));
    }

    // Looks of the program panel: editable white, read-only light yellow,
    // blue text in both.
    void fieldLooksFollowTheMode() {
        AppFixture fx;
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        ProgramBasicPage& page = *fx.window().programBasicPage;
        // The colours are compared exactly: light yellow (255, 255, 210) and pure blue.
        const QColor yellow(255, 255, 210);
        const QColor blue(0, 0, 255);
        // While browsing after the unit loads, the fields are closed and light yellow, and the
        // type chooser is disabled.
        QCOMPARE(base(page.e_program_name), yellow);
        QVERIFY(EditPanel::isClosed(page.e_program_name));
        QVERIFY(!page.e_program_type_id->isEnabled());
        // Add opens name, memo and type in white with blue text. The id field stays closed and
        // yellow.
        click(page.btn_add);
        for (QWidget* field : {static_cast<QWidget*>(page.e_program_name),
                               static_cast<QWidget*>(page.e_program_memo),
                               static_cast<QWidget*>(page.e_program_type_id)}) {
            QCOMPARE(base(field), QColor(Qt::white));
            QCOMPARE(text(field), blue);
            QVERIFY(!EditPanel::isClosed(field));
        }
        QVERIFY(EditPanel::isClosed(page.e_program_id));
        QCOMPARE(base(page.e_program_id), yellow);
        // Add resets the credit to "0" and leaves no type selected (-1).
        QCOMPARE(page.e_program_credit->text(), QStringLiteral("0"));
        QCOMPARE(page.e_program_type_id->currentIndex(), -1);
        // Cancel closes the fields and turns them yellow again, while the text stays blue.
        click(page.btn_cls);
        QCOMPARE(page.prg_mode(), 0);
        QCOMPARE(base(page.e_program_memo), yellow);
        QCOMPARE(text(page.e_program_memo), blue);
        QVERIFY(EditPanel::isClosed(page.e_program_memo));
    }

    // Cancel after update writes back exactly what the remember step took,
    // including the type text, before the row is shown again.
    void cancelAfterUpdateRestoresTheSnapshot() {
        AppFixture fx;
        QVERIFY(fx.loginAsAdmin());
        // The unit's other programs are deleted first, so this program is the one shown when the
        // unit is chosen.
        const QString id = QStringLiteral("1150099001");
        fx.sql(QStringLiteral("delete tavo_dbase..rule_program_basic where "
                              "depyr_code='MAT_115B0001'"));
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_basic (program_id, rule_year, "
                              "dep_id, depyr_code, program_type_id, program_must_sele, "
                              "program_credit, program_name, program_engname, program_memo, "
                              "unit_level, program_seq) values (") +
               id +
               QStringLiteral(", 115, 'MAT_', 'MAT_115B0001', '2', '必', 21.5, '原名', 'Name', "
                              "'原規定', '系', 10)"));
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        ProgramBasicPage& page = *fx.window().programBasicPage;
        QCOMPARE(page.e_program_id->text(), id);
        // The snapshot includes the type chooser's text, "2:核心學程" for type '2'.
        const QStringList before = {page.e_program_type_id->currentText(),
                                    page.e_program_name->text(), page.e_program_credit->text(),
                                    page.e_program_memo->toPlainText()};
        QCOMPARE(before, QStringList({"2:核心學程", "原名", "21.5", "原規定"}));

        // Update takes the snapshot and records the edited id.
        click(page.btn_upd);
        QCOMPARE(page.prg_mode(), 2);
        QCOMPARE(page.prg_edit_id(), id);
        // setCurrentIndex does not emit activated, so the signal is emitted as the user's pick
        // would emit it.
        page.e_program_type_id->setCurrentIndex(0);
        emit page.e_program_type_id->activated(0);
        page.e_program_name->setText(QStringLiteral("改名"));
        page.e_program_credit->setText(QStringLiteral("3"));
        page.e_program_memo->setPlainText(QStringLiteral("改規定"));
        // The rows change behind the panel: the restored values are the snapshot's.
        fx.sql(QStringLiteral("delete tavo_dbase..rule_program_basic where program_id=") + id);
        click(page.btn_cls);
        QCOMPARE(QStringList({page.e_program_type_id->currentText(), page.e_program_name->text(),
                              page.e_program_credit->text(), page.e_program_memo->toPlainText()}),
                 before);
        QCOMPARE(page.prg_mode(), 0);
        QVERIFY(EditPanel::isClosed(page.e_program_name));
        QVERIFY(page.btn_upd->isEnabled());
    }

    // The snapshot of a panel whose show-row step does not reload the fields.
    void cancelRestoresGroupFields() {
        // The fields are filled by hand rather than from the database, so values restored after
        // cancel can only come from the snapshot.
        AppFixture fx;
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        SubjectGroupPage& page = *fx.window().subjectGroupPage;
        page.e_subject_group_id->setText(QStringLiteral("1150000009"));
        page.e_subject_group_name->setText(QStringLiteral("課群甲"));
        page.e_subject_group_ename->setText(QStringLiteral("Group A"));
        click(page.grp_btn_upd);
        // Update takes editKey from the id field and disables that field while editing.
        QCOMPARE(page.panel->editKey, QStringLiteral("1150000009"));
        QVERIFY(!page.e_subject_group_id->isEnabled());
        page.e_subject_group_name->setText(QStringLiteral("改"));
        page.e_subject_group_ename->clear();
        click(page.grp_btn_cls);
        QCOMPARE(page.e_subject_group_name->text(), QStringLiteral("課群甲"));
        QCOMPARE(page.e_subject_group_ename->text(), QStringLiteral("Group A"));
        QCOMPARE(page.panel->mode, 0);
    }

    // Each panel keeps its own snapshot: updating and cancelling on another
    // panel writes nothing into the program panel.
    void otherPanelsLeaveTheProgramPanelAlone_data() { addOtherPanels(); }
    void otherPanelsLeaveTheProgramPanelAlone() {
        QFETCH(QString, prefix);
        AppFixture fx;
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        // An empty prefix selects the program panel.
        EditPanel* programs = panelOf(fx.window(), QString());
        const auto programTexts = [programs] {
            QStringList all;
            for (const QWidget* field : programs->fields().remember)
                all << EditPanel::text(field);
            return all;
        };
        const QStringList before = programTexts();
        // A non-empty first remembered field means a program row is loaded.
        QVERIFY(!before.first().isEmpty()); // a program is shown

        EditPanel* panel = panelOf(fx.window(), prefix);
        // found and sameUnit are set directly, so update starts on every panel whatever its data.
        panel->found = QStringLiteral("true");
        panel->sameUnit = QStringLiteral("true");
        click(button(fx, prefix, "upd"));
        QCOMPARE(panel->mode, 2);
        // Every open line edit gets "9"; cancel must then restore only this panel's own fields.
        for (QWidget* field : panel->fields().open)
            if (qobject_cast<QLineEdit*>(field))
                EditPanel::setText(field, QStringLiteral("9"));
        click(button(fx, prefix, "cls"));
        QCOMPARE(panel->mode, 0);
        QCOMPARE(programTexts(), before);
        QCOMPARE(programs->mode, 0);
        // The program panel stays in browsing, with its fields closed.
        QVERIFY(EditPanel::isClosed(fx.window().programBasicPage->e_program_name));
    }

    void subjectChoiceUpdateWithoutGroup() {
        AppFixture fx;
        QVERIFY(fx.loginAsAdmin());
        // Removing the unit's selection rows makes loading the unit set found to "false".
        fx.sql(QStringLiteral("delete tavo_dbase..rule_subject_selmas where rule_year=115 and "
                              "depyr_code='MAT_115B0001'"));
        QVERIFY(fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        SubjectSelPage& page = *fx.window().subjectSelPage;
        QCOMPARE(page.panel->found, QStringLiteral("false"));
        fx.prompt().clear();
        click(page.sel_btn_upd);
        QCOMPARE(fx.prompt().texts(), QStringList({QStringLiteral("目前無修改資料!!")}));
        QCOMPARE(page.panel->mode, 0);
        QVERIFY(page.sel_btn_add->isEnabled());
        QVERIFY(!page.sel_btn_sure->isEnabled());
        // After the refusal, p_subj_nm stays hidden.
        QVERIFY(page.p_subj_nm->isHidden());
    }
};

KEGUI_TEST_MAIN(EditPanelTest)
#include "tst_editpanel.moc"
