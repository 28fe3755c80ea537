#pragma once

#include "data/rulecheck.h"
#include "data/session.h"
#include "data/yearcompare.h"
#include "widgets/page.h"
#include "widgets/reportdoc.h"

#include <functional>

class QComboBox;
class QLabel;
class QTabWidget;
class QTreeWidget;

namespace kegui {

class CarryForwardPanel;
class ColorButton;
class StringGrid;

// The page 課規工具: the chosen unit's rules carried into the planning year,
// compared between two years, and checked. It reads the unit and year the
// tree chose; the comparison and the check write nothing.
class YearToolsPage : public Page {
    Q_OBJECT
public:
    YearToolsPage(TDM& dm, Session& session);

    QTabWidget* Page_tools = nullptr;
    CarryForwardPanel* carryPanel = nullptr;

    // 年度比較
    QWidget* tab_compare = nullptr;
    QComboBox* cmb_cmp_older = nullptr;
    QComboBox* cmb_cmp_newer = nullptr;
    ColorButton* btn_compare = nullptr;
    ColorButton* btn_cmp_print = nullptr;
    QLabel* lab_cmp_counts = nullptr;
    QTreeWidget* tv_compare = nullptr;

    // 課規檢查
    QWidget* tab_check = nullptr;
    ColorButton* btn_check = nullptr;
    QLabel* lab_check_counts = nullptr;
    StringGrid* adg_check = nullptr;

    // The rule years offered for the comparison, and the unit strip for the
    // printed title: sources the window lends.
    std::function<QStringList()> ruleYears;
    std::function<UnitNames()> unitNames;
    // Where the printed comparison goes: the print preview, or a test's capture.
    std::function<void(const report::Document&)> preview;

    // After a fetch: the chosen unit's year choices, nothing compared or
    // checked yet, the carry-forward panel read again.
    void refresh();

    void btn_compareClick();
    void btn_cmp_printClick();
    void btn_checkClick();
    void adg_checkDblClickCell(int row, int column);

    const YearComparison& comparison() const { return m_comparison; }
    const QList<RuleFinding>& findings() const { return m_findings; }

signals:
    // A finding double-clicked: the window turns to the page and row where it
    // can be mended.
    void findingOpened(const kegui::RuleFinding& finding);

private:
    QWidget* buildCompareTab();
    QWidget* buildCheckTab();
    void showComparison();
    void showFindings();
    QString unitTitle() const;

    YearComparison m_comparison;
    QList<RuleFinding> m_findings;
};

} // namespace kegui
