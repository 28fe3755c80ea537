// The subject-to-group sheet: opened from the subject panel for the subject
// shown, the unit's groups ticked and saved, assignments ticked and removed,
// and the way back to the subject details, on a copy of the demo data.
#include "app/mainwindow.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectgrppage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/page.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// In MAT_115B0001 of year 115 the pure-math program holds 實變函數論, which
// belongs to 分析學群 only; the unit's groups are 分析學群, 代數學群 and
// 應用數學學群 with the keys below.
const QString pureMath = QStringLiteral("1150000004");
// Keys and names are indexed the way advgrp lists the groups, so groupKeys[row] belongs to advgrp
// row row.
const QStringList groupKeys = {QStringLiteral("1150000001"), QStringLiteral("1150000002"),
                               QStringLiteral("1150000003")};
const QStringList groupNames = {QStringLiteral("分析學群"), QStringLiteral("代數學群"),
                                QStringLiteral("應用數學學群")};
// The subject is found by this name, both in the table and in the details grid.
const QString realAnalysis = QStringLiteral("實變函數論");

class Sheet {
public:
    AppFixture fx;
    SubjectDetailPage* details = nullptr;
    SubjectGrpPage* page = nullptr;
    // The subject's system number as stored, looked up once and then compared with what the pages
    // show.
    QString sysno;

    // enterUnit opens the unit, and its fetch hides the sheet. The sysno lookup is limited to year
    // 115.
    Sheet() {
        details = fx.window().subjectDetailPage;
        page = fx.window().subjectGrpPage;
        enterUnit(fx, QStringLiteral("MAT_115B0001"));
        sysno = fx.scalar(QStringLiteral("select subject_sysno from tavo_dbase..rule_subject "
                                         "where rule_year=115 and subject_name='") +
                          realAnalysis + QStringLiteral("'"));
        // Stops the case if the subject is not in the data.
        QVERIFY(!sysno.isEmpty());
    }

    // Picks the pure-math program and shows 實變函數論 in the subject panel.
    void showSubject() {
        // Choosing the program fills the details grid. A click on the name column of the subject's
        // row fills the subject panel, and the check makes sure the panel holds the looked-up
        // sysno.
        chooseEntry(details->cmb_program_id, pureMath);
        const int row = rowOf(realAnalysis);
        QVERIFY(row > 0);
        act([this, row] { emit details->adg_bs_det->clickCell(row, 2); });
        QCOMPARE(details->e_subject_sysno->text(), sysno);
        fx.prompt().clear();
    }

    // The log is cleared just before the click, so sent() afterwards sees only the statements that
    // opening produced.
    void open() {
        fx.dm().clearStatementLog();
        click(details->btn_subject_grp);
    }

    // Starts at 1 to skip the header row and compares the name column. It returns -1 when the name
    // is absent, which showSubject rejects.
    int rowOf(const QString& name) const {
        for (int row = 1; row < details->adg_bs_det->rowCount(); ++row)
            if (details->adg_bs_det->cell(2, row) == name)
                return row;
        return -1;
    }

    // The group names listed for the subject, in list order.
    QStringList assignedNames() const {
        // advsubjgrp has no header row, so rows start at 0. Column 2 holds the group name.
        QStringList names;
        for (int row = 0; row < page->advsubjgrp->rowCount(); ++row)
            names << page->advsubjgrp->subItem(row, 2);
        return names;
    }

    // The subject's stored groups in the program, by key.
    QStringList storedGroups() {
        QStringList keys;
        // Sorted by key so that the comparison does not depend on the order of the inserts.
        const ResultSet rows = fx.sql(
            QStringLiteral("select subject_group_id from tavo_dbase..rule_program_subject_group "
                           "where rule_year=115 and dep_id='MAT_' and depyr_code='MAT_115B0001' "
                           "and program_id=") +
            pureMath + QStringLiteral(" and subject_sysno=") + sysno +
            QStringLiteral(" order by subject_group_id"));
        for (const auto& row : rows.rows)
            keys << row.value(0).toString();
        return keys;
    }

    QStringList sent(const QString& head) { return sentStartingWith(fx.dm(), head); }

    // Both conditions are needed: the tab must be shown, and it must be the current page of the
    // window.
    bool onSheet() { return isTabShown(page) && fx.window().desg_bs_page->currentWidget() == page; }
};

// The '/' join is the form of the panel's e_subj_grp text and of the details grid's group column.
QString joined(const QStringList& names) {
    return names.join(QLatin1Char('/'));
}

} // namespace

class SubjectGrpTest : public QObject {
    Q_OBJECT

private slots:
    // The subject panel's button opens the hidden sheet on the subject shown,
    // with the unit's groups and the subject's own groups in their columns.
    void openingShowsTheSubjectAndBothLists() {
        Sheet sheet;
        SubjectGrpPage& page = *sheet.page;
        // The fetch done by enterUnit hides the sheet until it is opened.
        QVERIFY(!isTabShown(&page)); // the fetch hides it
        sheet.showSubject();
        // Showing the subject copies its program into the sheet before the sheet opens.
        QCOMPARE(page.grp_program_id->text(), pureMath);
        sheet.open();

        QVERIFY(sheet.onSheet());
        QCOMPARE(page.grp_subject_sysno->text(), sheet.sysno);
        QCOMPARE(page.grp_subject_name->text(), realAnalysis);

        // All three groups of the unit are listed unticked, with the year, key and name in columns
        // 0 to 2.
        QCOMPARE(page.advgrp->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!page.advgrp->isTicked(row));
            QCOMPARE(page.advgrp->subItem(row, 0), QStringLiteral("115"));
            QCOMPARE(page.advgrp->subItem(row, 1), groupKeys[row]);
            QCOMPARE(page.advgrp->subItem(row, 2), groupNames[row]);
        }
        // The header and width checks pin the column layout of the group list.
        QCOMPARE(page.advgrp->header(2), QStringLiteral("課群/學群代碼"));
        QCOMPARE(page.advgrp->columnWidth(3), 200);

        // The subject has one assignment, 分析學群, in a list of nine columns.
        QCOMPARE(page.advsubjgrp->rowCount(), 1);
        QCOMPARE(page.advsubjgrp->columnCount(), 9);
        QCOMPARE(page.advsubjgrp->subItem(0, 1), groupKeys[0]);
        QCOMPARE(page.advsubjgrp->subItem(0, 2), groupNames[0]);
        QCOMPARE(page.advsubjgrp->subItem(0, 3), sheet.sysno);
        QCOMPARE(page.advsubjgrp->subItem(0, 4), realAnalysis);
        QCOMPARE(page.advsubjgrp->subItem(0, 5), pureMath);
        // Column 7 repeats the row's caption. It is the ident that deletion later uses.
        QCOMPARE(page.advsubjgrp->subItem(0, 7), page.advsubjgrp->caption(0));
        QCOMPARE(page.advsubjgrp->header(8), QStringLiteral("序號"));
        QCOMPARE(page.advsubjgrp->columnWidth(7), 200);

        // The statements are compared exactly, without folding.
        QCOMPARE(sheet.sent(QStringLiteral("select a.ident,a.rule_year")),
                 QStringList{QStringLiteral(
                     "select a.ident,a.rule_year , a.subject_group_id, a.subject_group_name from "
                     "tavo_dbase..rule_subject_group as a where a.rule_year='115' and "
                     "a.dep_id='MAT_' and a.depyr_code='MAT_115B0001'")});
        // The assignment query joins the program, subject and group tables for names. It is
        // limited to this program and sysno.
        QCOMPARE(
            sheet.sent(QStringLiteral("SELECT a.ident,a.rule_year")),
            QStringList{
                QStringLiteral(
                    "SELECT a.ident,a.rule_year , a.subject_group_id,d.subject_group_name "
                    ",a.subject_sysno ,c.subject_name ,a.program_id ,b.program_name,a.ident as "
                    "d_ident FROM [TAVO_DBASE].[dbo].[rule_program_subject_group] as a join "
                    "tavo_dbase..rule_program_basic as b on a.program_id=b.program_id join "
                    "tavo_dbase..rule_subject as c on a.subject_sysno=c.subject_sysno join "
                    "tavo_dbase..rule_subject_group as d on "
                    "a.subject_group_id=d.subject_group_id where a.rule_year='115' and "
                    "a.dep_id='MAT_' and a.depyr_code='MAT_115B0001' and a.program_id='") +
                pureMath + QStringLiteral("' and a.subject_sysno='") + sheet.sysno +
                QStringLiteral("' order by "
                               "a.dep_id,a.depyr_code,a.program_id,a.subject_sysno,"
                               "a.subject_group_id")});
    }

    // With no subject in the panel the sheet opens as it was left.
    void openingWithoutASubjectLeavesTheSheetAsItWas() {
        Sheet sheet;
        SubjectGrpPage& page = *sheet.page;
        // No subject is in the panel yet, so the sheet shows but fetches nothing.
        sheet.open(); // never used: nothing to show
        QVERIFY(sheet.onSheet());
        QCOMPARE(page.advgrp->rowCount(), 0);
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());

        sheet.showSubject();
        sheet.open();
        // ColorButton21 leaves the sheet and returns to the details.
        click(page.ColorButton21);
        // A sysno of only spaces counts as no subject. Opening again sends nothing, and the sheet
        // keeps the previous subject and both lists.
        sheet.details->e_subject_sysno->setText(QStringLiteral("  "));
        sheet.details->e_subject_name->setText(QStringLiteral("其他"));
        sheet.open();
        QVERIFY(sheet.onSheet());
        QVERIFY(sheet.fx.dm().statementLog().isEmpty());
        QCOMPARE(page.grp_subject_sysno->text(), sheet.sysno);
        QCOMPARE(page.grp_subject_name->text(), realAnalysis);
        QCOMPARE(page.advgrp->rowCount(), 3);
        QCOMPARE(sheet.assignedNames(), QStringList{groupNames[0]});
    }

    void savingAddsTheTickedGroupsOnce_data() {
        // Rows of advgrp to tick, and the rows expected to get an insert. Row 0 is the subject's
        // own group, so it never gets one.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QList<int>>("added");
        QTest::newRow("none ticked") << QList<int>{} << QList<int>{};
        QTest::newRow("only its own group") << QList<int>{0} << QList<int>{};
        QTest::newRow("two new groups") << QList<int>{1, 2} << QList<int>{1, 2};
        QTest::newRow("own and a new one") << QList<int>{0, 2} << QList<int>{2};
    }

    // Every ticked group the subject lacks gets one row; a group it already
    // has gets none; the list and the panel's group text follow, the ticks stay.
    void savingAddsTheTickedGroupsOnce() {
        QFETCH(QList<int>, ticked);
        QFETCH(QList<int>, added);
        Sheet sheet;
        SubjectGrpPage& page = *sheet.page;
        sheet.showSubject();
        sheet.open();
        for (int row : ticked)
            page.advgrp->setTicked(row, true);
        // The log is cleared after ticking, so only the statements of the save are counted.
        sheet.fx.dm().clearStatementLog();

        // ColorButton15 saves the ticked groups.
        click(page.ColorButton15);

        QStringList expectedInserts;
        // The own group always stays first. The added keys follow in key order, which matches
        // storedGroups.
        QStringList keys = {groupKeys[0]};
        QStringList names = {groupNames[0]};
        for (int row : added) {
            expectedInserts << QStringLiteral(
                                   "insert tavo_dbase..rule_program_subject_group "
                                   "(rule_year,dep_id,depyr_code,program_id,subject_sysno,"
                                   "subject_group_id,create_date,update_date) values "
                                   "('115','MAT_','MAT_115B0001','") +
                                   pureMath + QStringLiteral("','") + sheet.sysno +
                                   QStringLiteral("','") + groupKeys[row] +
                                   QStringLiteral("', getdate(), getdate())");
            keys << groupKeys[row];
            names << groupNames[row];
        }
        // Each ticked row costs one check query, and only groups the subject lacks are inserted.
        // For example, ticks {0, 2} give two checks and one insert for 1150000003. The panel then
        // reads "分析學群/應用數學學群".
        QCOMPARE(sheet.sent(QStringLiteral("insert")), expectedInserts);
        QCOMPARE(sheet.sent(QStringLiteral("select * from tavo_dbase..rule_program_subject_group"))
                     .size(),
                 ticked.size());
        QCOMPARE(sheet.storedGroups(), keys);
        QCOMPARE(sheet.assignedNames(), names);
        QCOMPARE(sheet.details->e_subj_grp->text(), joined(names));
        // The ticks survive the save.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(page.advgrp->isTicked(row), ticked.contains(row));
        QVERIFY(sheet.fx.prompt().texts().isEmpty());
    }

    // The ticked assignments go at once, by their ident, without a question.
    void deletingRemovesEveryTickedAssignment() {
        Sheet sheet;
        SubjectGrpPage& page = *sheet.page;
        sheet.showSubject();
        sheet.open();
        // Saving rows 1 and 2 first gives the subject three assignments, listed in key order.
        page.advgrp->setTicked(1, true);
        page.advgrp->setTicked(2, true);
        click(page.ColorButton15);
        QCOMPARE(sheet.assignedNames(), groupNames);

        // Column 7 holds each assignment's ident. Row 1's ident should remain, and those of rows 0
        // and 2 should go.
        const QString kept = page.advsubjgrp->subItem(1, 7);
        const QStringList gone = {page.advsubjgrp->subItem(0, 7), page.advsubjgrp->subItem(2, 7)};
        page.advsubjgrp->setTicked(0, true);
        page.advsubjgrp->setTicked(2, true);
        sheet.fx.dm().clearStatementLog();
        // ColorButton20 removes the ticked assignments.
        click(page.ColorButton20);

        // One delete per ticked row, by ident and in row order, and no prompt at all.
        QCOMPARE(sheet.sent(QStringLiteral("delete")),
                 (QStringList{QStringLiteral("delete tavo_dbase..rule_program_subject_group "
                                             "where ident= '") +
                                  gone[0] + QStringLiteral("'"),
                              QStringLiteral("delete tavo_dbase..rule_program_subject_group "
                                             "where ident= '") +
                                  gone[1] + QStringLiteral("'")}));
        QVERIFY(sheet.fx.prompt().shown().isEmpty());
        QCOMPARE(sheet.storedGroups(), QStringList{groupKeys[1]});
        QCOMPARE(sheet.assignedNames(), QStringList{groupNames[1]});
        // The reloaded list starts with the kept assignment, unticked. The panel's group text
        // shrinks to its single name.
        QCOMPARE(page.advsubjgrp->caption(0), kept);
        QVERIFY(!page.advsubjgrp->isTicked(0));
        QCOMPARE(sheet.details->e_subj_grp->text(), groupNames[1]);

        // Nothing ticked: nothing removed, the list only reloaded.
        sheet.fx.dm().clearStatementLog();
        // With nothing ticked, the click only reloads the list.
        click(page.ColorButton20);
        QVERIFY(sheet.sent(QStringLiteral("delete")).isEmpty());
        QCOMPARE(sheet.storedGroups(), QStringList{groupKeys[1]});
        QCOMPARE(sheet.assignedNames(), QStringList{groupNames[1]});
    }

    // 離開 hides the sheet again and reloads the program's grid, whose group
    // column names the new groups.
    void leavingReloadsTheSubjectGrid() {
        Sheet sheet;
        SubjectGrpPage& page = *sheet.page;
        sheet.showSubject();
        sheet.open();
        page.advgrp->setTicked(1, true);
        // Saving 代數學群 first gives the subject two groups to show.
        click(page.ColorButton15);

        // ColorButton21 leaves: it hides the sheet and makes the details page current.
        click(page.ColorButton21);
        Tf_rule_bs& window = sheet.fx.window();
        QVERIFY(!isTabShown(&page));
        QCOMPARE(window.desg_bs_page->currentWidget(), sheet.details);
        const QString both = joined({groupNames[0], groupNames[1]});
        // Column 10 of the subject's row in the reloaded details grid shows the joined group
        // names.
        QCOMPARE(sheet.details->adg_bs_det->cell(10, sheet.rowOf(realAnalysis)), both);
        QCOMPARE(sheet.details->e_subj_grp->text(), both);
    }
};

KEGUI_TEST_MAIN(SubjectGrpTest)
#include "tst_subjectgrp.moc"
