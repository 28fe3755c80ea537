/*
 * A tab page with three tools, all working on the session's current unit: the carry-forward panel,
 * a comparison of two years, and a rule check. refresh fills both year choosers with the known
 * rule years plus the current and previous year, newest first, and clears every earlier result.
 * Compare reads the unit's rule sheet for both years, compares them along the unit's lineage, and
 * shows the changes in a tree grouped by section. Print turns the last comparison into a report
 * and hands it to the preview hook. Check runs checkRules on the current year's sheet, lists the
 * findings, and emits findingOpened on a double click.
 */
#include "yeartoolspage.h"

#include "carryforwardpanel.h"
#include "comparereport.h"
#include "data/dm.h"
#include "data/rulesheet.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/reportpreview.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kegui {
namespace {

// Added is green and Removed is red. Changed, and any kind not listed, falls out of the switch to
// amber.
QColor kindColor(YearChange::Kind kind) {
    switch (kind) {
    case YearChange::Added:
        return QColor(214, 245, 214);
    case YearChange::Removed:
        return QColor(250, 214, 214);
    case YearChange::Changed:
        break;
    }
    return QColor(255, 243, 196);
}

constexpr int compareColumns = 5;

// Colours the whole row; a text cut at its column's edge shows whole as a tip.
void paintRow(QTreeWidgetItem* item, YearChange::Kind kind) {
    // The tool tip copies the text present at call time, so paintRow must run after the row's
    // texts are set.
    for (int column = 0; column < compareColumns; ++column) {
        item->setBackground(column, kindColor(kind));
        item->setToolTip(column, item->text(column));
    }
}

// Two headers for the check grid's two columns: severity, and the finding text.
const QStringList checkHeaders = {QStringLiteral("嚴重度"),
                                  QStringLiteral("說明（按兩下開啟維護頁面）")};

// Adds a new row layout to the column, which takes ownership, and returns it to be filled.
QHBoxLayout* strip(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    return row;
}

} // namespace

YearToolsPage::YearToolsPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("Tab_tools")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Page_tools = new QTabWidget(this);
    Page_tools->setObjectName(QStringLiteral("Page_tools"));
    // Created without a parent; addTab below reparents it into the tab widget.
    carryPanel = new CarryForwardPanel(dm, session);
    carryPanel->setObjectName(QStringLiteral("tab_carry"));
    Page_tools->addTab(carryPanel, QStringLiteral("複製至規劃學年"));
    Page_tools->addTab(buildCompareTab(), QStringLiteral("年度比較"));
    Page_tools->addTab(buildCheckTab(), QStringLiteral("課規檢查"));
    layout->addWidget(Page_tools);

    // Printing goes through this callable rather than calling showPreview directly. By default it
    // opens the modal preview over this page.
    preview = [this](const report::Document& document) { report::showPreview(document, this); };

    connectGuarded(btn_compare, &QPushButton::clicked, this, &YearToolsPage::btn_compareClick);
    connectGuarded(btn_cmp_print, &QPushButton::clicked, this, &YearToolsPage::btn_cmp_printClick);
    connectGuarded(btn_check, &QPushButton::clicked, this, &YearToolsPage::btn_checkClick);
    // Double clicks on the header row reach the slot as well; the slot ignores them.
    connectGuarded(adg_check, &StringGrid::dblClickCell, this,
                   &YearToolsPage::adg_checkDblClickCell);
}

QWidget* YearToolsPage::buildCompareTab() {
    tab_compare = new QWidget(this);
    tab_compare->setObjectName(QStringLiteral("tab_compare"));
    auto* column = new QVBoxLayout(tab_compare);
    QHBoxLayout* choice = strip(column);
    cmb_cmp_older = new QComboBox(tab_compare);
    cmb_cmp_older->setObjectName(QStringLiteral("cmb_cmp_older"));
    cmb_cmp_newer = new QComboBox(tab_compare);
    cmb_cmp_newer->setObjectName(QStringLiteral("cmb_cmp_newer"));
    btn_compare =
        new ColorButton(QStringLiteral("btn_compare"), QStringLiteral("比較"), tab_compare);
    btn_cmp_print =
        new ColorButton(QStringLiteral("btn_cmp_print"), QStringLiteral("列印"), tab_compare);
    choice->addWidget(new QLabel(QStringLiteral("學年度"), tab_compare));
    choice->addWidget(cmb_cmp_older);
    choice->addWidget(new QLabel(QStringLiteral("與"), tab_compare));
    choice->addWidget(cmb_cmp_newer);
    choice->addWidget(btn_compare);
    choice->addWidget(btn_cmp_print);
    choice->addStretch(1);

    lab_cmp_counts = new QLabel(tab_compare);
    lab_cmp_counts->setObjectName(QStringLiteral("lab_cmp_counts"));
    column->addWidget(lab_cmp_counts);

    tv_compare = new QTreeWidget(tab_compare);
    tv_compare->setObjectName(QStringLiteral("tv_compare"));
    // Header columns 3 and 4 stay blank until showComparison writes the two years into them.
    tv_compare->setColumnCount(compareColumns);
    tv_compare->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("類別"),
                                 QStringLiteral("欄位"), QString(), QString()});
    tv_compare->header()->setSectionResizeMode(QHeaderView::Interactive);
    tv_compare->setColumnWidth(0, 220);
    tv_compare->setColumnWidth(1, 40);
    tv_compare->setColumnWidth(2, 90);
    tv_compare->setColumnWidth(3, 120);
    column->addWidget(tv_compare, 1);
    return tab_compare;
}

QWidget* YearToolsPage::buildCheckTab() {
    tab_check = new QWidget(this);
    tab_check->setObjectName(QStringLiteral("tab_check"));
    auto* column = new QVBoxLayout(tab_check);
    QHBoxLayout* top = strip(column);
    btn_check = new ColorButton(QStringLiteral("btn_check"), QStringLiteral("檢查"), tab_check);
    lab_check_counts = new QLabel(tab_check);
    lab_check_counts->setObjectName(QStringLiteral("lab_check_counts"));
    top->addWidget(btn_check);
    top->addWidget(lab_check_counts, 1);
    adg_check = new StringGrid(QStringLiteral("adg_check"), 2, tab_check);
    adg_check->reset(0, checkHeaders);
    adg_check->setColumnWidth(0, 60);
    adg_check->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(adg_check, 1);
    return tab_check;
}

void YearToolsPage::refresh() {
    const QString year = session.cur_rule_year;
    // Computed numerically: year "113" gives "112". A year that is not a number reads as 0 and
    // gives "-1".
    const QString before = QString::number(year.toInt() - 1);
    // Without the ruleYears hook, the list holds only the current and the previous year.
    QStringList years = ruleYears ? ruleYears() : QStringList();
    for (const QString& needed : {year, before})
        if (!years.contains(needed))
            years.append(needed);
    // Sorted as numbers, newest first: {"99", "113", "112"} becomes 113, 112, 99. Text order would
    // put 99 first.
    std::sort(years.begin(), years.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (QComboBox* chooser : {cmb_cmp_older, cmb_cmp_newer}) {
        chooser->clear();
        chooser->addItems(years);
    }
    // Both years are in the list because of the appends above, so these selections always find a
    // match.
    cmb_cmp_older->setCurrentText(before);
    cmb_cmp_newer->setCurrentText(year);

    // An empty comparison, with an empty olderYear, is what btn_cmp_printClick uses to tell that
    // nothing has been compared yet.
    m_comparison = {};
    tv_compare->clear();
    lab_cmp_counts->clear();
    m_findings.clear();
    adg_check->reset(0, checkHeaders);
    lab_check_counts->clear();
    carryPanel->refresh();
}

void YearToolsPage::btn_compareClick() {
    QString older = cmb_cmp_older->currentText();
    QString newer = cmb_cmp_newer->currentText();
    if (older.isEmpty() || newer.isEmpty() || older == newer) {
        prompt().message(QStringLiteral("請選擇兩個不同的學年度!!"));
        return;
    }
    // The smaller year always becomes the older one: choosing 113 and 112 compares 112 with 113.
    if (older.toInt() > newer.toInt())
        std::swap(older, newer);
    // The department id comes from the session, while the unit code is mapped from the current
    // year's code into the requested year.
    const auto sheetOf = [this](const QString& year) {
        return readRuleSheet(
            dm, year, session.cur_dep_id,
            unitCodeInYear(dm, session.cur_rule_year, session.cur_depyr_code, year));
    };
    const RuleSheet a = sheetOf(older);
    const RuleSheet b = sheetOf(newer);
    m_comparison =
        compareSheets(a, b, readLineage(dm, session.cur_rule_year, session.cur_depyr_code));
    showComparison();
}

void YearToolsPage::showComparison() {
    tv_compare->clear();
    tv_compare->headerItem()->setText(3, m_comparison.olderYear + QStringLiteral("學年"));
    tv_compare->headerItem()->setText(4, m_comparison.newerYear + QStringLiteral("學年"));
    lab_cmp_counts->setText(m_comparison.changes.isEmpty() ? QStringLiteral("兩年度相同")
                                                           : m_comparison.counts());
    QHash<QString, QTreeWidgetItem*> sections;
    for (const YearChange& change : m_comparison.changes) {
        // A reference into the hash, so the section's top item is created on the first change in
        // that section. It starts amber and expanded.
        QTreeWidgetItem*& section = sections[change.section];
        if (!section) {
            section = new QTreeWidgetItem(tv_compare, {change.section});
            paintRow(section, YearChange::Changed);
            section->setExpanded(true);
        }
        // A change with neither item nor field applies to the whole section. Its kind goes into
        // the section's column 1 and recolours that row, while other changes in the section still
        // become children.
        if (change.item.isEmpty() && change.field.isEmpty()) {
            // The whole section came or went.
            section->setText(1, changeKindName(change.kind));
            paintRow(section, change.kind);
            continue;
        }
        auto* row = new QTreeWidgetItem(section, {change.item, changeKindName(change.kind),
                                                  change.field, change.before, change.after});
        paintRow(row, change.kind);
    }
}

void YearToolsPage::btn_cmp_printClick() {
    // Printing before any comparison runs one first. If that is refused and olderYear is still
    // empty, nothing is printed.
    if (m_comparison.olderYear.isEmpty())
        btn_compareClick();
    if (m_comparison.olderYear.isEmpty())
        return;
    preview(compareReport(m_comparison, unitTitle()));
}

QString YearToolsPage::unitTitle() const {
    // Without the unitNames hook, the title is just the unit code. Otherwise repeated names appear
    // once: a college and department with the same name give one word.
    if (!unitNames)
        return session.cur_depyr_code;
    const UnitNames names = unitNames();
    QStringList parts;
    for (const QString& part : {names.college, names.department, names.unitClass})
        if (!part.isEmpty() && !parts.contains(part))
            parts.append(part);
    return parts.join(QLatin1Char(' '));
}

void YearToolsPage::btn_checkClick() {
    // The check always runs on the session's current year, whatever the comparison choosers show.
    m_findings = checkRules(
        readRuleSheet(dm, session.cur_rule_year, session.cur_dep_id, session.cur_depyr_code));
    showFindings();
}

void YearToolsPage::showFindings() {
    // Finding i goes to grid row i + 1, below the header row.
    adg_check->reset(int(m_findings.size()), checkHeaders);
    int errors = 0;
    for (int i = 0; i < m_findings.size(); ++i) {
        const RuleFinding& finding = m_findings[i];
        adg_check->setCell(0, i + 1, severityName(finding.severity));
        adg_check->setCell(1, i + 1, finding.text);
        // The item exists because setCell just created it. Error severity is dark red, and every
        // other severity is orange.
        if (QTableWidgetItem* cell = adg_check->item(i + 1, 0))
            cell->setForeground(finding.severity == RuleFinding::Error ? QColor(200, 0, 0)
                                                                       : QColor(190, 110, 0));
        // The bool adds 0 or 1. The warning count is total minus errors, so it includes every
        // severity other than Error.
        errors += finding.severity == RuleFinding::Error;
    }
    lab_check_counts->setText(
        m_findings.isEmpty()
            ? QStringLiteral("沒有發現問題")
            : QStringLiteral("錯誤 %1　警告 %2").arg(errors).arg(m_findings.size() - errors));
}

void YearToolsPage::adg_checkDblClickCell(int row, int /*column*/) {
    // Row 0 is the header row, and rows past the findings are ignored. Grid row r shows finding r
    // − 1.
    if (row < 1 || row > m_findings.size())
        return;
    emitChained(this, &YearToolsPage::findingOpened, m_findings[row - 1]);
}

} // namespace kegui
