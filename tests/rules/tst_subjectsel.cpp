// The subject N-choose-M sheet: the unit's groups and the newest one, picking
// and removing members, the checks of the confirm and the statements of add,
// update and delete, driven through the real widgets on a copy of the demo
// data.
#include "rules/subjectdetailpage.h"
#include "rules/subjectselpage.h"
#include "support/fixture.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

using namespace kegui;
using namespace kegui::test;

namespace {

// Filter naming the demo unit (year 115, department MAT_, unit MAT_115B0001); it is pasted into
// the helper queries and into the statements the tests expect the page to send, so it must match
// the page's own text.
const QString unitWhere =
    QStringLiteral("rule_year='115' and dep_id='MAT_' and depyr_code='MAT_115B0001'");
// Message the confirm shows when M is not below N; the M equals N and M above N rows, the add test
// and the removals that leave N at or under M all expect it.
const QString notBelow = QStringLiteral("選M不可『大於』或『等於』科目N選!!");
// Message shown when a member action comes while the panel is idle, neither adding nor updating.
const QString notEditing = QStringLiteral("請先點選新增、修改編輯狀態!!");

// The group as stored, read when an update starts, before it is written and
// after the update's own removal of a member.
QString groupRead(const QString& id) {
    // The id is quoted here, while groupOf, storedN and storedMembers paste it bare into their own
    // queries.
    return QStringLiteral(
               "select * from tavo_dbase..rule_subject_selmas where subject_selmas_id='") +
           id + QStringLiteral("'");
}

// The name part of member entries (sysno:name[code]).
QStringList sorted(QStringList texts) {
    // The list arrives by value, so the caller's list is left as it was; expected member sets go
    // through this to compare with storedMembers, which sorts too.
    texts.sort();
    return texts;
}

// Entries such as "12:數學建模[MA01]" give "數學建模": the pattern needs leading digits and a colon, takes
// text up to an optional bracketed code, and anchors both ends. An entry that does not fit comes
// back as "?" plus its full text, so a format change shows in the compared list instead of being
// dropped.
QStringList names(const QListWidget* list) {
    static const QRegularExpression entry(QStringLiteral("^[0-9]+:([^\\[]*)(\\[[A-Z0-9]+\\])?$"));
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        const auto match = entry.match(list->item(i)->text());
        texts << (match.hasMatch() ? match.captured(1)
                                   : QStringLiteral("?") + list->item(i)->text());
    }
    return texts;
}

// The demo unit MAT_115B0001 of year 115 holds two groups: 2 of the four
// pure-mathematics electives 拓樸學, 微分幾何, 數論導論, 複變函數論 (the
// older key) and 2 of the three applied ones 最佳化方法, 數學建模, 偏微分方程
// (the newest), each with at least 6 credits.
class Sheet {
public:
    // Declared before page, so the fixture and its window exist when the constructor reads
    // subjectSelPage from them.
    AppFixture fx;
    SubjectSelPage* page = nullptr;

    // Takes the page, then logs in as admin; QVERIFY returns early from the constructor on
    // failure, leaving the test to fail at its next check.
    Sheet() {
        page = fx.window().subjectSelPage;
        QVERIFY(fx.loginAsAdmin());
    }

    // Choosing the unit runs the page's fetch; the prompt and statement log are cleared
    // afterwards, so the texts and statements a test compares start after the fetch.
    bool choose() {
        const bool chosen = fx.chooseUnit(QStringLiteral("MAT_115B0001"), QStringLiteral("115"));
        fx.prompt().clear();
        fx.dm().clearStatementLog();
        return chosen;
    }

    // Program id of a program named in the demo unit; the combo entries and the expected
    // statements are built from it, so no id is written into the tests.
    QString programId(const QString& name) {
        return fx.scalar(QStringLiteral("select program_id from tavo_dbase..rule_program_basic "
                                        "where ") +
                         unitWhere + QStringLiteral(" and program_name='") + name +
                         QStringLiteral("'"));
    }

    // Key of the group stored for a program of the unit; the program id goes in unquoted, and an
    // empty result follows when the program has no group.
    QString groupOf(const QString& programName) {
        return fx.scalar(QStringLiteral("select subject_selmas_id from "
                                        "tavo_dbase..rule_subject_selmas where ") +
                         unitWhere + QStringLiteral(" and program_id=") + programId(programName));
    }

    // System number of a subject tied to the unit's programs, found through rule_program_relation;
    // deleting that relation row therefore also makes this lookup come back empty.
    QString sysno(const QString& subjectName) {
        return fx.scalar(
            QStringLiteral("select a.subject_sysno from "
                           "tavo_dbase..rule_program_relation a join "
                           "tavo_dbase..rule_subject b on a.rule_year=b.rule_year "
                           "and a.subject_sysno=b.subject_sysno where a.rule_year=115 and "
                           "a.depyr_code='MAT_115B0001' and b.subject_name='") +
            subjectName + QStringLiteral("'"));
    }

    // Stored member names of a group, sorted.
    QStringList storedMembers(const QString& id) {
        // Names come through the join with rule_subject, so only members whose subject still
        // exists in that year are counted.
        QStringList found;
        const ResultSet rows =
            fx.sql(QStringLiteral("select b.subject_name from tavo_dbase..rule_subject_seldet a "
                                  "join tavo_dbase..rule_subject b on a.rule_year=b.rule_year "
                                  "and a.subject_sysno=b.subject_sysno where "
                                  "a.subject_selmas_id=") +
                   id);
        for (const auto& row : rows.rows)
            found << row.value(0).toString();
        found.sort();
        return found;
    }

    // Stored N of a group, compared with the member count after removals.
    QString storedN(const QString& id) {
        return fx.scalar(QStringLiteral("select subject_n from tavo_dbase..rule_subject_selmas "
                                        "where subject_selmas_id=") +
                         id);
    }

    // Count of the unit's groups as text; the demo unit starts at "2", so "3" means an add was
    // stored and "1" a delete.
    QString groupCount() {
        return fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_subject_selmas "
                                        "where ") +
                         unitWhere);
    }

    // Each logged statement goes through folded, so expected texts must be folded the same way
    // before they are compared.
    QStringList sent() {
        QStringList texts;
        for (const QString& text : fx.dm().statementLog())
            texts << folded(text);
        return texts;
    }
    // Filters the folded log by its leading word, such as "declare", "insert" or "BEGIN", so a
    // test can check one kind of statement among the selects the page also sends.
    QStringList sent(const QString& head) {
        QStringList found;
        for (const QString& text : sent())
            if (text.startsWith(head))
                found << text;
        return found;
    }

    void chooseProgram(const QString& name) {
        // Combo entries read "programId:name"; a missing entry fails the test here.
        const int index =
            page->cmb_program_sel->findText(programId(name) + QLatin1Char(':') + name);
        QVERIFY(index >= 0);
        // Setting the index alone does not emit activated, which Qt sends only for user choices,
        // so the signal is emitted by hand to reach the page's handler.
        page->cmb_program_sel->setCurrentIndex(index);
        act([this, index] { emit page->cmb_program_sel->activated(index); });
    }

    // Finds the candidate by ":name" anywhere in its text, since entries start with the system
    // number and may end with a bracketed code. The double click is what the page answers by
    // adding the candidate to the members.
    void pick(const QString& subjectName) {
        const auto found =
            page->list_subj->findItems(QLatin1Char(':') + subjectName, Qt::MatchContains);
        QVERIFY2(!found.isEmpty(), qPrintable(subjectName));
        page->list_subj->setCurrentItem(found.first());
        act([this, &found] { emit page->list_subj->itemDoubleClicked(found.first()); });
    }

    // Selects a member as the user clicks it.
    void select(const QString& subjectName) {
        // Same ":name" lookup in the member list; the click is what fills e_subjnm with the entry
        // text, as the removal tests check.
        const auto found =
            page->list_subj_nm->findItems(QLatin1Char(':') + subjectName, Qt::MatchContains);
        QVERIFY2(!found.isEmpty(), qPrintable(subjectName));
        page->list_subj_nm->setCurrentItem(found.first());
        act([this, &found] { emit page->list_subj_nm->itemClicked(found.first()); });
    }

    // Idle state after fetch, save or cancel: mode 0, add on, confirm off, N closed, program
    // choice locked, member strip hidden and group grid shown.
    void expectIdle() {
        QCOMPARE(page->panel->mode, 0);
        QVERIFY(page->sel_btn_add->isEnabled());
        QVERIFY(!page->sel_btn_sure->isEnabled());
        QVERIFY(EditPanel::isClosed(page->e_subjsel_n));
        QVERIFY(!page->cmb_program_sel->isEnabled());
        QVERIFY(page->p_subj_nm->isHidden());
        QVERIFY(!page->grp_subjsel_all->isHidden());
    }
};

} // namespace

// Each slot builds its own Sheet and expects the demo unit's two groups at its start; a few slots
// first change the stored rows with fx.sql to set up a case.
class SubjectSelTest : public QObject {
    Q_OBJECT

private slots:
    // The fetch lists the unit's groups in program order and shows the newest
    // with its members in subject order; a grid click shows another group.
    void fetchListsGroupsAndShowsTheNewest() {
        // pure < applied confirms the pure group holds the older key, so it is listed first and
        // the applied group is the newest.
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        const QString pure = sheet.groupOf(QStringLiteral("純粹數學專業選修學程"));
        const QString applied = sheet.groupOf(QStringLiteral("應用數學專業選修學程"));
        QVERIFY(pure < applied);

        // Three rows: the header row plus the two groups; cells are read by column first, then
        // row.
        QCOMPARE(page.adg_subjsel->rowCount(), 3);
        QStringList header;
        for (int column = 0; column < 5; ++column)
            header << page.adg_subjsel->cell(column, 0);
        QCOMPARE(header,
                 QStringList({"學程名稱", "科目n選m", "至少需修習學分", "系統碼", "學程代碼"}));
        QStringList first;
        for (int column = 0; column < 5; ++column)
            first << page.adg_subjsel->cell(column, 1);
        // Row 1 shows N and M joined as "4選2", the least credit, the group key and the program id.
        QCOMPARE(first, QStringList({"純粹數學專業選修學程", "4選2", "6", pure,
                                     sheet.programId(QStringLiteral("純粹數學專業選修學程"))}));
        // The newest group's key sits in row 2, after the older one.
        QCOMPARE(page.adg_subjsel->cell(3, 2), applied);

        const QString appliedId = sheet.programId(QStringLiteral("應用數學專業選修學程"));
        // After the fetch the program combo, the fields and the member list all show the newest
        // group.
        QCOMPARE(page.cmb_program_sel->currentText(),
                 appliedId + QStringLiteral(":應用數學專業選修學程"));
        QCOMPARE(QStringList({page.e_sel_no->text(), page.e_subjsel_n->text(),
                              page.e_subjsel_m->text(), page.e_subjsel_credit->text()}),
                 QStringList({applied, "3", "2", "6"}));
        // Members appear in the page's subject order, not by name: the sorted form would differ.
        QCOMPARE(names(page.list_subj_nm), QStringList({"偏微分方程", "最佳化方法", "數學建模"}));
        // The full entry is the system number, a colon, the name and a bracketed code beginning
        // with MA.
        QVERIFY(page.list_subj_nm->item(0)->text().startsWith(
            sheet.sysno(QStringLiteral("偏微分方程")) + QStringLiteral(":偏微分方程[MA")));
        // The panel's found flag is the text "true" once at least one group is fetched.
        QCOMPARE(page.panel->found, QStringLiteral("true"));
        sheet.expectIdle();

        // Clicking the pure group's row shows its key and four members without any message.
        act([&] { emit page.adg_subjsel->clickCell(1, 0); });
        QCOMPARE(page.e_sel_no->text(), pure);
        QCOMPARE(names(page.list_subj_nm),
                 QStringList({"複變函數論", "拓樸學", "微分幾何", "數論導論"}));
        QVERIFY(sheet.fx.prompt().texts().isEmpty());

        // A member whose subject left the program is no longer listed.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_program_relation where ") + unitWhere +
                     QStringLiteral(" and subject_sysno=") + sheet.sysno(QStringLiteral("拓樸學")));
        // The member row is still stored, but the list is built through the program relation, so
        // clicking again drops it from view.
        act([&] { emit page.adg_subjsel->clickCell(1, 0); });
        QCOMPARE(names(page.list_subj_nm), QStringList({"複變函數論", "微分幾何", "數論導論"}));
    }

    // Without groups nothing is shown and the found flag refuses changes.
    void unitWithoutGroups() {
        Sheet sheet;
        // With all the unit's groups removed the fetch has nothing to list.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_subject_selmas where ") + unitWhere);
        QVERIFY(sheet.choose());
        // Only the header row is left and found reads "false".
        QCOMPARE(sheet.page->adg_subjsel->rowCount(), 1);
        QCOMPARE(sheet.page->panel->found, QStringLiteral("false"));
        QCOMPARE(sheet.page->list_subj_nm->count(), 0);
        // Delete with found false shows its message and leaves the panel idle instead of entering
        // delete mode.
        click(sheet.page->sel_btn_del);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"目前無刪除資料!!"}));
        sheet.expectIdle();
    }

    // Add: the candidates follow the chosen program; a subject of another
    // group of the program and a second pick are refused; N counts the picks;
    // M = N is refused, M = N - 1 stored with the key batch and one row per
    // member.
    void addPicksMembersAndStoresTheGroup() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        // Add opens the member strip, hides the group grid, unlocks the program choice and starts
        // with no members and no key.
        click(page.sel_btn_add);
        QCOMPARE(page.panel->mode, 1);
        QVERIFY(!page.p_subj_nm->isHidden());
        QVERIFY(page.grp_subjsel_all->isHidden());
        QVERIFY(page.cmb_program_sel->isEnabled());
        QCOMPARE(page.list_subj_nm->count(), 0);
        QVERIFY(page.e_sel_no->text().isEmpty());
        // The candidates are those of the program the combo still shows, the applied one of the
        // newest group.
        QCOMPARE(names(page.list_subj),
                 QStringList({"數值分析", "偏微分方程", "最佳化方法", "數學建模", "統計學"}));

        // 數學建模 already belongs to the applied program's group, so it is refused and the member
        // list stays empty.
        sheet.pick(QStringLiteral("數學建模"));
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList({"同學程科目N選M組合的科目不可重複，請確認N選M組合科目!!"}));
        QCOMPARE(page.list_subj_nm->count(), 0);

        // Choosing the statistics program reloads the candidates with its five subjects.
        sheet.chooseProgram(QStringLiteral("統計專業選修學程"));
        QCOMPARE(names(page.list_subj),
                 QStringList({"數理統計", "迴歸分析", "抽樣方法", "時間序列分析", "統計計算"}));
        for (const char* name : {"迴歸分析", "抽樣方法", "統計計算"})
            sheet.pick(QString::fromUtf8(name));
        // N is not typed: it follows the count of picked members, here 3.
        QCOMPARE(page.e_subjsel_n->text(), QStringLiteral("3"));
        sheet.fx.prompt().clear();
        // Picking 抽樣方法 a second time names the existing entry, item 1 of the list, in the message
        // and adds nothing.
        sheet.pick(QStringLiteral("抽樣方法"));
        const QString twice = page.list_subj_nm->item(1)->text();
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList({twice + QStringLiteral("重複選項，請確認!!")}));
        QCOMPARE(page.list_subj_nm->count(), 3);

        // M equal to N must be refused; the credit is typed with a full-width digit.
        page.e_subjsel_m->setText(QStringLiteral("3"));
        page.e_subjsel_credit->setText(QStringLiteral("６"));
        sheet.fx.prompt().clear();
        sheet.fx.dm().clearStatementLog();
        click(page.sel_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({notBelow}));
        QCOMPARE(page.panel->mode, 1);
        // A refused confirm sends nothing and stays in add mode.
        QVERIFY(sheet.sent().isEmpty());

        page.e_subjsel_m->setText(QStringLiteral("2"));
        sheet.fx.prompt().clear();
        // M = 2 is below N = 3, so the group is stored.
        click(page.sel_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        QCOMPARE(sheet.groupCount(), QStringLiteral("3"));
        const QString statistics = sheet.programId(QStringLiteral("統計專業選修學程"));
        const QString pkey = sheet.groupOf(QStringLiteral("統計專業選修學程"));
        // The batch builds the key as year × 10000000 plus the unique key it gets: with year 115
        // and a unique key of 42 the group key is 1150000042, hence the "115" prefix.
        QVERIFY(pkey.startsWith(QStringLiteral("115")));
        // The full-width credit reaches the statement as '6', unlike a full-width M, which
        // confirmChecks shows refused.
        QCOMPARE(sheet.sent(QStringLiteral("declare")),
                 QStringList({folded(
                     QStringLiteral(
                         "declare @pkey int ,@s1 int exec ACADEMIC..pGetUniqueKey 710,7, 1, @pkey "
                         "output select @s1='115' select @pkey=@s1*10000000+@pkey insert "
                         "tavo_dbase..rule_subject_selmas (subject_selmas_id, rule_year, dep_id, "
                         "depyr_code, program_id, subject_n, subject_m ,least_credit,create_date, "
                         "update_date) values(@pkey,'115','MAT_','MAT_115B0001','") +
                     statistics +
                     QStringLiteral("','3','2','6',getdate(),getdate()) select pkey=@pkey"))}));
        // One insert per member, in the order picked, each carrying the new key and the member's
        // system number.
        QStringList inserts;
        for (const char* name : {"迴歸分析", "抽樣方法", "統計計算"})
            inserts << folded(QStringLiteral("insert tavo_dbase..rule_subject_seldet "
                                             "(subject_selmas_id,rule_year, subject_sysno, "
                                             "create_date, update_date) values('") +
                              pkey + QStringLiteral("','115','") +
                              sheet.sysno(QString::fromUtf8(name)) +
                              QStringLiteral("',getdate(),getdate())"));
        QCOMPARE(sheet.sent(QStringLiteral("insert")), inserts);
        QCOMPARE(sheet.storedMembers(pkey), sorted({"抽樣方法", "統計計算", "迴歸分析"}));
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select least_credit from "
                                                "tavo_dbase..rule_subject_selmas where "
                                                "subject_selmas_id=") +
                                 pkey),
                 QStringLiteral("6"));

        // The new group is listed and shown.
        QCOMPARE(page.adg_subjsel->rowCount(), 4);
        // After the save the page fetches again and shows the new group as the newest, with its
        // members in subject order.
        QCOMPARE(page.e_sel_no->text(), pkey);
        QCOMPARE(names(page.list_subj_nm), QStringList({"迴歸分析", "抽樣方法", "統計計算"}));
        sheet.expectIdle();
    }

    // Typed program text reaches the candidate statement with its quotes
    // doubled; an empty program stops before any statement.
    void candidateListQuotesTheTypedProgram() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        click(page.sel_btn_add);
        sheet.fx.dm().clearStatementLog();
        // The typed text carries quotes; textEdited is emitted by hand because setEditText does
        // not emit it.
        page.cmb_program_sel->setEditText(QStringLiteral("1' or '1'='1:x"));
        act([&] {
            emit page.cmb_program_sel->lineEdit()->textEdited(page.cmb_program_sel->currentText());
        });
        // Exactly one statement, the candidate select, ending in the program filter with each
        // quote doubled, so the text stays one literal.
        QCOMPARE(sheet.sent().size(), 1);
        QVERIFY(sheet.sent().first().endsWith(
            QStringLiteral("and c.program_id='1'' or ''1''=''1' order by e.college,e.dep_level,"
                           "a.dep_id ,b.program_seq ,c.subject_seq")));
        // The failed select leaves the candidate list empty, and its error is reported once
        // through the prompt.
        QCOMPARE(page.list_subj->count(), 0);
        // As on SQL Server, the quoted text cannot become a program key.
        QCOMPARE(sheet.fx.prompt().errors().size(), 1);
        QVERIFY(sheet.fx.prompt().errors().first().startsWith(
            QStringLiteral("Conversion failed when converting the varchar value '1' or '1'='1'")));
        sheet.fx.prompt().clear();

        sheet.fx.dm().clearStatementLog();
        // An empty program text is answered by a message before any statement is built.
        page.cmb_program_sel->setEditText(QString());
        act([&] { emit page.cmb_program_sel->lineEdit()->textEdited(QString()); });
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請點選『學程分類』!!"}));
        QVERIFY(sheet.sent().isEmpty());
    }

    // Refusals of the confirm, in the order of the checks: nothing is sent
    // and the panel stays in update mode with the typed values.
    void confirmChecks_data() {
        // Columns: typed N, M and credit, and the single message expected.
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty N") << ""
                                 << ""
                                 << ""
                                 << "請填寫『N選』!!";
        // Spaces alone count as an empty M.
        QTest::newRow("blank M") << "3"
                                 << "  "
                                 << ""
                                 << "請填寫『選M』!!";
        QTest::newRow("empty credit") << "3"
                                      << "2"
                                      << ""
                                      << "請填寫『至少需修習幾學分』!!";
        // M equal to N and M above N fall to the same message.
        QTest::newRow("M equals N") << "3"
                                    << "3"
                                    << "6" << notBelow;
        QTest::newRow("M above N") << "3"
                                   << "4"
                                   << "6" << notBelow;
        // Credit text with "--" is refused by the unsafe-input check before any statement.
        QTest::newRow("unsafe") << "3"
                                << "2"
                                << "6 --" << TDM::msg_unsafe_input;
        // N of 3.5 passes M < N against M = 2 and is then refused as not an integer.
        QTest::newRow("N not whole") << "3.5"
                                     << "2"
                                     << "6"
                                     << "'3.5' is not a valid integer value";
        // A full-width digit in M is refused as not an integer, while the add test shows a
        // full-width credit accepted.
        QTest::newRow("full-width M") << "3"
                                      << "２"
                                      << "6"
                                      << "'２' is not a valid integer value";
    }
    void confirmChecks() {
        QFETCH(QString, n);
        QFETCH(QString, m);
        QFETCH(QString, credit);
        QFETCH(QString, shown);
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        // Update mode is 2 and keeps the program choice locked, since the group's program cannot
        // change.
        click(page.sel_btn_upd);
        QCOMPARE(page.panel->mode, 2);
        QVERIFY(!page.cmb_program_sel->isEnabled());
        page.e_subjsel_n->setText(n);
        page.e_subjsel_m->setText(m);
        page.e_subjsel_credit->setText(credit);
        sheet.fx.dm().clearStatementLog();
        sheet.fx.prompt().clear();
        click(page.sel_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({shown}));
        QVERIFY(sheet.sent().isEmpty());
        QCOMPARE(page.panel->mode, 2);
        // Every refusal keeps the typed M in place so the user can correct it.
        QCOMPARE(page.e_subjsel_m->text(), m);
    }

    // Update writes N, M and the credit, adds the picked members that are not
    // stored yet, and cancel after an update shows the stored group again.
    void updateStoresValuesAndNewMembers() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        // The newest group, the applied one, is the one updated.
        const QString applied = page.e_sel_no->text();
        const QString program = sheet.programId(QStringLiteral("應用數學專業選修學程"));
        click(page.sel_btn_upd);
        // The panel records the key being edited when the update starts.
        QCOMPARE(page.panel->editKey, applied);
        QVERIFY(page.grp_subjsel_all->isHidden());
        QCOMPARE(page.list_subj->count(), 5);
        // Picking a fifth candidate raises N to 4; the M with spaces and the fractional credit are
        // both accepted by the confirm.
        sheet.pick(QStringLiteral("數值分析"));
        QCOMPARE(page.e_subjsel_n->text(), QStringLiteral("4"));
        page.e_subjsel_m->setText(QStringLiteral(" 3 "));
        page.e_subjsel_credit->setText(QStringLiteral("7.5"));
        sheet.fx.prompt().clear();
        sheet.fx.dm().clearStatementLog();
        click(page.sel_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));

        const QString member = QStringLiteral("select * from tavo_dbase..rule_subject_seldet where "
                                              "subject_selmas_id='") +
                               applied +
                               QStringLiteral("' and rule_year='115' and subject_sysno='");
        const QString numeric = sheet.sysno(QStringLiteral("數值分析"));
        // The group is read again first: nobody else changed it since 修改.
        QCOMPARE(sheet.sent().mid(0, 8),
                 QStringList({groupRead(applied),
                              folded(QStringLiteral("update tavo_dbase..rule_subject_selmas with "
                                                    "(rowlock) set subject_n='4', "
                                                    "subject_m='3', least_credit='7.5', "
                                                    "update_date=getdate() where ") +
                                     unitWhere + QStringLiteral(" and program_id='") + program +
                                     QStringLiteral("' and subject_selmas_id='") + applied +
                                     QStringLiteral("'")),
                              member + sheet.sysno(QStringLiteral("偏微分方程")) + "'",
                              member + sheet.sysno(QStringLiteral("最佳化方法")) + "'",
                              member + sheet.sysno(QStringLiteral("數學建模")) + "'",
                              member + numeric + "'",
                              folded(QStringLiteral("insert tavo_dbase..rule_subject_seldet "
                                                    "(subject_selmas_id, rule_year,subject_sysno, "
                                                    "create_date, update_date) values('") +
                                     applied + QStringLiteral("','115',") + numeric +
                                     QStringLiteral(",getdate(),getdate())")),
                              folded(QStringLiteral("select * from tavo_dbase..rule_subject_selmas "
                                                    "as a (nolock) left join "
                                                    "tavo_dbase..rule_program_basic as b "
                                                    "(nolock) on a.rule_year=b.rule_year and "
                                                    "a.dep_id=b.dep_id and "
                                                    "a.depyr_code=b.depyr_code and "
                                                    "a.program_id=b.program_id where "
                                                    "a.rule_year='115' and a.dep_id='MAT_' and "
                                                    "a.depyr_code='MAT_115B0001' order by "
                                                    "b.program_seq,subject_selmas_id"))}));
        // Four members stored: three kept and the one inserted.
        QCOMPARE(sheet.storedMembers(applied).size(), 4);
        // The grid reflects the new values at once, from the fetch that ends the update.
        QCOMPARE(page.adg_subjsel->cell(1, 2), QStringLiteral("4選3"));
        QCOMPARE(page.adg_subjsel->cell(2, 2), QStringLiteral("7.5"));
        QCOMPARE(page.e_sel_no->text(), applied);
        QCOMPARE(page.list_subj_nm->count(), 4);
        sheet.expectIdle();
        // The subject grid shows the group's program.
        QCOMPARE(sheet.fx.window().subjectDetailPage->adg_bs_det->rowCount(), 6);

        // Cancel after changes puts back what is stored.
        click(page.sel_btn_upd);
        // An M of 1 and a sixth member are changed only on screen before cancel.
        page.e_subjsel_m->setText(QStringLiteral("1"));
        sheet.pick(QStringLiteral("統計學"));
        QCOMPARE(page.list_subj_nm->count(), 5);
        // Cancel puts back the stored M and the four stored members and clears the member name
        // field.
        click(page.sel_btn_cls);
        QCOMPARE(page.e_subjsel_m->text(), QStringLiteral("3"));
        QCOMPARE(page.list_subj_nm->count(), 4);
        QVERIFY(page.e_subjnm->text().isEmpty());
        sheet.expectIdle();
    }

    // In update mode the Delete key takes a stored member out at once, after
    // the question; the M < N check follows and may refuse what remains.
    void deleteKeyRemovesAStoredMember_data() {
        // M of 1 stays below N once N falls to 2, while M of 2 does not, so only the second row
        // adds the refusal after the question.
        QTest::addColumn<QString>("m");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("M still below N") << "1" << QStringList();
        QTest::newRow("M no longer below N") << "2" << QStringList({notBelow});
    }
    void deleteKeyRemovesAStoredMember() {
        QFETCH(QString, m);
        QFETCH(QStringList, shown);
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        const QString applied = page.e_sel_no->text();

        // Idle: any key is answered, nothing is removed.
        page.list_subj_nm->setCurrentRow(0);
        QTest::keyClick(page.list_subj_nm, Qt::Key_Delete);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({notEditing}));
        QCOMPARE(page.list_subj_nm->count(), 3);

        click(page.sel_btn_upd);
        page.e_subjsel_m->setText(m);
        // 最佳化方法 is item 1 in subject order; selecting it puts its full entry into e_subjnm, which
        // the question quotes.
        sheet.select(QStringLiteral("最佳化方法"));
        QCOMPARE(page.e_subjnm->text(), page.list_subj_nm->item(1)->text());
        const QString question = QStringLiteral("確定於修改中刪除『") + page.e_subjnm->text() +
                                 QStringLiteral("』之科目?");
        sheet.fx.prompt().clear();
        sheet.fx.dm().clearStatementLog();
        // Answering No shows the question and sends nothing.
        sheet.fx.prompt().answer(false);
        QTest::keyClick(page.list_subj_nm, Qt::Key_Delete);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({question}));
        QVERIFY(sheet.sent().isEmpty());
        QCOMPARE(page.list_subj_nm->count(), 3);

        sheet.fx.prompt().clear();
        sheet.fx.prompt().answer(true);
        QTest::keyClick(page.list_subj_nm, Qt::Key_Delete);
        // Yes removes the member from storage at once, before any confirm, and may then add the M
        // < N refusal.
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({question}) + shown);
        const QString where = QStringLiteral("subject_selmas_id='") + applied +
                              QStringLiteral("' and subject_sysno='") +
                              sheet.sysno(QStringLiteral("最佳化方法")) + QStringLiteral("'");
        const QString group = QStringLiteral("subject_selmas_id='") + applied + QStringLiteral("'");
        // The sequence: check the member row, delete it, set the group's N to the count of
        // remaining rows, then re-read the group.
        QCOMPARE(
            sheet.sent(),
            QStringList({folded(QStringLiteral("select * from tavo_dbase..rule_subject_seldet "
                                               "where ") +
                                where),
                         folded(QStringLiteral("delete tavo_dbase..rule_subject_seldet "
                                               "where ") +
                                where),
                         folded(QStringLiteral("update tavo_dbase..rule_subject_selmas with "
                                               "(rowlock) set subject_n=(select count(*) from "
                                               "tavo_dbase..rule_subject_seldet where ") +
                                group + QStringLiteral("), update_date=getdate() where ") + group),
                         groupRead(applied)}));
        QCOMPARE(sheet.storedMembers(applied), sorted({"偏微分方程", "數學建模"}));
        // N is stored as 2 even when the M check refuses, and the panel stays in update mode.
        QCOMPARE(sheet.storedN(applied), QStringLiteral("2"));
        QCOMPARE(names(page.list_subj_nm), QStringList({"偏微分方程", "數學建模"}));
        QCOMPARE(page.e_subjsel_n->text(), QStringLiteral("2"));
        QCOMPARE(page.panel->mode, 2);
    }

    // The last member out: N is 0, M of 0 or more is refused, the stored
    // member is gone all the same.
    void deleteKeyOnTheLastMember() {
        Sheet sheet;
        const QString applied = sheet.groupOf(QStringLiteral("應用數學專業選修學程"));
        // Leaves 數學建模 as the group's only member before the fetch.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_subject_seldet where "
                                    "subject_selmas_id=") +
                     applied + QStringLiteral(" and subject_sysno<>") +
                     sheet.sysno(QStringLiteral("數學建模")));
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        QCOMPARE(page.list_subj_nm->count(), 1);
        click(page.sel_btn_upd);
        // With M of 0, the check after the removal compares 0 with an N of 0 and refuses.
        page.e_subjsel_m->setText(QStringLiteral("0"));
        sheet.select(QStringLiteral("數學建模"));
        sheet.fx.prompt().answer(true);
        QTest::keyClick(page.list_subj_nm, Qt::Key_Delete);
        // The refusal comes after the question, so the last text is checked.
        QCOMPARE(sheet.fx.prompt().last(), notBelow);
        QCOMPARE(page.e_subjsel_n->text(), QStringLiteral("0"));
        QCOMPARE(page.list_subj_nm->count(), 0);
        // The stored member is deleted even though the confirm check failed.
        QVERIFY(sheet.storedMembers(applied).isEmpty());
    }

    // In add mode no key acts; a double click takes the entry out of the list
    // and N follows, so that the group saved counts the members it keeps.
    // While updating, the member the double click took out goes when the
    // group is saved, and stays when the change is abandoned.
    void doubleClickRemovesFromTheList_data() {
        // Rows: adding with save, updating with save, updating with cancel; kept is the sorted
        // member set expected both stored and on screen.
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("kept");
        // Adding starts from three picks and removes 迴歸分析, so two remain.
        QTest::newRow("adding") << true << true << sorted({"統計計算", "數理統計"});
        QTest::newRow("updating, saved")
            << false << true << sorted({"偏微分方程", "數學建模", "數值分析"});
        QTest::newRow("updating, abandoned")
            << false << false << sorted({"偏微分方程", "最佳化方法", "數學建模"});
    }
    void doubleClickRemovesFromTheList() {
        QFETCH(bool, adding);
        QFETCH(bool, save);
        QFETCH(QStringList, kept);
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        QString removed = QStringLiteral("最佳化方法");
        // In add mode the Delete key changes nothing: the three picks stay.
        if (adding) {
            click(page.sel_btn_add);
            sheet.chooseProgram(QStringLiteral("統計專業選修學程"));
            for (const char* name : {"迴歸分析", "統計計算", "數理統計"})
                sheet.pick(QString::fromUtf8(name));
            page.e_subjsel_credit->setText(QStringLiteral("3"));
            removed = QStringLiteral("迴歸分析");
            page.list_subj_nm->setCurrentRow(0);
            QTest::keyClick(page.list_subj_nm, Qt::Key_Delete);
            QCOMPARE(page.list_subj_nm->count(), 3);
        } else {
            // In update mode a fifth member, 數值分析, is picked so the saved group differs from the
            // stored one.
            click(page.sel_btn_upd);
            sheet.pick(QStringLiteral("數值分析"));
        }
        // M of 1 stays below the count left after the double click in every row.
        page.e_subjsel_m->setText(QStringLiteral("1"));
        sheet.fx.prompt().clear();
        sheet.fx.dm().clearStatementLog();
        sheet.select(removed);
        // The double click removes the entry only from the list, sends nothing and asks nothing; N
        // follows the new count.
        act([&] { emit page.list_subj_nm->itemDoubleClicked(page.list_subj_nm->currentItem()); });
        QVERIFY(!names(page.list_subj_nm).contains(removed));
        QCOMPARE(page.e_subjsel_n->text(), QString::number(page.list_subj_nm->count()));
        QVERIFY(sheet.sent().isEmpty());
        QVERIFY(sheet.fx.prompt().texts().isEmpty());

        // Saving writes the list as it stands; cancel restores the stored group, so the removed
        // member is back.
        click(save ? page.sel_btn_sure : page.sel_btn_cls);
        const QString id = adding ? sheet.groupOf(QStringLiteral("統計專業選修學程"))
                                  : sheet.groupOf(QStringLiteral("應用數學專業選修學程"));
        QCOMPARE(sheet.storedMembers(id), kept);
        // Stored N always equals the kept count, including after an add saved with two members.
        QCOMPARE(sheet.storedN(id), QString::number(kept.size()));
        QCOMPARE(sorted(names(page.list_subj_nm)), kept);
        sheet.expectIdle();
    }

    // The member strip's button: refusals, and with no member chosen nothing
    // at all, in any mode.
    void deleteButtonRefusals_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // Idle with a name typed shows notEditing; with no member current, add and update modes
        // show nothing at all.
        QTest::newRow("idle") << 0 << false << "1:x" << QStringList({notEditing});
        QTest::newRow("updating, no member chosen") << 2 << false << "1:x" << QStringList();
        QTest::newRow("adding, no member chosen") << 1 << false << "1:x" << QStringList();
        // Spaces alone in the name field, and text carrying a statement separator, are refused
        // with a message.
        QTest::newRow("name emptied") << 2 << true << "  " << QStringList({"請點選欲刪除之科目!!"});
        QTest::newRow("unsafe") << 2 << true << "1:x;drop table"
                                << QStringList({TDM::msg_unsafe_input});
    }
    void deleteButtonRefusals() {
        QFETCH(int, mode);
        QFETCH(bool, chosen);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        // Add mode gets two picks, an M and a credit, so a save would succeed; the unchanged group
        // count shows none happened.
        if (mode == 1) {
            click(page.sel_btn_add);
            sheet.chooseProgram(QStringLiteral("統計專業選修學程"));
            sheet.pick(QStringLiteral("迴歸分析"));
            sheet.pick(QStringLiteral("統計計算"));
            page.e_subjsel_m->setText(QStringLiteral("1"));
            page.e_subjsel_credit->setText(QStringLiteral("3"));
        } else if (mode == 2) {
            click(page.sel_btn_upd);
        }
        if (chosen)
            sheet.select(QStringLiteral("數學建模"));
        else
            page.list_subj_nm->setCurrentRow(-1);
        // The member list is saved to prove the button removed nothing.
        const QStringList members = names(page.list_subj_nm);
        page.e_subjnm->setText(typed);
        sheet.fx.prompt().clear();
        sheet.fx.dm().clearStatementLog();
        click(page.btn_del_nm);
        QCOMPARE(sheet.fx.prompt().texts(), shown);
        QVERIFY(sheet.sent().isEmpty());
        QCOMPARE(names(page.list_subj_nm), members);
        QCOMPARE(page.panel->mode, mode);
        // Still two groups: no refusal case stored an add.
        QCOMPARE(sheet.groupCount(), QStringLiteral("2"));
    }

    // Whichever way a member became current (Qt's choice after a removal,
    // an arrow key), the next removal asks about that member and removes
    // exactly it; the stored group's N counts the members it keeps.
    void removalTakesTheMemberAskedAbout_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("Delete after Delete") << "delete" << sorted({"數學建模"});
        QTest::newRow("button after Delete") << "button" << sorted({"數學建模"});
        QTest::newRow("arrow key") << "arrow" << sorted({"偏微分方程", "數學建模"});
    }
    void removalTakesTheMemberAskedAbout() {
        QFETCH(QString, way);
        QFETCH(QStringList, kept);
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        const QString applied = page.e_sel_no->text();
        click(page.sel_btn_upd);
        // M of 0 keeps the check from refusing while N falls to 2 or 1.
        page.e_subjsel_m->setText(QStringLiteral("0"));
        sheet.select(QStringLiteral("偏微分方程"));
        // The arrow key moves from 偏微分方程 to the next member; the Delete path removes 偏微分方程, and Qt
        // then makes the following member current.
        if (way == QLatin1String("arrow")) {
            QTest::keyClick(page.list_subj_nm, Qt::Key_Down);
        } else {
            sheet.fx.prompt().answer(true);
            QTest::keyClick(page.list_subj_nm, Qt::Key_Delete);
        }
        // The member now current is named where the user looks.
        const QString current = page.list_subj_nm->currentItem()->text();
        QVERIFY(current.contains(QStringLiteral(":最佳化方法")));
        QCOMPARE(page.e_subjnm->text(), current);

        sheet.fx.prompt().clear();
        sheet.fx.prompt().answer(true);
        if (way == QLatin1String("button"))
            click(page.btn_del_nm);
        else
            QTest::keyClick(page.list_subj_nm, Qt::Key_Delete);
        // The question names the current member, whichever way it became current.
        QCOMPARE(sheet.fx.prompt().texts().value(0),
                 QStringLiteral("確定於修改中刪除『") + current + QStringLiteral("』之科目?"));
        QCOMPARE(sheet.storedMembers(applied), kept);
        QCOMPARE(sorted(names(page.list_subj_nm)), kept);
        // The button path ends the update itself, as deleteButtonInUpdateMode shows, while the
        // Delete key leaves it open, so cancel runs only while still updating.
        if (page.panel->mode == EditPanel::Updating)
            click(page.sel_btn_cls);
        // Stored N matches the kept count, and cancel shows the same members.
        QCOMPARE(sheet.storedN(applied), QString::number(kept.size()));
        QCOMPARE(sorted(names(page.list_subj_nm)), kept);
    }

    void deleteButtonInAddMode() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        click(page.sel_btn_add);
        sheet.chooseProgram(QStringLiteral("統計專業選修學程"));
        for (const char* name : {"數理統計", "迴歸分析", "抽樣方法"})
            sheet.pick(QString::fromUtf8(name));
        page.e_subjsel_m->setText(QStringLiteral("1"));
        page.e_subjsel_credit->setText(QStringLiteral("3"));
        // Row 1, 迴歸分析, is current while only part of its name is typed.
        page.list_subj_nm->setCurrentRow(1);
        page.e_subjnm->setText(QStringLiteral("迴歸"));
        sheet.fx.prompt().clear();
        // In add mode the button removes that member and stores the group at once, with N of 2.
        click(page.btn_del_nm);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"新增完成!!"}));
        QVERIFY(page.e_subjnm->text().isEmpty());
        const QString pkey = sheet.groupOf(QStringLiteral("統計專業選修學程"));
        QCOMPARE(sheet.storedMembers(pkey), sorted({"抽樣方法", "數理統計"}));
        QCOMPARE(page.e_subjsel_n->text(), QStringLiteral("2"));
        sheet.expectIdle();
    }

    void deleteButtonInUpdateMode() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        const QString applied = page.e_sel_no->text();
        click(page.sel_btn_upd);
        // M of 1 stays below the N of 2 left after the removal, so the save succeeds.
        page.e_subjsel_m->setText(QStringLiteral("1"));
        sheet.select(QStringLiteral("偏微分方程"));
        const QString entry = page.e_subjnm->text();
        QVERIFY(entry.startsWith(sheet.sysno(QStringLiteral("偏微分方程")) +
                                 QStringLiteral(":偏微分方程[")));
        sheet.fx.prompt().clear();
        sheet.fx.prompt().answer(true);
        // After Yes the button removes the member and completes the update: stored N 2 and M 1,
        // panel idle.
        click(page.btn_del_nm);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({QStringLiteral("確定於修改中刪除『") +
                                                             entry + QStringLiteral("』之科目?"),
                                                         QStringLiteral("修改完成!!")}));
        QCOMPARE(sheet.storedMembers(applied), sorted({"數學建模", "最佳化方法"}));
        const QString where =
            QStringLiteral(" from tavo_dbase..rule_subject_selmas where subject_selmas_id=") +
            applied;
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select subject_n") + where), QStringLiteral("2"));
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select subject_m") + where), QStringLiteral("1"));
        sheet.expectIdle();
    }

    // Delete asks first; No leaves everything; Yes removes the group and its
    // members in one batch and shows the newest remaining group.
    void deleteRemovesTheGroupAndItsMembers() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        const QString applied = page.e_sel_no->text();
        const QString pure = sheet.groupOf(QStringLiteral("純粹數學專業選修學程"));
        const QString program = sheet.programId(QStringLiteral("應用數學專業選修學程"));
        // The question joins the group key directly to the program id, then the program name and
        // "3選2".
        const QString question = QStringLiteral("確定要刪除『系統編號:") + applied + program +
                                 QStringLiteral(":應用數學專業選修學程3選2"
                                                "組合及此組合下所有的科目』資料嗎??");
        // Delete enters mode 3; the confirm asks, and No returns to idle with delete still enabled
        // and nothing sent.
        click(page.sel_btn_del);
        QCOMPARE(page.panel->mode, 3);
        sheet.fx.prompt().answer(false);
        click(page.sel_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({question}));
        QVERIFY(sheet.sent().isEmpty());
        QCOMPARE(page.panel->mode, 0);
        QVERIFY(page.sel_btn_del->isEnabled());

        click(page.sel_btn_del);
        sheet.fx.prompt().clear();
        sheet.fx.prompt().answer(true);
        click(page.sel_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({question, "刪除完成!!"}));
        // One transaction: the group delete, then one delete per shown member; each statement
        // rolls back and returns unless it affected exactly one row.
        QString batch = QStringLiteral("BEGIN TRANSACTION delete tavo_dbase..rule_subject_selmas "
                                       "where ") +
                        unitWhere + QStringLiteral(" and program_id='") + program +
                        QStringLiteral("' and subject_selmas_id='") + applied +
                        QStringLiteral("' IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK "
                                       "TRANSACTION RETURN END ");
        for (const char* name : {"偏微分方程", "最佳化方法", "數學建模"})
            batch += QStringLiteral("delete tavo_dbase..rule_subject_seldet where "
                                    "subject_selmas_id='") +
                     applied + QStringLiteral("' and rule_year='115' and subject_sysno='") +
                     sheet.sysno(QString::fromUtf8(name)) +
                     QStringLiteral("' IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK "
                                    "TRANSACTION RETURN END ");
        batch += QStringLiteral("COMMIT TRANSACTION");
        QCOMPARE(sheet.sent(QStringLiteral("BEGIN")), QStringList({folded(batch)}));
        // One group left; the page shows the remaining pure group with its four members.
        QCOMPARE(sheet.groupCount(), QStringLiteral("1"));
        QVERIFY(sheet.storedMembers(applied).isEmpty());
        QCOMPARE(page.adg_subjsel->rowCount(), 2);
        QCOMPARE(page.e_sel_no->text(), pure);
        QCOMPARE(page.list_subj_nm->count(), 4);
        sheet.expectIdle();
    }

    // A member shown but no longer stored makes the batch roll back: the group
    // stays, and the user is not told it was deleted.
    void deleteOfAChangedGroupIsNotReportedAsDone() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        const QString applied = page.e_sel_no->text();
        // Removing a member behind the page's back makes its delete in the batch affect no row.
        sheet.fx.sql(QStringLiteral("delete tavo_dbase..rule_subject_seldet where "
                                    "subject_selmas_id=") +
                     applied + QStringLiteral(" and subject_sysno=") +
                     sheet.sysno(QStringLiteral("數學建模")));
        click(page.sel_btn_del);
        sheet.fx.prompt().answer(true);
        click(page.sel_btn_sure);
        // Two texts: the question and a warning; no completion message.
        QCOMPARE(sheet.fx.prompt().texts().size(), 2);
        QCOMPARE(sheet.fx.prompt().shown().last().kind, ScriptedPrompt::Kind::Warning);
        QVERIFY(!sheet.fx.prompt().texts().contains(QStringLiteral("刪除完成!!")));
        // The rollback keeps the group and its two remaining members, and the page still shows it.
        QCOMPARE(sheet.groupCount(), QStringLiteral("2"));
        QCOMPARE(sheet.storedMembers(applied), sorted({"偏微分方程", "最佳化方法"}));
        QCOMPARE(page.e_sel_no->text(), applied);
        sheet.expectIdle();
    }

    void gridClickWhileEditingIsRefused() {
        Sheet sheet;
        QVERIFY(sheet.choose());
        SubjectSelPage& page = *sheet.page;
        click(page.sel_btn_upd);
        page.e_subjsel_m->setText(QStringLiteral("1"));
        // A grid click during update is refused with a message; the typed M and update mode are
        // kept.
        act([&] { emit page.adg_subjsel->clickCell(1, 0); });
        QCOMPARE(sheet.fx.prompt().texts(),
                 QStringList({"目前正在編緝中，請按『確定』編緝或『取消』編緝"}));
        QCOMPARE(page.e_subjsel_m->text(), QStringLiteral("1"));
        QCOMPARE(page.panel->mode, 2);
    }
};

KEGUI_TEST_MAIN(SubjectSelTest)
#include "tst_subjectsel.moc"
