// The subject-group sheet: the unit's list and newest group, the panel's
// checks and statements, the delete refusal and question, and the ordering
// strip, driven through the real widgets on a copy of the demo data.
#include "rules/subjectgrouppage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QLineEdit>

using namespace kegui;
using namespace kegui::test;

namespace {

// Condition that picks out the demo unit by year, department and unit code. The helpers below use
// it so that every insert, delete and read stays inside this one unit, and the expected statements
// end with it word for word.
const QString unitWhere =
    QStringLiteral("rule_year='115' and dep_id='MAT_' and depyr_code='MAT_115B0001'");

// The demo unit MAT_115B0001 of year 115 holds the groups 1150000001..3
// (分析學群, 代數學群, 應用數學學群 with sequences 10, 20, 30), each used by
// subjects; the key counter hands out 1150000013 next.
class Sheet {
public:
    // The fixture owns the application window and its database. The page pointer leads into that
    // window, so it is valid only while fx lives.
    AppFixture fx;
    SubjectGroupPage* page = nullptr;

    // Takes the page from the window before logging in. The QVERIFY fails the case at once if the
    // administrator login is refused.
    Sheet() {
        page = fx.window().subjectGroupPage;
        QVERIFY(fx.loginAsAdmin());
    }

    // Stores a group of the unit that no subject uses.
    void group(const QString& key, const QString& name, int seq) {
        // The names are pasted between quotes as they are, so a name must not hold a single quote.
        // The English name is the name with "E " in front of it. For example, group("1150000099",
        // "幾何學群", 40) stores key 1150000099 at sequence 40 with the English name "E 幾何學群".
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_subject_group (subject_group_id, "
                              "rule_year, dep_id, depyr_code, subject_group_name, "
                              "subject_group_ename, group_seq) values (") +
               key + QStringLiteral(", 115, 'MAT_', 'MAT_115B0001', '") + name +
               QStringLiteral("', 'E ") + name + QStringLiteral("', ") + QString::number(seq) +
               QStringLiteral(")"));
    }

    // Deletes every group of the unit, the three demo groups that subjects use included. It goes
    // straight to the table and not through the page, so no reference check can stop it.
    void removeDemoGroups() {
        fx.sql(QStringLiteral("delete tavo_dbase..rule_subject_group where ") + unitWhere);
    }

    // Picks the unit through the window, as a user would. It then drops the prompts and statements
    // the fetch produced, so each case sees only what its own clicks cause. The result is returned
    // so that callers can wrap it in QVERIFY.
    bool choose() {
        const bool chosen = fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115"));
        fx.prompt().clear();
        fx.dm().clearStatementLog();
        return chosen;
    }

    // Reads the four columns of one grid row through cell(column, row). Row 0 is the header row,
    // so group rows start at 1.
    QStringList gridRow(int row) const {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << page->adg_group->cell(column, row);
        return cells;
    }

    // Column 0 holds the sequence and column 1 the key, as the header check in the fetch case
    // shows.
    QStringList gridColumn(int column) const { return test::gridColumn(page->adg_group, column); }

    // The key, name and English name in the panel, in that order, so that one QStringList
    // comparison covers all three.
    QStringList shown() const {
        return {page->e_subject_group_id->text(), page->e_subject_group_name->text(),
                page->e_subject_group_ename->text()};
    }

    // Emits the grid's double-click signal for column 1 of the given row inside act, the way a
    // user's double click reaches the page.
    void dblClick(int row) {
        act([this, row] { emit page->adg_group->dblClickCell(row, 1); });
    }

    // The statements sent since the log was last cleared that start with `head`.
    QStringList sent(const QString& head) { return sentStartingWith(fx.dm(), head); }

    // The unit's groups as "key:name:seq" in display order.
    QStringList stored() {
        // Reads the table and not the grid, so it reports what was really stored. Ordering by
        // group_seq makes the list follow the sequences the page wrote.
        QStringList rows;
        const ResultSet result =
            fx.sql(QStringLiteral("select subject_group_id, subject_group_name, group_seq from "
                                  "tavo_dbase..rule_subject_group where ") +
                   unitWhere + QStringLiteral(" order by group_seq"));
        for (const auto& row : result.rows)
            rows << row.value(0).toString() + QLatin1Char(':') + row.value(1).toString() +
                        QLatin1Char(':') + row.value(2).toString();
        return rows;
    }

    // The idle state that every finished or refused action must come back to: mode 0, all four
    // fields closed in the edit panel, Add usable, and the confirm button disabled until Add,
    // Update or Delete opens a mode.
    void expectIdle() {
        QCOMPARE(page->grp_mode(), 0);
        for (QLineEdit* field : {page->e_group_ident, page->e_subject_group_id,
                                 page->e_subject_group_name, page->e_subject_group_ename})
            QVERIFY2(EditPanel::isClosed(field), qPrintable(field->objectName()));
        QVERIFY(page->grp_btn_add->isEnabled());
        QVERIFY(!page->grp_btn_sure->isEnabled());
    }
};

} // namespace

// Each slot builds its own Sheet, so every case and every data row starts from a fresh fixture and
// a fresh login.
class SubjectGroupTest : public QObject {
    Q_OBJECT

private slots:
    // The fetch lists the unit's groups in display order and shows the one
    // with the largest key, whatever its place in the list.
    void fetchListsGroupsAndShowsTheNewest() {
        Sheet sheet;
        // Moving group 1150000003 to sequence 5 puts it first in the list while it keeps the
        // largest key. That lets the case tell whether the shown group is picked by key or by its
        // place in the list.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_subject_group set group_seq=5 where "
                                    "subject_group_id=1150000003"));
        QVERIFY(sheet.choose());
        SubjectGroupPage& page = *sheet.page;
        // Four rows: the header and the three demo groups.
        QCOMPARE(page.adg_group->rowCount(), 4);
        QCOMPARE(sheet.gridRow(0),
                 QStringList({"課群/學群序號", "課群/學群代碼", "課群/學群名稱", "課群/學群英文"}));
        QCOMPARE(sheet.gridRow(1),
                 QStringList({"5", "1150000003", "應用數學學群", "Applied Mathematics"}));
        // Display order by sequence: 1150000003 (5), then 1150000001 (10), then 1150000002 (20).
        QCOMPARE(sheet.gridColumn(1), QStringList({"1150000003", "1150000001", "1150000002"}));
        QCOMPARE(sheet.shown(), QStringList({"1150000003", "應用數學學群", "Applied Mathematics"}));
        // The fetch also fills e_group_ident for the group it shows.
        QVERIFY(!page.e_group_ident->text().isEmpty());
        // grp_found holds text and not a bool: "true" after a fetch that found groups.
        QCOMPARE(page.grp_found(), QStringLiteral("true"));
        sheet.expectIdle();

        // A double click shows that row's group; the header row does nothing.
        sheet.dblClick(3);
        // Row 3 is the third group row, which holds 1150000002 at sequence 20.
        QCOMPARE(sheet.shown(), QStringList({"1150000002", "代數學群", "Algebra"}));
        // The log is cleared so that the header click can be shown to send nothing.
        sheet.fx.dm().clearStatementLog();
        // Row 0 is the header. Double-clicking it sends no statement, shows no message and leaves
        // the shown group as it was.
        sheet.dblClick(0);
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        QCOMPARE(sheet.shown(), QStringList({"1150000002", "代數學群", "Algebra"}));
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
    }

    // Without groups the grid holds the header only and no group is shown,
    // so every button that needs one answers with its refusal.
    void unitWithoutGroupsRefuses_data() {
        // Buttons are looked up by object name, so each row gives the name exactly as the page has
        // it, btn_group_upClick included.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("update") << "grp_btn_upd"
                                << "目前無修改資料!!";
        QTest::newRow("delete") << "grp_btn_del"
                                << "目前無刪除資料!!";
        QTest::newRow("up") << "btn_group_upClick"
                            << "目前無移動科目!!";
        QTest::newRow("down") << "btn_group_down"
                              << "目前無移動科目!!";
        QTest::newRow("save") << "group_btn_save"
                              << "目前無移動科目!!";
    }
    void unitWithoutGroupsRefuses() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        Sheet sheet;
        // With the demo groups gone, the fetch finds nothing for the unit.
        sheet.removeDemoGroups();
        QVERIFY(sheet.choose());
        QCOMPARE(sheet.page->adg_group->rowCount(), 1);
        // The header row keeps its titles even when the unit has no groups.
        QCOMPARE(sheet.page->adg_group->cell(1, 0), QStringLiteral("課群/學群代碼"));
        QCOMPARE(sheet.shown(), QStringList({"", "", ""}));
        QCOMPARE(sheet.page->grp_found(), QStringLiteral("false"));
        // The refusal comes before any statement is sent, and the page stays idle afterwards.
        click(sheet.fx.find<ColorButton>(button));
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({message}));
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        sheet.expectIdle();
    }

    // A new group takes a key from the counter and the unit's largest
    // sequence + 10; the names are trimmed and a quote in them is kept.
    void addWritesTheBatchAndShowsTheNewGroup_data() {
        // When empty is true no group is left, so the unit's largest sequence is null and the new
        // group gets 10. In the other row two groups sit at 45 and 10; the largest is 45, and 45 +
        // 10 gives 55.
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("seq");
        QTest::newRow("first group of the unit") << true << "10";
        QTest::newRow("after a gap") << false << "55";
    }
    void addWritesTheBatchAndShowsTheNewGroup() {
        QFETCH(bool, empty);
        QFETCH(QString, seq);
        Sheet sheet;
        sheet.removeDemoGroups();
        if (!empty) {
            // Both keys are reused after the demo groups are removed. The counter still hands out
            // 1150000013, so the new key meets neither of them.
            sheet.group(QStringLiteral("1150000001"), QStringLiteral("甲"), 45);
            sheet.group(QStringLiteral("1150000002"), QStringLiteral("乙"), 10);
        }
        QVERIFY(sheet.choose());
        SubjectGroupPage& page = *sheet.page;
        click(page.grp_btn_add);
        // Add opens mode 1 with empty fields. The name field opens for typing, but the key field
        // stays closed because the key comes from the counter.
        QCOMPARE(page.grp_mode(), 1);
        QCOMPARE(sheet.shown(), QStringList({"", "", ""}));
        QVERIFY(!EditPanel::isClosed(page.e_subject_group_name));
        QVERIFY(EditPanel::isClosed(page.e_subject_group_id));
        // The spaces around both names should be trimmed away, and the apostrophe in the English
        // name should be kept.
        page.e_subject_group_name->setText(QStringLiteral("  計算學群 "));
        page.e_subject_group_ename->setText(QStringLiteral(" Turing's Group "));
        click(page.grp_btn_sure);

        // The batch takes a counter value into @pkey and adds 115 * 10000000 to it. With a counter
        // value of 13 this gives 1150000000 + 13 = 1150000013. The trimmed names go in with the
        // apostrophe doubled to '', and the sequence is written as quoted text.
        QCOMPARE(sheet.sent(QStringLiteral("declare")),
                 QStringList({folded(
                     QStringLiteral("declare @pkey int ,@s1 int  exec ACADEMIC..pGetUniqueKey "
                                    "710,9, 1, @pkey output  select @s1='115' select "
                                    "@pkey=@s1*10000000+@pkey insert into "
                                    "TAVO_DBASE..rule_subject_group  ( subject_group_id,rule_year, "
                                    "dep_id,depyr_code,  subject_group_name,subject_group_ename,  "
                                    "group_seq, create_date, update_date)  values( "
                                    "@pkey,'115','MAT_','MAT_115B0001','計算學群','Turing''s "
                                    "Group','") +
                     seq + QStringLiteral("',getdate(),getdate())"))}));
        // The sequence for the new group comes from this maximum over the unit alone.
        QCOMPARE(sheet.sent(QStringLiteral("select max(group_seq)")),
                 QStringList({folded(QStringLiteral("select max(group_seq) as str_m  from "
                                                    "tavo_dbase..rule_subject_group where ") +
                                     unitWhere)}));
        // The stored row checked as key:name:seq, for example "1150000013:計算學群:55" in the gap
        // case.
        QVERIFY(sheet.stored().contains(QStringLiteral("1150000013:計算學群:") + seq));
        // After the insert, the new group has the largest key, so it is the one shown. Its English
        // name is shown with a single apostrophe again.
        QCOMPARE(sheet.shown(), QStringList({"1150000013", "計算學群", "Turing's Group"}));
        QVERIFY(sheet.gridColumn(1).contains(QStringLiteral("1150000013")));
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        QCOMPARE(page.grp_found(), QStringLiteral("true"));
        sheet.expectIdle();
    }

    // An empty (or blank) name stops the confirm with its message: nothing
    // is sent and the typed values wait in the open panel.
    void confirmNeedsBothNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ename");
        QTest::addColumn<QString>("message");
        // The name is checked before the English name, which is why "both empty" expects the name
        // message.
        QTest::newRow("no name") << ""
                                 << "Geometry"
                                 << "請填寫 \"課程課群名稱\" !";
        // A name of spaces counts as empty, matching the trimming that the add applies.
        QTest::newRow("blank name") << "   "
                                    << "Geometry"
                                    << "請填寫 \"課程課群名稱\" !";
        QTest::newRow("no english") << "幾何學群"
                                    << ""
                                    << "請填寫 \"課程課群英文\" !";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "請填寫 \"課程課群名稱\" !";
    }
    void confirmNeedsBothNames() {
        QFETCH(QString, name);
        QFETCH(QString, ename);
        QFETCH(QString, message);
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectGroupPage& page = *sheet.page;
        click(page.grp_btn_add);
        page.e_subject_group_name->setText(name);
        page.e_subject_group_ename->setText(ename);
        click(page.grp_btn_sure);
        // Exactly one message is shown and no statement is sent.
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({message}));
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        // The page stays in mode 1 with the panel open, the typed English name kept and the
        // confirm button enabled, so the user can correct the name and confirm again.
        QCOMPARE(page.grp_mode(), 1);
        QCOMPARE(page.e_subject_group_ename->text(), ename);
        QVERIFY(!EditPanel::isClosed(page.e_subject_group_name));
        QVERIFY(page.grp_btn_sure->isEnabled());
    }

    // An update renames only the remembered group of this unit and shows it.
    void updateRenamesTheRememberedGroup() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectGroupPage& page = *sheet.page;
        // Row 1 holds 1150000001, which becomes the shown group.
        sheet.dblClick(1);
        sheet.fx.dm().clearStatementLog();
        click(page.grp_btn_upd);
        QCOMPARE(page.grp_mode(), 2);
        // Update remembers the shown key in grp_edit_id. The statement later limits itself to that
        // key.
        QCOMPARE(page.grp_edit_id(), QStringLiteral("1150000001"));
        // The trailing space should be trimmed. The ampersand should pass as it is, and the
        // apostrophe should be doubled.
        page.e_subject_group_name->setText(QStringLiteral("分析與幾何學群 "));
        page.e_subject_group_ename->setText(QStringLiteral("Analysis & Geometry's"));
        click(page.grp_btn_sure);
        // The where clause joins unitWhere and the remembered key, so a group with the same key in
        // another unit could not change.
        QCOMPARE(sheet.sent(QStringLiteral("update")),
                 QStringList(
                     {folded(QStringLiteral("update TAVO_DBASE..rule_subject_group  set "
                                            "subject_group_name='分析與幾何學群',  "
                                            "subject_group_ename='Analysis & Geometry''s' where ") +
                             unitWhere + QStringLiteral(" and subject_group_id='1150000001'"))}));
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));
        QCOMPARE(sheet.shown(),
                 QStringList({"1150000001", "分析與幾何學群", "Analysis & Geometry's"}));
        // The grid is reloaded with the new names, and the sequence 10 is left alone.
        QCOMPARE(sheet.gridRow(1),
                 QStringList({"10", "1150000001", "分析與幾何學群", "Analysis & Geometry's"}));
        sheet.expectIdle();
    }

    // A group that subjects use is refused before any question; the panel
    // stays idle so the grid takes clicks again.
    void deleteOfAGroupInUseIsRefused() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectGroupPage& page = *sheet.page;
        // Nothing is double-clicked here, so the group shown after the fetch, 1150000003, is the
        // one that Delete checks.
        const QStringList before = sheet.stored();
        click(page.grp_btn_del);
        // The lines of the refusal are joined by a newline followed by a carriage return.
        const QString lfcr = QStringLiteral("\n\r");
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList({QStringLiteral("課規科目明細已維護『應用數學學群』資料，不可刪除!!") +
                              lfcr + QStringLiteral("若想刪除『應用數學學群』，") + lfcr +
                              QStringLiteral("請先刪除課規『應用數學學群』的相關科目明細!!")}));
        // One reference query on the assignment table, by the shown key. It finds rows, so no
        // question follows.
        QCOMPARE(sheet.sent(QStringLiteral("select * from tavo_dbase..rule_program_subject_group")),
                 QStringList({folded(
                     QStringLiteral("select * from tavo_dbase..rule_program_subject_group  where "
                                    "subject_group_id='1150000003' order by subject_group_id"))}));
        // The page stays in mode 0 and Delete stays enabled. The table is unchanged, and the grid
        // still takes double clicks.
        QCOMPARE(page.grp_mode(), 0);
        QVERIFY(page.grp_btn_del->isEnabled());
        QCOMPARE(sheet.stored(), before);
        sheet.dblClick(2);
        QCOMPARE(sheet.shown().first(), QStringLiteral("1150000002"));
    }

    // A free group is removed only after Yes; then the newest group is shown.
    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksFirst() {
        QFETCH(bool, yes);
        Sheet sheet;
        // 1150000099 at sequence 40 is the largest key and no subject uses it. The fetch therefore
        // shows it, and the reference check lets it through.
        sheet.group(QStringLiteral("1150000099"), QStringLiteral("幾何學群"), 40);
        QVERIFY(sheet.choose());
        SubjectGroupPage& page = *sheet.page;
        QCOMPARE(sheet.shown().first(), QStringLiteral("1150000099"));
        click(page.grp_btn_del);
        // Delete only runs the reference check and enters mode 3. The question comes with the
        // confirm click.
        QCOMPARE(page.grp_mode(), 3);
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
        QVERIFY(sheet.fx.dm().statementLog().size() == 1); // the reference check only
        // The answer is scripted before the click, so the question returns it without waiting for
        // a user.
        sheet.fx.prompt().answer(yes);
        click(page.grp_btn_sure);

        // shown() keeps every prompt in order together with its kind. The first prompt must be the
        // question naming the group.
        const auto& shown = sheet.fx.prompt().shown();
        QCOMPARE(shown.first().kind, ScriptedPrompt::Kind::Question);
        QCOMPARE(shown.first().text, QStringLiteral("確定要刪除『幾何學群』資料嗎??"));
        const QStringList deletes = sheet.sent(QStringLiteral("delete"));
        if (yes) {
            QCOMPARE(
                deletes,
                QStringList({folded(QStringLiteral("delete  TAVO_DBASE..rule_subject_group  "
                                                   "where subject_group_id='1150000099' and ") +
                                    unitWhere)}));
            // After Yes comes the question and then one information message.
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.last().kind, ScriptedPrompt::Kind::Info);
            QCOMPARE(shown.last().text, QStringLiteral("刪除完成"));
            // Three groups remain: the demo keys in sequence order. The newest by key, 1150000003,
            // is shown again.
            QCOMPARE(sheet.stored().size(), 3);
            QCOMPARE(sheet.gridColumn(1), QStringList({"1150000001", "1150000002", "1150000003"}));
            QCOMPARE(sheet.shown().first(), QStringLiteral("1150000003"));
        } else {
            // After No there is no delete, only the question, four stored groups, and 1150000099
            // still shown.
            QVERIFY(deletes.isEmpty());
            QCOMPARE(shown.size(), 1);
            QCOMPARE(sheet.stored().size(), 4);
            QCOMPARE(sheet.shown().first(), QStringLiteral("1150000099"));
        }
        // Either answer ends idle, with Update usable.
        sheet.expectIdle();
        QVERIFY(page.grp_btn_upd->isEnabled());
    }

    // Moving changes only the grid (the sequence column stays put); saving
    // renumbers every group 10, 20, 30 in grid order and reloads the list.
    void reorderAndSave() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectGroupPage& page = *sheet.page;
        StringGrid& grid = *page.adg_group;

        // The current cell is put on the first group row, where Up has nothing to swap.
        grid.setCurrentCell(1, 1);
        click(page.btn_group_upClick); // already first
        QCOMPARE(sheet.gridColumn(1), QStringList({"1150000001", "1150000002", "1150000003"}));
        // The third group row is the last one, where Down has nothing to swap.
        grid.setCurrentCell(3, 1);
        click(page.btn_group_down); // already last
        QCOMPARE(sheet.gridColumn(1), QStringList({"1150000001", "1150000002", "1150000003"}));

        // Up from row 3 swaps rows 2 and 3 apart from the sequence column. Key 1150000003 moves to
        // row 2 next to the unchanged 20, and the current row follows it to 2.
        click(page.btn_group_upClick);
        QCOMPARE(grid.currentGridRow(), 2);
        QCOMPARE(sheet.gridRow(2),
                 QStringList({"20", "1150000003", "應用數學學群", "Applied Mathematics"}));
        QCOMPARE(sheet.gridRow(3), QStringList({"30", "1150000002", "代數學群", "Algebra"}));
        // Down from row 1 swaps rows 1 and 2, which gives the order 1150000003, 1150000001,
        // 1150000002 with the current row at 2.
        grid.setCurrentCell(1, 1);
        click(page.btn_group_down);
        QCOMPARE(grid.currentGridRow(), 2);
        QCOMPARE(sheet.gridColumn(1), QStringList({"1150000003", "1150000001", "1150000002"}));
        QCOMPARE(sheet.gridColumn(0), QStringList({"10", "20", "30"}));
        // Moves only rearrange the grid: no statement is sent, and the table still has 1150000001
        // first at 10.
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        QCOMPARE(sheet.stored().first(), QStringLiteral("1150000001:分析學群:10"));

        click(page.group_btn_save);
        QStringList expected;
        const QStringList order = {"1150000003", "1150000001", "1150000002"};
        // Save sends one update per grid row in grid order, with sequence (k + 1) * 10: 1150000003
        // gets 10, 1150000001 gets 20 and 1150000002 gets 30.
        for (int k = 0; k < order.size(); ++k)
            expected << folded(QStringLiteral("update tavo_dbase..rule_subject_group  set "
                                              "group_seq='") +
                               QString::number((k + 1) * 10) +
                               QStringLiteral("' where subject_group_id='") + order[k] +
                               QStringLiteral("'"));
        QCOMPARE(sheet.sent(QStringLiteral("update")), expected);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"存檔成功!!"}));
        // After the reload, the table and the grid agree on the new order.
        QCOMPARE(sheet.stored(), QStringList({"1150000003:應用數學學群:10",
                                              "1150000001:分析學群:20", "1150000002:代數學群:30"}));
        QCOMPARE(sheet.gridColumn(1), order);
        QCOMPARE(sheet.gridColumn(0), QStringList({"10", "20", "30"}));
    }

    // Cancelling an add empties the panel and shows the newest group again.
    void cancelAddShowsTheNewest() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectGroupPage& page = *sheet.page;
        // A group is picked by double click first, to show that cancelling goes back to the newest
        // group and not to the picked one.
        sheet.dblClick(1);
        click(page.grp_btn_add);
        page.e_subject_group_name->setText(QStringLiteral("未存"));
        // grp_btn_cls cancels the add. The typed name is dropped and nothing is stored.
        click(page.grp_btn_cls);
        QCOMPARE(sheet.shown(), QStringList({"1150000003", "應用數學學群", "Applied Mathematics"}));
        QCOMPARE(sheet.stored().size(), 3);
        sheet.expectIdle();
    }
};

KEGUI_TEST_MAIN(SubjectGroupTest)
#include "tst_subjectgroup.moc"
