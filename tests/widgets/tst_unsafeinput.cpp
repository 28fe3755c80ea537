// The panel-wide input-safety check: which controls are read, which are
// skipped, and that nested containers are searched; control characters in
// typed text are refused before any statement carries them.
#include "data/dm.h"
#include "data/textutil.h"
#include "programs/programbasicpage.h"
#include "rules/subjectgrouppage.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"
#include "widgets/unsafeinput.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

using namespace kegui;

namespace {

using Builder = std::function<void(QWidget& panel)>;

// The panel becomes the edit's parent and deletes it; the pointer is returned so a row can hide it
// or change its mode.
QLineEdit* edit(QWidget& parent, const QString& text) {
    auto* line = new QLineEdit(&parent);
    line->setText(text);
    return line;
}

// Setting both the item and the edit text makes the given value the combo's current text.
QComboBox* editableCombo(QWidget& parent, const QString& text) {
    auto* combo = new QComboBox(&parent);
    combo->setEditable(true);
    combo->addItem(text);
    combo->setEditText(text);
    return combo;
}

// A control of our own derived from a single-line edit.
class CreditEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
};

} // namespace

// Registering the std::function type lets it be a QTest data column.
Q_DECLARE_METATYPE(Builder)

class UnsafeInputTest : public QObject {
    Q_OBJECT

private slots:
    // In these rows, a token in a line edit (subclasses, hidden, masked and password ones
    // included), a plain text edit or a rich text edit counts, at any depth; labels, lists, grids,
    // spin boxes and editable combo boxes are passed over even when they hold tokens.
    void panels_data() {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<bool>("unsafe");

        QTest::newRow("only edit holds drop")
            << Builder([](QWidget& p) { edit(p, "drop"); }) << true;
        QTest::newRow("safe edits") << Builder([](QWidget& p) {
            edit(p, "128");
            edit(p, "資訊學程");
            edit(p, "");
        }) << false;
        QTest::newRow("unsafe edit among safe ones, first created") << Builder([](QWidget& p) {
            edit(p, "a=b");
            edit(p, "1");
            edit(p, "2");
        }) << true;
        QTest::newRow("unsafe text only in an editable combo box") << Builder([](QWidget& p) {
            editableCombo(p, "drop table");
            edit(p, "3");
        }) << false;
        QTest::newRow("unsafe edit in a nested panel") << Builder([](QWidget& p) {
            edit(p, "3");
            auto* inner = new QWidget(&p);
            auto* deeper = new QGroupBox(QStringLiteral("學分"), inner);
            edit(*deeper, "1 or 1=1");
        }) << true;
        QTest::newRow("combo box in a nested panel") << Builder([](QWidget& p) {
            auto* inner = new QGroupBox(&p);
            editableCombo(*inner, "delete");
        }) << false;
        QTest::newRow("hidden edit")
            << Builder([](QWidget& p) { edit(p, "drop")->hide(); }) << true;
        // The mask "aaaaaaaa" takes eight letters, so "truncate" is kept whole and must be found.
        QTest::newRow("masked edit") << Builder([](QWidget& p) {
            QLineEdit* masked = edit(p, "");
            masked->setInputMask(QStringLiteral("aaaaaaaa"));
            masked->setText(QStringLiteral("truncate"));
        }) << true;
        QTest::newRow("password edit")
            << Builder([](QWidget& p) { edit(p, "x'y")->setEchoMode(QLineEdit::Password); })
            << true;
        QTest::newRow("subclass of an edit")
            << Builder([](QWidget& p) { (new CreditEdit(&p))->setText(QStringLiteral("Up Date")); })
            << true;
        QTest::newRow("memo, token on its second line") << Builder([](QWidget& p) {
            (new QPlainTextEdit(&p))->setPlainText(QStringLiteral("第一行\nunion all"));
        }) << true;
        QTest::newRow("safe memo") << Builder([](QWidget& p) {
            (new QPlainTextEdit(&p))->setPlainText(QStringLiteral("第一行\n第二行"));
        }) << false;
        // The HTML splits the word, but the document's text is "update", so the expected true
        // shows that the text is read, not the markup.
        QTest::newRow("rich edit, token split by markup") << Builder([](QWidget& p) {
            (new QTextEdit(&p))->setHtml(QStringLiteral("<p><b>up</b>date</p>"));
        }) << true;
        QTest::newRow("label, list, grid and spin box are not read") << Builder([](QWidget& p) {
            new QLabel(QStringLiteral("drop"), &p);
            (new QListWidget(&p))->addItem(QStringLiteral("delete"));
            auto* grid = new StringGrid(QStringLiteral("adg_test"), 2, &p);
            grid->setRowCount(2);
            grid->setCell(1, 1, QStringLiteral("a=b"));
            (new QSpinBox(&p))->setSpecialValueText(QStringLiteral("drop"));
        }) << false;
        // The edit sits on the second tab, not the current one, and is still found.
        QTest::newRow("edit on a page of a page control") << Builder([](QWidget& p) {
            auto* tabs = new QTabWidget(&p);
            auto* page = new QWidget;
            edit(*page, "--");
            tabs->addTab(new QWidget, QStringLiteral("一"));
            tabs->addTab(page, QStringLiteral("二"));
        }) << true;
        // setWidget reparents the content under the scroll area, so the edit is found through the
        // nested search.
        QTest::newRow("edit inside a scroll area") << Builder([](QWidget& p) {
            auto* scroll = new QScrollArea(&p);
            auto* content = new QWidget;
            new QVBoxLayout(content);
            content->layout()->addWidget(edit(*content, "insert"));
            scroll->setWidget(content);
        }) << true;
        QTest::newRow("empty panel") << Builder([](QWidget&) {}) << false;
    }
    // Each row builds its controls on a fresh stack panel, whose children are deleted with it when
    // the function ends.
    void panels() {
        QFETCH(Builder, build);
        QFETCH(bool, unsafe);
        QWidget panel;
        build(panel);
        QCOMPARE(ContainsUnsafeInput(&panel), unsafe);
    }

    // The check reads what the edits hold now, so a panel fixed by the user
    // passes on the next try.
    void readsCurrentText() {
        QWidget panel;
        QLineEdit* credits = edit(panel, "12");
        // The apostrophe alone is enough to mark the panel unsafe.
        QLineEdit* name = edit(panel, "O'Neil");
        QVERIFY(ContainsUnsafeInput(&panel));
        name->setText(QStringLiteral("ONeil"));
        QVERIFY(!ContainsUnsafeInput(&panel));
        credits->setText(QStringLiteral("1/*"));
        QVERIFY(ContainsUnsafeInput(&panel));
        // A null panel is answered false rather than treated as unsafe.
        QVERIFY(!ContainsUnsafeInput(nullptr));
    }

    // A control character in a typed text (fields no token check reads
    // included) is refused as unsafe input and nothing is stored; line
    // breaks and tabs in a memo are text like any other.
    void controlCharactersAreRefused_data() {
        QTest::addColumn<bool>("group"); // a subject group's name, else a program's memo
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        // Cases: NUL, ESC and the C1 character U+0085 are refused; a line break and a tab in a
        // memo are stored as typed.
        QTest::newRow("NUL in a program's memo")
            << false << QStringLiteral("修業規定") + QChar(0) + QStringLiteral("說明") << true;
        QTest::newRow("escape in a subject group's name")
            << true << QStringLiteral("群\x1b組") << true;
        QTest::newRow("C1 control in a program's memo")
            << false << QStringLiteral("規定\u0085說明") << true;
        QTest::newRow("line breaks and a tab in a program's memo")
            << false << QStringLiteral("第一條\n\t第二條") << false;
    }
    void controlCharactersAreRefused() {
        QFETCH(bool, group);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        // Each branch opens the page in add mode, fills the fields with the test text in one of
        // them, and clears the statement log just before confirming, so the log holds only what
        // the confirm sent.
        test::AppFixture fx;
        test::enterUnit(fx, QStringLiteral("MAT_115B0001"));
        EditPanel* panel = nullptr;
        QString stored;
        if (group) {
            SubjectGroupPage& page = *fx.window().subjectGroupPage;
            test::click(page.grp_btn_add);
            page.e_subject_group_name->setText(text);
            page.e_subject_group_ename->setText(QStringLiteral("Group"));
            panel = page.panel;
            fx.dm().clearStatementLog();
            test::click(page.grp_btn_sure);
            stored = QStringLiteral("select count(*) from tavo_dbase..rule_subject_group where "
                                    "subject_group_ename='Group'");
        } else {
            ProgramBasicPage& page = *fx.window().programBasicPage;
            test::click(page.btn_add);
            // Picks the type whose entry starts with "3:"; activated is emitted by hand because
            // setCurrentIndex alone does not emit it, and the page reacts to activated.
            const int type =
                page.e_program_type_id->findText(QStringLiteral("3:"), Qt::MatchStartsWith);
            page.e_program_type_id->setCurrentIndex(type);
            emit page.e_program_type_id->activated(type);
            page.e_program_credit->setText(QStringLiteral("12"));
            page.e_program_name->setText(QStringLiteral("控制字元學程"));
            page.e_program_engname->setText(QStringLiteral("Control"));
            page.e_program_memo->setPlainText(text);
            panel = page.panel;
            fx.dm().clearStatementLog();
            test::click(page.btn_sure);
            stored = QStringLiteral("select count(*) from tavo_dbase..rule_program_basic where "
                                    "program_engname='Control'");
        }
        // When refused, the unsafe-input message is the last prompt, no error is shown, no row is
        // stored, the panel stays in Adding mode, and no logged statement carried a control
        // character.
        if (refused) {
            QCOMPARE(fx.prompt().texts().last(), TDM::msg_unsafe_input);
            QVERIFY(fx.prompt().errors().isEmpty());
            QCOMPARE(fx.scalar(stored), QStringLiteral("0"));
            QCOMPARE(panel->mode, int(EditPanel::Adding)); // the typed values stay to be mended
            for (const QString& sent : fx.dm().statementLog())
                QVERIFY(!holdsControlCharacters(sent));
        } else {
            // When accepted, the row exists and the memo reads back unchanged, line break and tab
            // included.
            QCOMPARE(fx.scalar(stored), QStringLiteral("1"));
            QCOMPARE(
                fx.scalar(QStringLiteral("select program_memo from tavo_dbase..rule_program_basic "
                                         "where program_engname='Control'")),
                text);
        }
    }
};

KEGUI_TEST_MAIN(UnsafeInputTest)
#include "tst_unsafeinput.moc"
