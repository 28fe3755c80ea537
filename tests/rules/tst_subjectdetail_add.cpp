// Adding a subject to a program: the checks, a new serial number in one
// batch, joining an existing subject, the copy to a foundation program's
// classes and the add-subject dialog, driven through its own widgets.
#include "rules/addsubjectdialog.h"
#include "rules/subjectdetailpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace kegui;
using namespace kegui::test;

namespace {

// Used by the add tests below: with 60 as its largest subject_seq, a new subject in this program
// gets 70, as the "after the largest" row expects.
const QString pureMath = QStringLiteral("1150000004"); // largest subject_seq 60
// Every add into this program expects subject_seq 90, one step of 10 above its largest 80.
const QString coreMath = QStringLiteral("1150000003"); // largest subject_seq 80
const QString foundation = QStringLiteral("1150000001");
// Follows from the batch text: pGetUniqueKey hands out the counter's next value 135, and @pkey =
// 115*10000000 + 135 = 1150000135.
const QString nextKey = QStringLiteral("1150000135"); // the demo's key counter 700/0 is at 134

class Sheet {
public:
    // Holds the application window, the database, the statement log and the recorded prompts that
    // every check below reads.
    AppFixture fx;
    SubjectDetailPage* page = nullptr;
    // What the test does once the dialog is up; the dialog is closed
    // afterwards whatever happened, so that a failing check cannot hang.
    std::function<void(TForm1&)> onDialog;
    // Runs after the fields are typed, just before 確定.
    std::function<void()> beforeConfirm;
    // Counts the timer ticks that found the dialog visible. The same tick always closes the
    // dialog, by onDialog or by reject, so each dialog shown adds exactly one.
    int dialogShown = 0;

    // Every test works in the unit MAT_115B0001 unless it names another. The page is taken from
    // the fixture's window before the unit is entered.
    explicit Sheet(const QString& depyr = QStringLiteral("MAT_115B0001")) {
        page = fx.window().subjectDetailPage;
        enterUnit(fx, depyr);
    }

    // Clearing the prompts after choosing means texts() later holds only what the add produced.
    void choose(const QString& programId) {
        chooseEntry(page->cmb_program_id, programId);
        fx.prompt().clear();
    }

    // If the text is not in the list, findText gives -1 and setCurrentIndex(-1) leaves the box
    // with no current item. The "no level" row relies on this by passing an empty level.
    static void pick(QComboBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
    }

    // 新增, the fields as typed, then 確定.
    void add(const QString& code, const QString& name, const QString& credit,
             const QString& engname = QStringLiteral("Subject"),
             const QString& level = QStringLiteral("三"), const QString& note = QString()) {
        // 新增 must put the panel in mode 1 before the fields are filled. Otherwise the typed values
        // would land in a panel at rest.
        click(page->det_btn_add);
        QCOMPARE(page->det_mode(), 1);
        page->e_subject_id->setText(code);
        page->e_subject_name->setText(name);
        page->e_subject_engname->setText(engname);
        page->e_subject_credit->setText(credit);
        pick(page->e_subject_level, level);
        pick(page->e_subject_seme, QStringLiteral("上"));
        pick(page->e_subject_must, QStringLiteral("選"));
        page->e_subject_note->setText(note);
        // Both logs are emptied after the typing, so sent() and texts() see only what 確定 caused.
        fx.dm().clearStatementLog();
        fx.prompt().clear();
        // The timer must run before 確定 is clicked, because the dialog appears inside that click.
        // It is a local, so it stops when add returns.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            // The dialog is looked up by its object name among the window's children on each tick.
            // A tick with no visible dialog does nothing.
            auto* dialog = fx.window().findChild<TForm1*>(QStringLiteral("Form1"));
            if (!dialog || !dialog->isVisible())
                return;
            ++dialogShown;
            // std::exchange empties onDialog before the action runs. A later tick, or a second
            // dialog, then only gets rejected.
            auto act = std::exchange(onDialog, nullptr);
            if (act)
                act(*dialog);
            // The dialog is rejected only if the action left it open. That way a check that fails
            // inside the action still closes it.
            if (dialog->isVisible())
                dialog->reject();
        });
        watch.start();
        // Runs after the mode switch and the typing, so anything it sets is not reset by 新增.
        if (beforeConfirm)
            beforeConfirm();
        click(page->det_btn_sure);
    }

    // Returns the logged statements that begin with head. They are compared below with folded()
    // text.
    QStringList sent(const QString& head) { return sentStartingWith(fx.dm(), head); }

    // The argument is a table name, optionally followed by a where clause, appended after the
    // database prefix.
    int count(const QString& where) {
        return fx.scalar(QStringLiteral("select count(*) from tavo_dbase..") + where).toInt();
    }

    // Returns subject_seq of the year-115 relation row. When no such row exists it yields an empty
    // string, as the check in pickedSubjectIsOnlyJoined expects.
    QString seqOf(const QString& depyr, const QString& program, const QString& sysno) {
        return fx.scalar(QStringLiteral("select subject_seq from tavo_dbase..rule_program_relation "
                                        "where rule_year=115 and depyr_code='%1' and "
                                        "program_id=%2 and subject_sysno=%3")
                             .arg(depyr, program, sysno));
    }
};

// The uses of 近代物理 (PH202, owned by PHY_): its own program and two more
// classes that took it.
void spreadModernPhysics(AppFixture& fx) {
    // Each string carries dep_id and depyr_code with the closing quote, comma and opening quote
    // between them, so the splice completes the values list. Each inserted row ties subject
    // 1150000039 to program 1150000001 at seq 90.
    for (const char* unit : {"CHE_', 'CHE_115B0001", "CSI_', 'CSI_115G0101"})
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                              "depyr_code, program_id, subject_sysno, subject_level, "
                              "subject_seme, subject_must_sele, subject_seq) values (115, '") +
               QLatin1String(unit) +
               QStringLiteral("', 1150000001, 1150000039, '二', '上', '選', 90)"));
}

// The serial number of 近代物理. The dialog tests expect it in e_sysno and in the joined relation
// rows.
const QString modernPhysics = QStringLiteral("1150000039");

} // namespace

class SubjectAddTest : public QObject {
    Q_OBJECT

private slots:
    void newSubjectInOneBatch_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("seq");
        // Both rows expect subject_seq one step of 10 past the program's largest: 60 gives 70, and
        // none gives 10.
        QTest::newRow("after the largest") << false << "70";
        QTest::newRow("empty program") << true << "10";
    }
    void newSubjectInOneBatch() {
        QFETCH(bool, empty);
        QFETCH(QString, seq);
        Sheet sheet;
        QString program = pureMath;
        if (empty) {
            // The new program has no relation rows, so the seq starts at 10.
            program = QStringLiteral("1150009999");
            sheet.fx.sql(QStringLiteral(
                "insert into tavo_dbase..rule_program_basic (program_id, rule_year, dep_id, "
                "depyr_code, program_type_id, program_must_sele, program_credit, program_name, "
                "unit_level, program_seq) values (1150009999, 115, 'MAT_', 'MAT_115B0001', '3', "
                "'選', 9, '空學程', '系', 99)"));
            // The unit is entered again after the insert, so the page's program list contains
            // 1150009999 before choose looks for it.
            QVERIFY(sheet.fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115")));
        }
        sheet.choose(program);
        // Full-width credit digits, quotes and colons in the typed texts.
        sheet.add(QString(), QStringLiteral("新科目"), QStringLiteral("３"),
                  QStringLiteral(" Prof's: Topics "), QStringLiteral("三"),
                  QStringLiteral("a'b:c"));
        // Exactly one prompt, the success message. A refusal or a dialog would have added other
        // texts.
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        // A name that matches nothing in any unit gets no dialog.
        QCOMPARE(sheet.dialogShown, 0);
        const QStringList batch = sheet.sent(QStringLiteral("BEGIN TRANSACTION"));
        // The new subject and its relation row go out as a single batch. The batch rolls back if
        // either insert fails or touches a row count other than 1.
        QCOMPARE(batch.size(), 1);
        // The expected text shows the conversions. The full-width credit ３ becomes 3, the English
        // name is trimmed, quotes are doubled and ASCII colons become the full-width ：.
        QCOMPARE(
            batch.first(),
            folded(QStringLiteral(
                       "BEGIN TRANSACTION declare @pkey int ,@s1 int exec "
                       "ACADEMIC..pGetUniqueKey 700,0, 1, @pkey output select @s1='115' select "
                       "@pkey=@s1*10000000+@pkey insert into tavo_dbase..rule_subject "
                       "(subject_sysno, rule_year, dep_id,depyr_code, subject_id, "
                       "subject_name,subject_engname, subject_credit, subject_eptype, "
                       "create_date, update_date) values( "
                       "@pkey,115,'MAT_','MAT_115B0001','','新科目','Prof''s： Topics',3,'', "
                       "getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK "
                       "TRANSACTION RETURN END insert into tavo_dbase..rule_program_relation "
                       "(rule_year, dep_id, depyr_code,program_id, subject_sysno , "
                       "subject_level, subject_seme, subject_must_sele, subject_note, "
                       "subject_seq, create_date, update_date) "
                       "values(115,'MAT_','MAT_115B0001','") +
                   program + QStringLiteral("', @pkey,'三','上','選','a''b：c',") + seq +
                   QStringLiteral(", getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) "
                                  "BEGIN ROLLBACK TRANSACTION RETURN END COMMIT TRANSACTION "
                                  "select @pkey as pkey")));
        // After the SQL quoting is undone, the stored English name keeps one quote and the
        // full-width colon, without the surrounding spaces.
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select subject_engname from "
                                                "tavo_dbase..rule_subject where subject_sysno=") +
                                 nextKey),
                 QStringLiteral("Prof's： Topics"));
        // The relation row is found under the new key with the seq the data row predicted.
        QCOMPARE(sheet.seqOf(QStringLiteral("MAT_115B0001"), program, nextKey), seq);
        // The panel shows the new row, at rest.
        SubjectDetailPage& page = *sheet.page;
        // The panel takes the key the batch selected back as pkey.
        QCOMPARE(page.e_subject_sysno->text(), nextKey);
        QCOMPARE(page.e_subject_credit->text(), QStringLiteral("3"));
        QCOMPARE(page.e_subject_note->text(), QStringLiteral("a'b：c"));
        // After the save the panel is at rest: mode 0, fields closed and 新增 enabled again.
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(EditPanel::isClosed(page.e_subject_name));
        QVERIFY(page.det_btn_add->isEnabled());
        // The saved subject's name shows in column 2 of the grid's last row.
        QVERIFY(sheet.page->adg_bs_det->cell(2, sheet.page->adg_bs_det->rowCount() - 1) ==
                QStringLiteral("新科目"));
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("engname");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        const QString eng = QStringLiteral("Eng");
        const QString three = QStringLiteral("三");
        // Most rows use coreMath, which does not hold the subject yet, so only the field check or
        // the duplicate check can refuse. A name of one space counts as empty.
        QTest::newRow("no name") << coreMath << ""
                                 << " "
                                 << "3" << eng << three << "請填寫『科目名稱』!!";
        QTest::newRow("no credit") << coreMath << ""
                                   << "甲"
                                   << "" << eng << three << "請填寫『科目學分數』!!";
        QTest::newRow("no level") << coreMath << ""
                                  << "甲"
                                  << "3" << eng << ""
                                  << "請填寫『年級』!!";
        QTest::newRow("no english name") << coreMath << ""
                                         << "甲"
                                         << "3"
                                         << " " << three << "請填寫『科目英文名稱』!!";
        // Text that is not a number is refused before anything is written, as the unchanged table
        // counts below show.
        QTest::newRow("credit not a number")
            << coreMath << ""
            << "甲"
            << "3);delete x--" << eng << three << "『科目學分數』須為數字!!";
        // 實變函數論 with 3 credits is already in this class through pureMath, so adding it to coreMath
        // under no code is refused.
        QTest::newRow("same name and credits in the class")
            << coreMath << ""
            << "實變函數論"
            << "3" << eng << three
            << "【實變函數論,3學分】已存在本班別,請使用FROM『該學年課規』新增科目!!";
        // A code containing @ does not stop the match: the subject is still found by name and
        // credits.
        QTest::newRow("provisional code matched by name")
            << coreMath << "ABC@1"
            << "數論導論"
            << "3" << eng << three
            << "【數論導論,3學分】已存在本班別,請使用FROM『該學年課規』新增科目!!";
        // The subject is already a row of the chosen program itself, so a different message names
        // the year, program and subject.
        QTest::newRow("already in the program")
            << pureMath << "MA309"
            << "實變函數論"
            << "3" << eng << three
            << "115年度純粹數學專業選修學程學程實變函數論科目已維護，請確認!!";
    }
    void refusalsWriteNothing() {
        QFETCH(QString, program);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, credit);
        QFETCH(QString, engname);
        QFETCH(QString, level);
        QFETCH(QString, message);
        Sheet sheet;
        sheet.choose(program);
        // Table sizes taken after choosing, so a refusal must leave both exactly as they were.
        const int relations = sheet.count(QStringLiteral("rule_program_relation"));
        const int subjects = sheet.count(QStringLiteral("rule_subject"));
        sheet.add(code, name, credit, engname, level);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({message}));
        // After a refusal the panel stays in add mode, so the user can correct the fields and
        // confirm again.
        QCOMPARE(sheet.page->det_mode(), 1);
        QCOMPARE(sheet.page->e_subject_name->text(), name); // the typed values stay
        QCOMPARE(sheet.count(QStringLiteral("rule_program_relation")), relations);
        QCOMPARE(sheet.count(QStringLiteral("rule_subject")), subjects);
        QCOMPARE(sheet.dialogShown, 0);
    }

    // 取消 after 新增 shows again the row shown before the add; the program's
    // newest row when none was shown (a clicked row another client removed).
    void abandonedAddShowsTheRowBefore_data() {
        // An empty clicked means no row is clicked before 新增. With gone set, the clicked row is
        // deleted from the database first.
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a clicked row") << "實變函數論" << false << "實變函數論";
        // With no row clicked, 數論導論 is shown as pureMath's newest row.
        QTest::newRow("the newest row") << "" << false << "數論導論";
        QTest::newRow("no row") << "實變函數論" << true << "數論導論";
    }
    void abandonedAddShowsTheRowBefore() {
        QFETCH(QString, clicked);
        QFETCH(bool, gone);
        QFETCH(QString, shown);
        Sheet sheet;
        sheet.choose(pureMath);
        SubjectDetailPage& page = *sheet.page;
        if (!clicked.isEmpty()) {
            // A name absent from the column gives -1+1=0, which the check below rejects.
            const int row = int(gridColumn(page.adg_bs_det, 2).indexOf(clicked)) + 1;
            QVERIFY(row > 0);
            if (gone)
                sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_program_relation where "
                                            "ident=") +
                             page.adg_bs_det->cell(14, row));
            // The click goes through the grid's signal, as a user's click would. A deleted row
            // leaves det_row_loaded at "false".
            act([&page, row] { emit page.adg_bs_det->clickCell(row, 2); });
            QCOMPARE(page.det_row_loaded(),
                     gone ? QStringLiteral("false") : QStringLiteral("true"));
        }
        click(page.det_btn_add);
        QCOMPARE(page.det_mode(), 1);
        // Text typed before 取消 must not survive it.
        page.e_subject_name->setText(QStringLiteral("未完成"));
        click(page.det_btn_cls);
        // 取消 reloads the row shown before 新增, or the newest row when none was loaded, and ends in
        // mode 0 without any prompt.
        QCOMPARE(page.e_subject_name->text(), shown);
        QCOMPARE(page.det_row_loaded(), QStringLiteral("true"));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
    }

    // A subject another program of the unit uses is joined at once.
    void joinWithoutAsking() {
        Sheet sheet;
        sheet.choose(coreMath);
        // MA309 is already used by pureMath in the same unit, so its existing serial number is
        // reused.
        sheet.add(QStringLiteral("MA309"), QStringLiteral("實變函數論"), QStringLiteral("3"));
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        QCOMPARE(sheet.dialogShown, 0);
        // Only one relation insert goes out, at seq 90, past coreMath's largest 80. No subject is
        // created, so no transaction batch is sent.
        QCOMPARE(sheet.sent(QStringLiteral("insert into")),
                 QStringList({folded(QStringLiteral(
                     "insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                     "depyr_code, program_id, subject_sysno , subject_level, subject_seme, "
                     "subject_must_sele, subject_note, subject_seq, create_date, update_date) "
                     "values(115,'MAT_','MAT_115B0001','1150000003','1150000022','三','上','選',"
                     "'',90, getdate(), getdate())"))}));
        QCOMPARE(sheet.page->e_subject_sysno->text(), QStringLiteral("1150000022"));
        QVERIFY(sheet.sent(QStringLiteral("BEGIN TRANSACTION")).isEmpty());
    }

    // A college's foundation program reaches every class that does not have
    // the subject yet.
    void foundationCopiesToItsClasses() {
        // The unit SE__115B0001 owns the foundation program whose rows are copied to the classes.
        Sheet sheet(QStringLiteral("SE__115B0001"));
        // The second class (CSI_) has 程式設計 already.
        sheet.fx.sql(QStringLiteral(
            "insert into tavo_dbase..rule_program_relation (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, subject_level, subject_seme, subject_must_sele, "
            "subject_seq) values (115, 'CSI_', 'CSI_115G0101', 1150000001, 1150000008, '一', "
            "'上', '選', 75)"));
        // The copies go to the classes CHE_, MAT_ and PHY_. CSI_ is left out because it already
        // has the subject.
        sheet.choose(foundation);
        sheet.add(QStringLiteral("SC108"), QStringLiteral("程式設計"), QStringLiteral("3"));
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        const QString sysno = QStringLiteral("1150000008");
        // Each class gets the same seq as the foundation program's own row, 80.
        QCOMPARE(sheet.seqOf(QStringLiteral("SE__115B0001"), foundation, sysno),
                 QStringLiteral("80"));
        for (const char* depyr : {"CHE_115B0001", "MAT_115B0001", "PHY_115B0001"})
            QCOMPARE(sheet.seqOf(QString::fromLatin1(depyr), foundation, sysno),
                     QStringLiteral("80"));
        // CSI_ keeps exactly its one earlier row, so no duplicate is written.
        QCOMPARE(sheet.count(QStringLiteral("rule_program_relation where depyr_code="
                                            "'CSI_115G0101' and subject_sysno=1150000008")),
                 1);
        // Four inserts go out: the foundation program's row plus one for each of the three classes
        // that lacked the subject.
        QCOMPARE(sheet.sent(QStringLiteral("insert into")).size(), 4);
    }

    // The subject exists elsewhere only: the dialog lists its uses, the
    // owner's unit in red, and "加入" links the program to it.
    void joinOrAddDialogJoins() {
        Sheet sheet;
        spreadModernPhysics(sheet.fx);
        sheet.choose(coreMath);
        QStringList owners;
        // Runs while the dialog is open. It records the owners' units, checks the refusal with no
        // row clicked, then clicks a row and joins.
        sheet.onDialog = [&](TForm1& dialog) {
            QVERIFY(!dialog.btn_add_subj->isHidden());
            QVERIFY(dialog.btn_add_cls->isHidden());
            QCOMPARE(dialog.btn_insert_subj->text(), QStringLiteral("加入"));
            QCOMPARE(dialog.GroupBox8->title(),
                     QStringLiteral("顯示已存在線上同課同名資料；系所紅色代表維護單位"));
            // One header row and three uses: PHY_'s own program plus the two rows added by
            // spreadModernPhysics.
            QCOMPARE(dialog.adg_subj->rowCount(), 4);
            for (int row = 1; row < 4; ++row) {
                QCOMPARE(dialog.adg_subj->cell(0, row), modernPhysics);
                // Pure red text in column 1 marks the owner's unit. Column 12 of that row holds
                // the unit read into owners.
                if (dialog.adg_subj->item(row, 1)->foreground().color() == QColor(255, 0, 0))
                    owners << dialog.adg_subj->cell(12, row);
            }
            // Joining with no row chosen only prompts, and the dialog stays open.
            click(dialog.btn_insert_subj); // no row clicked yet
            QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請點選要加入的科目!!"}));
            QVERIFY(dialog.isVisible());
            // Every data row carries the same serial number in column 0, so any clicked row fills
            // e_sysno with it.
            emit dialog.adg_subj->clickCell(2, 1);
            QCOMPARE(dialog.e_sysno->text(), modernPhysics);
            click(dialog.btn_insert_subj);
        };
        sheet.add(QStringLiteral("PH202"), QStringLiteral("近代物理"), QStringLiteral("3"));
        QCOMPARE(sheet.dialogShown, 1);
        QCOMPARE(owners, QStringList({"PHY_"}));
        // last() is used because the earlier refusal prompt is also in the list.
        QCOMPARE(sheet.fx.prompt().last(), QStringLiteral("新增完成!!"));
        // The join adds coreMath's row at seq 90 and leaves the panel at rest on the joined
        // subject.
        QCOMPARE(sheet.seqOf(QStringLiteral("MAT_115B0001"), coreMath, modernPhysics),
                 QStringLiteral("90"));
        QCOMPARE(sheet.page->e_subject_sysno->text(), modernPhysics);
        QCOMPARE(sheet.page->det_mode(), 0);
    }

    // "新增" gives the unit a subject of its own, with no row clicked; the
    // panel goes on with the new serial number.
    void joinOrAddDialogAddsOwnSubject() {
        Sheet sheet;
        sheet.choose(coreMath);
        // PH202 exists only in PHY_, so the dialog appears. 新增 in it creates a subject owned by
        // MAT_.
        sheet.onDialog = [](TForm1& dialog) { click(dialog.btn_add_subj); };
        sheet.add(QStringLiteral("PH202"), QStringLiteral("近代物理"), QStringLiteral("3"));
        QCOMPARE(sheet.dialogShown, 1);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        const QStringList batch = sheet.sent(QStringLiteral("BEGIN TRANSACTION"));
        QCOMPARE(batch.size(), 1);
        // The dialog's path sends the same batch as the panel's, except that year and credit go
        // out as quoted text.
        QCOMPARE(batch.first(),
                 folded(QStringLiteral(
                     "BEGIN TRANSACTION declare @pkey int ,@s1 int exec ACADEMIC..pGetUniqueKey "
                     "700,0, 1, @pkey output select @s1='115' select @pkey=@s1*10000000+@pkey "
                     "insert into tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, "
                     "depyr_code, subject_id, subject_name,subject_engname, "
                     "subject_credit,subject_eptype, create_date, update_date) values( "
                     "@pkey,'115','MAT_','MAT_115B0001','PH202','近代物理','Subject','3','', "
                     "getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK "
                     "TRANSACTION RETURN END insert into tavo_dbase..rule_program_relation "
                     "(rule_year, dep_id, depyr_code, program_id, subject_sysno , "
                     "subject_level, subject_seme, subject_must_sele, subject_note, "
                     "subject_seq, create_date, update_date) "
                     "values('115','MAT_','MAT_115B0001','1150000003', "
                     "@pkey,'三','上','選','',90, getdate(), getdate()) IF (@@ERROR<>0) OR "
                     "(@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN END COMMIT TRANSACTION "
                     "select @pkey as pkey")));
        QCOMPARE(sheet.seqOf(QStringLiteral("MAT_115B0001"), coreMath, nextKey),
                 QStringLiteral("90"));
        // The new subject belongs to the unit that added it, not to PHY_.
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select depyr_code from tavo_dbase..rule_subject "
                                                "where subject_sysno=") +
                                 nextKey),
                 QStringLiteral("MAT_115B0001"));
        QCOMPARE(sheet.page->e_subject_sysno->text(), nextKey);
    }

    // Escape closes the dialog like its cancel: nothing is written and the
    // panel stays in add mode with the typed values.
    void dialogClosedWithoutAButtonCancels() {
        Sheet sheet;
        sheet.choose(coreMath);
        const int relations = sheet.count(QStringLiteral("rule_program_relation"));
        // Escape is sent to the grid, and the dialog closes without any of its buttons.
        sheet.onDialog = [](TForm1& dialog) { QTest::keyClick(dialog.adg_subj, Qt::Key_Escape); };
        sheet.add(QStringLiteral("PH202"), QStringLiteral("近代物理"), QStringLiteral("3"));
        QCOMPARE(sheet.dialogShown, 1);
        // Nothing is prompted or written. The panel keeps mode 1 and the typed code, so 確定 can be
        // pressed again.
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QCOMPARE(sheet.page->det_mode(), 1);
        QCOMPARE(sheet.page->e_subject_id->text(), QStringLiteral("PH202"));
        QCOMPARE(sheet.count(QStringLiteral("rule_program_relation")), relations);
        QCOMPARE(sheet.fx.window().findChild<TForm1*>(QStringLiteral("Form1"))->dialog_cancelled,
                 QStringLiteral("false"));
    }

    // Two subjects carry the code and neither is in the class: the choose
    // dialog turns into join-or-add and its "加入" writes the row itself.
    void chooseDialogWithMatchesElsewhere() {
        Sheet sheet;
        // A second PH202 subject owned by CHE_, used through CHE_'s row of program 1150000001. Two
        // subjects then carry the code, and neither is in MAT_.
        sheet.fx.sql(QStringLiteral(
            "insert into tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, depyr_code, "
            "subject_id, subject_name, subject_engname, subject_credit) values (1150009100, "
            "115, 'CHE_', 'CHE_115B0001', 'PH202', '近代物理', 'Modern', 3)"));
        sheet.fx.sql(QStringLiteral(
            "insert into tavo_dbase..rule_program_relation (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, subject_level, subject_seme, subject_must_sele, "
            "subject_seq) values (115, 'CHE_', 'CHE_115B0001', 1150000001, 1150009100, '二', "
            "'上', '選', 90)"));
        sheet.choose(coreMath);
        sheet.onDialog = [&](TForm1& dialog) {
            QVERIFY(!dialog.btn_add_subj->isHidden());
            QCOMPARE(dialog.btn_insert_subj->text(), QStringLiteral("加入"));
            // dialog_inserted reads "true" once the choose dialog has switched to join-or-add.
            QCOMPARE(dialog.dialog_inserted, QStringLiteral("true"));
            // A header row plus the two PH202 subjects. The loop clicks the one owned by CHE_.
            QCOMPARE(dialog.adg_subj->rowCount(), 3);
            for (int row = 1; row < 3; ++row)
                if (dialog.adg_subj->cell(0, row) == QLatin1String("1150009100"))
                    emit dialog.adg_subj->clickCell(row, 0);
            click(dialog.btn_insert_subj);
        };
        sheet.add(QStringLiteral("PH202"), QStringLiteral("近代物理"), QStringLiteral("3"));
        QCOMPARE(sheet.dialogShown, 1);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        QCOMPARE(
            sheet.seqOf(QStringLiteral("MAT_115B0001"), coreMath, QStringLiteral("1150009100")),
            QStringLiteral("90"));
        // The count of coreMath's rows after the join. Only one dialog was shown, so the dialog
        // itself wrote the row.
        QCOMPARE(sheet.count(
                     QStringLiteral(
                         "rule_program_relation where depyr_code='MAT_115B0001' and program_id=") +
                     coreMath),
                 9);
        QCOMPARE(sheet.page->e_subject_sysno->text(), QStringLiteral("1150009100"));
    }

    // A match inside the class: only a choice is offered; the chosen subject,
    // used by another program of the unit, is then joined without asking.
    void chooseDialogWithAMatchInTheClass() {
        Sheet sheet;
        // As in the test above, CHE_ gets a second PH202 subject. This time the relation row ties
        // 近代物理 to pureMath, which puts it inside MAT_'s class.
        sheet.fx.sql(QStringLiteral(
            "insert into tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, depyr_code, "
            "subject_id, subject_name, subject_engname, subject_credit) values (1150009100, "
            "115, 'CHE_', 'CHE_115B0001', 'PH202', '近代物理', 'Modern', 3)"));
        sheet.fx.sql(QStringLiteral(
            "insert into tavo_dbase..rule_program_relation (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, subject_level, subject_seme, subject_must_sele, "
            "subject_seq) values (115, 'MAT_', 'MAT_115B0001', 1150000004, 1150000039, '二', "
            "'上', '選', 70)"));
        sheet.choose(coreMath);
        sheet.onDialog = [&](TForm1& dialog) {
            // In this form the dialog only offers a choice: no 新增, 確定 in place of 加入, and lab_a
            // hidden.
            QVERIFY(dialog.btn_add_subj->isHidden());
            QCOMPARE(dialog.btn_insert_subj->text(), QStringLiteral("確定"));
            QCOMPARE(dialog.GroupBox8->title(), QStringLiteral("顯示同名稱同學分資料"));
            QVERIFY(dialog.lab_a->isHidden());
            // A header and one match row, the subject already in the class.
            QCOMPARE(dialog.adg_subj->rowCount(), 2);
            click(dialog.btn_insert_subj);
            QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請點選要加入的科目!!"}));
            QVERIFY(dialog.isVisible());
            // Row 1 is the only data row. Choosing it and confirming leads to the join with no
            // second dialog.
            emit dialog.adg_subj->clickCell(1, 0);
            click(dialog.btn_insert_subj);
        };
        sheet.add(QStringLiteral("PH202"), QStringLiteral("近代物理"), QStringLiteral("3"));
        QCOMPARE(sheet.dialogShown, 1);
        QCOMPARE(sheet.fx.prompt().last(), QStringLiteral("新增完成!!"));
        // The chosen subject joins coreMath at seq 90, past its largest 80.
        QCOMPARE(sheet.seqOf(QStringLiteral("MAT_115B0001"), coreMath, modernPhysics),
                 QStringLiteral("90"));
    }

    // A subject picked in the rule browser may only be joined: the dialog
    // offers "加入" and "取消", and 取消 leaves the panel adding.
    void pickedSubjectIsOnlyJoined() {
        Sheet sheet;
        sheet.choose(coreMath);
        // The flag is set after 新增 and the typing, just before 確定, so 新增 cannot reset it.
        sheet.beforeConfirm = [&] { sheet.page->picked_from_browser = QStringLiteral("true"); };
        sheet.onDialog = [&](TForm1& dialog) {
            QVERIFY(dialog.btn_add_subj->isHidden());
            // Only btn_add_cls is offered next to 加入, and only lab_c of the four labels is shown.
            // Clicking btn_add_cls acts as 取消.
            QVERIFY(!dialog.btn_add_cls->isHidden());
            QVERIFY(dialog.lab_a->isHidden());
            QVERIFY(dialog.lab_b->isHidden());
            QVERIFY(dialog.lab_d->isHidden());
            QVERIFY(!dialog.lab_c->isHidden());
            click(dialog.btn_add_cls);
        };
        // Found by name and credits in any unit, without a course code.
        sheet.add(QString(), QStringLiteral("近代物理"), QStringLiteral("3"));
        QCOMPARE(sheet.dialogShown, 1);
        // 取消 writes nothing and prompts nothing. The panel keeps adding, and coreMath has no row
        // for 近代物理, so seqOf gives an empty string.
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QCOMPARE(sheet.page->det_mode(), 1);
        QCOMPARE(sheet.fx.window().findChild<TForm1*>(QStringLiteral("Form1"))->dialog_cancelled,
                 QStringLiteral("false"));
        QCOMPARE(sheet.seqOf(QStringLiteral("MAT_115B0001"), coreMath, modernPhysics), QString());
    }

    // A subject of a master's or doctoral class is never shared: a new one
    // is made, without the category.
    void graduateSubjectGetsItsOwnSerialNumber() {
        Sheet sheet;
        sheet.choose(coreMath);
        // Set just before 確定, so the page treats the class as a master's class when it saves.
        sheet.beforeConfirm = [&] { sheet.page->lab_mp->setText(QStringLiteral("M")); };
        sheet.add(QStringLiteral("MA309"), QStringLiteral("實變函數論"), QStringLiteral("3"));
        QCOMPARE(sheet.dialogShown, 0);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        const QStringList batch = sheet.sent(QStringLiteral("BEGIN TRANSACTION"));
        QCOMPARE(batch.size(), 1);
        // MA309 is used by pureMath, yet a new subject is made. Its insert carries no
        // subject_eptype, so the values end with the credit.
        QVERIFY(batch.first().contains(QStringLiteral(
            "subject_credit, create_date, update_date) values( @pkey,115,'MAT_','MAT_115B0001',"
            "'MA309','實變函數論','Subject',3, getdate(), getdate())")));
        // The new serial number joins coreMath at seq 90, the usual step past 80.
        QCOMPARE(sheet.seqOf(QStringLiteral("MAT_115B0001"), coreMath, nextKey),
                 QStringLiteral("90"));
    }
};

KEGUI_TEST_MAIN(SubjectAddTest)
#include "tst_subjectdetail_add.moc"
