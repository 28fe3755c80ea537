// The comparison of two years of a unit's rules on the page 課規工具: a 115
// changed in known ways against the demo's 114, driven through the real page,
// and the printed comparison.
#include "app/mainwindow.h"
#include "support/fixture.h"
#include "widgets/colorbutton.h"
#include "yeartools/yeartoolspage.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

// Year unit code of the 115 mathematics class; change115 filters every statement on it and the
// test opens the tree on it.
const QString unit115 = QStringLiteral("MAT_115B0001");
// The memo's first line before change115 rewrites it; the comparison reports the altered line as
// one removal and one addition of 重要事項 第1行, not as a Changed row.
const QString oldFirstLine = QStringLiteral("一、本學制學生畢業前應修畢最低畢業學分128學分。");
const QString newFirstLine = QStringLiteral("一、本學制學生畢業前應修畢最低畢業學分130學分。");
// Left as it was, so the expected list holds nothing for 重要事項 第2行.
const QString secondLine = QStringLiteral("二、各學程修習規定依本校學程設置辦法辦理。");
// Appended by change115; the expected list records 重要事項 第3行 only as added, with an empty before.
const QString thirdLine = QStringLiteral("三、自一一五學年度起適用。");

using K = YearChange::Kind;

// Builds an expected YearChange in field order kind, section, item, field, before, after. Field,
// before and after default to empty, so a whole item added or removed needs only section and item.
// The UTF-8 literals are converted so the Chinese names match the page's QStrings.
YearChange change(K kind, const char* section, const char* item, const char* field = "",
                  const QString& before = {}, const QString& after = {}) {
    return {
        kind, QString::fromUtf8(section), QString::fromUtf8(item), QString::fromUtf8(field), before,
        after};
}

// Takes the list by value and sorts it before joining with 、, so the subject sets in the expected
// list do not depend on the order they are written in.
QString sortedJoin(QStringList items) {
    items.sort();
    return items.join(QStringLiteral("、"));
}

// Flattens every field of a change into one |-separated string, so two lists of changes can be
// sorted and compared as text, and a mismatch prints readably.
QString describe(const YearChange& c) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(changeKindName(c.kind), c.section, c.item, c.field, c.before, c.after);
}

} // namespace

// Each private slot is run by the test main as one case, on a fresh AppFixture.
class TestYearCompare : public QObject {
    Q_OBJECT

    QString programOf(AppFixture& fx, const QString& year, const QString& name) {
        // Finds a program's id by year and name within dep_id MAT_, so the test does not hard-code
        // ids. fx.scalar returns the result as text, ready to paste into later statements.
        return fx.scalar(
            QStringLiteral("select program_id from tavo_dbase..rule_program_basic "
                           "where rule_year=%1 and dep_id='MAT_' and program_name='%2'")
                .arg(year, name));
    }

    // The 115 rules of the mathematics bachelor class changed in one way of
    // each kind the comparison reports.
    void change115(AppFixture& fx) {
        // Shared condition, beginning with " where", that every statement below appends; later
        // statements add their own conditions after it with " and".
        const QString unit =
            QStringLiteral(" where rule_year=115 and depyr_code='") + unit115 + QStringLiteral("'");
        // Gives 最低畢業學分 128→130 and a memo of three lines separated by \n. Those lines are the
        // source of the three 重要事項 entries in the expected list.
        fx.sql(QStringLiteral("update tavo_dbase..rule_basic_definition set graduate_credit=130, "
                              "rule_memo='") +
               newFirstLine + QLatin1Char('\n') + secondLine + QLatin1Char('\n') + thirdLine +
               QLatin1Char('\'') + unit);
        const QString core = programOf(fx, QStringLiteral("115"), QStringLiteral("數學核心學程"));
        // Source of the expected 學程學分 23→25 under 數學核心學程.
        fx.sql(QStringLiteral("update tavo_dbase..rule_program_basic set program_credit=25 where "
                              "program_id=") +
               core);
        // Moves MA101 to 下 in the unit's program relations; expected as 學期 上→下 for 線性代數(一) under
        // 數學核心學程.
        fx.sql(QStringLiteral("update tavo_dbase..rule_program_relation set subject_seme='下'") +
               unit +
               QStringLiteral(" and subject_sysno in (select subject_sysno from "
                              "tavo_dbase..rule_subject where subject_id='MA101')"));
        // Removes MA205 from the core program only, which gives the expected removal of 科目 機率論
        // (MA205).
        fx.sql(QStringLiteral("delete from tavo_dbase..rule_program_relation") + unit +
               QStringLiteral(" and program_id=") + core +
               QStringLiteral(" and subject_sysno in (select subject_sysno from "
                              "tavo_dbase..rule_subject where subject_id='MA205')"));
        // Drops the '#' prerequisite rows that name MA312, which gives the removed 背景科目 實變函數論
        // (MA309) ← 拓樸學 (MA312).
        fx.sql(QStringLiteral("delete from tavo_dbase..rule_subject_previous") + unit +
               QStringLiteral(" and pre_type='#' and pre_subject_sysno in (select subject_sysno "
                              "from tavo_dbase..rule_subject where subject_id='MA312')"));
        // Sets program_m to 1 on every selmas row of the unit, which gives 學程N選M 第1組 M 2→1.
        fx.sql(QStringLiteral("update tavo_dbase..rule_program_selmas set program_m=1") + unit);
        // A subject group that exists only in 115, reported as added under 課群或學群.
        fx.sql(QStringLiteral("insert tavo_dbase..rule_subject_group (subject_group_id, rule_year, "
                              "dep_id, depyr_code, subject_group_name, subject_group_ename, "
                              "group_seq) values (1159999901, 115, 'MAT_', '") +
               unit115 + QStringLiteral("', '幾何學群', 'Geometry', 40)"));
        // A program that exists only in 115, reported as a section-level addition with an empty
        // item.
        fx.sql(
            QStringLiteral("insert tavo_dbase..rule_program_basic (program_id, rule_year, dep_id, "
                           "depyr_code, program_type_id, program_must_sele, program_credit, "
                           "program_name, program_seq, program_dna) values (1159999902, 115, "
                           "'MAT_', '") +
            unit115 + QStringLiteral("', '4', '選', 12, '數學教育學程', 50, 1159999902)"));
        // A rename only: the comparison still pairs the program with its 114 counterpart and
        // reports just 學程名稱 changed, under the new name.
        fx.sql(QStringLiteral("update tavo_dbase..rule_program_basic set "
                              "program_name='應用數學與計算專業選修學程'") +
               unit + QStringLiteral(" and program_name='應用數學專業選修學程'"));
    }

private slots:
    // Checks the comparison of 114 and 115 end to end: the change list, that only selects are
    // sent, the tree, and the print.
    void twoYearsOfOneUnit() {
        AppFixture fx;
        // The data is changed before login, so that the page reads the altered 115 rules.
        change115(fx);
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(unit115, QStringLiteral("115")));
        YearToolsPage& page = *fx.window().yearToolsPage;
        QVERIFY(isTabShown(&page));
        QCOMPARE(fx.window().Page_bs->tabText(fx.window().Page_bs->indexOf(&page)),
                 QStringLiteral("課規工具"));
        // By default the chosen year and the one before.
        QCOMPARE(page.cmb_cmp_older->currentText(), QStringLiteral("114"));
        // The chosen year is 115, so the older box defaults to the year before it.
        QCOMPARE(page.cmb_cmp_newer->currentText(), QStringLiteral("115"));

        // Cleared here so that the check below sees only the statements sent by the comparison.
        fx.dm().clearStatementLog();
        click(page.btn_compare);
        QCOMPARE(fx.prompt().errors(), QStringList());
        // The comparison only reads.
        for (const QString& sent : sentStatements(fx.dm()))
            QVERIFY2(sent.startsWith(QStringLiteral("select"), Qt::CaseInsensitive),
                     qPrintable(sent));

        // Three entries under 純粹數學專業選修學程 do not come from change115: 數論導論 added, N 3→4 and its
        // subject list. They come from the demo's own difference between 114 and 115.
        const QList<YearChange> expected = {
            change(K::Changed, "課規基本資料", "", "最低畢業學分", "128", "130"),
            change(K::Removed, "課規基本資料", "", "重要事項 第1行", oldFirstLine),
            change(K::Added, "課規基本資料", "", "重要事項 第1行", {}, newFirstLine),
            change(K::Added, "課規基本資料", "", "重要事項 第3行", {}, thirdLine),
            change(K::Changed, "數學核心學程", "", "學程學分", "23", "25"),
            change(K::Changed, "數學核心學程", "科目 線性代數(一) (MA101)", "學期", "上", "下"),
            change(K::Removed, "數學核心學程", "科目 機率論 (MA205)"),
            change(K::Added, "純粹數學專業選修學程", "科目 數論導論"),
            change(K::Removed, "純粹數學專業選修學程",
                   "背景科目 實變函數論 (MA309) ← 拓樸學 (MA312)"),
            change(K::Changed, "純粹數學專業選修學程", "科目N選M 第1組", "N", "3", "4"),
            change(K::Changed, "純粹數學專業選修學程", "科目N選M 第1組", "科目",
                   sortedJoin({"拓樸學 (MA312)", "微分幾何 (MA413)", "複變函數論 (MA310)"}),
                   sortedJoin(
                       {"拓樸學 (MA312)", "微分幾何 (MA413)", "複變函數論 (MA310)", "數論導論"})),
            change(K::Changed, "應用數學與計算專業選修學程", "", "學程名稱", "應用數學專業選修學程",
                   "應用數學與計算專業選修學程"),
            change(K::Added, "數學教育學程", ""),
            change(K::Added, "課群或學群", "幾何學群"),
            change(K::Changed, "學程N選M", "第1組", "M", "2", "1"),
        };
        // Both lists are turned into strings and sorted, so the order in which the page reports
        // changes is not asserted.
        QStringList got;
        for (const YearChange& c : page.comparison().changes)
            got.append(describe(c));
        QStringList want;
        for (const YearChange& c : expected)
            want.append(describe(c));
        got.sort();
        want.sort();
        QCOMPARE(got, want);

        // Counts at the top; every change a coloured row under its section.
        QCOMPARE(page.lab_cmp_counts->text(), QStringLiteral("新增 5　刪除 3　修改 7"));
        // Finds the section row by its column 0 text; it stays null if the page shows no such
        // section.
        QTreeWidgetItem* core = nullptr;
        for (int i = 0; i < page.tv_compare->topLevelItemCount(); ++i)
            if (page.tv_compare->topLevelItem(i)->text(0) == QStringLiteral("數學核心學程"))
                core = page.tv_compare->topLevelItem(i);
        QVERIFY(core);
        // The core program has three changes: 學程學分, the MA101 學期 and the MA205 removal. The test
        // expects the removal as the third row.
        QCOMPARE(core->childCount(), 3);
        QTreeWidgetItem* removed = core->child(2);
        QCOMPARE(removed->text(1), QStringLiteral("刪除"));
        // Removal rows carry this light red background in column 0.
        QCOMPARE(removed->background(0).color(), QColor(250, 214, 214));
        // Column 3 of the tree is headed with the older year.
        QCOMPARE(page.tv_compare->headerItem()->text(3), QStringLiteral("114學年"));

        // Printed through the report preview.
        QList<report::Document> printed;
        // Replaces the preview with a collector, so nothing is shown and the document can be
        // inspected. The captured list must outlive the click below.
        page.preview = [&](const report::Document& document) { printed.append(document); };
        click(page.btn_cmp_print);
        QCOMPARE(printed.size(), 1);
        // Only the first page's text is checked.
        const QString text = printed.first().pages.first().text();
        QVERIFY2(text.contains(QStringLiteral("課規年度比較")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("新增 5　刪除 3　修改 7")));
        // In print, a change's section and item are joined with ／.
        QVERIFY(text.contains(QStringLiteral("數學核心學程／科目 機率論 (MA205)")));
    }

    // Programs are matched along their lineage across a year between; the
    // order of the chosen years does not matter.
    void lineageAcrossYears() {
        // Uses the demo data unchanged, without change115.
        AppFixture fx;
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(unit115, QStringLiteral("115")));
        YearToolsPage& page = *fx.window().yearToolsPage;
        // The years are given newest first on purpose; the check below shows the page puts 113 as
        // the older year.
        page.cmb_cmp_older->setCurrentText(QStringLiteral("115"));
        page.cmb_cmp_newer->setCurrentText(QStringLiteral("113"));
        click(page.btn_compare);
        QCOMPARE(page.comparison().olderYear, QStringLiteral("113"));
        // The statistics program had its longer name until 114.
        const YearChange renamed = change(K::Changed, "統計專業選修學程", "", "學程名稱",
                                          QStringLiteral("統計與資料分析專業選修學程"),
                                          QStringLiteral("統計專業選修學程"));
        // Built only for the failure message, so that a missing rename shows every change actually
        // reported.
        QStringList seen;
        for (const YearChange& c : page.comparison().changes)
            seen.append(describe(c));
        QVERIFY2(page.comparison().changes.contains(renamed), qPrintable(seen.join('\n')));
        // Every change either is a Changed row or names an item. So between 113 and 115 no whole
        // section is reported as added or removed: each program is matched along its lineage.
        for (const YearChange& c : page.comparison().changes)
            QVERIFY2(c.kind == K::Changed || !c.item.isEmpty(), qPrintable(describe(c)));

        // The same year twice is refused.
        page.cmb_cmp_older->setCurrentText(QStringLiteral("115"));
        // With both boxes on 115, the click only prompts and compares nothing.
        page.cmb_cmp_newer->setCurrentText(QStringLiteral("115"));
        click(page.btn_compare);
        QCOMPARE(fx.prompt().last(), QStringLiteral("請選擇兩個不同的學年度!!"));
    }
};

KEGUI_TEST_MAIN(TestYearCompare)
#include "tst_yearcompare.moc"
