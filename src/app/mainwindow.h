#pragma once

#include "data/session.h"

#include <QMainWindow>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;

namespace kegui {

class TDM;
class ContextPanel;
class LoginPage;
class ProgramBasicPage;
class ProgramSelPage;
class ProgramDepPage;
class LineagePage;
class RuleBasicPage;
class SubjectDetailPage;
class PrereqPage;
class SubjectSelPage;
class OverlapPage;
class SubjectGroupPage;
class SubjectUsePage;
class SubjectGrpPage;
class ReportPage;
class YearToolsPage;
struct RuleFinding;

// The main window f_rule_bs: the frame, its phases and the page changes, and
// the one place that knows every page. The pages hold the handlers of their
// own controls; what one page must make another do is a signal of the first
// connected here to the other, one wiring function per concern.
class Tf_rule_bs : public QMainWindow {
    Q_OBJECT
public:
    explicit Tf_rule_bs(TDM& dm, QWidget* parent = nullptr);
    ~Tf_rule_bs() override;

    TDM& dm() { return m_dm; }
    Session& session() { return m_session; }

    // Regions and page controls.
    QWidget* p_get = nullptr;
    QPushButton* btn_get = nullptr;
    QLabel* lab_d_type = nullptr;
    QPushButton* ColorButton13 = nullptr;
    QTabWidget* Page_bs = nullptr;
    QTabWidget* Page_prg = nullptr;
    QTabWidget* desg_bs_page = nullptr;
    QLabel* sb1Panel0 = nullptr;
    QLabel* sb1Panel1 = nullptr;

    // Pages.
    ContextPanel* contextPanel = nullptr;
    LoginPage* loginPage = nullptr;
    QWidget* tabProgram = nullptr;
    QWidget* tabBs = nullptr;
    ProgramBasicPage* programBasicPage = nullptr;
    ProgramSelPage* programSelPage = nullptr;
    ProgramDepPage* programDepPage = nullptr;
    LineagePage* lineagePage = nullptr;
    RuleBasicPage* ruleBasicPage = nullptr;
    SubjectDetailPage* subjectDetailPage = nullptr;
    PrereqPage* prereqPage = nullptr;
    SubjectSelPage* subjectSelPage = nullptr;
    OverlapPage* overlapPage = nullptr;
    SubjectGroupPage* subjectGroupPage = nullptr;
    SubjectUsePage* subjectUsePage = nullptr;
    SubjectGrpPage* subjectGrpPage = nullptr;
    ReportPage* reportPage = nullptr;
    YearToolsPage* yearToolsPage = nullptr;

    // Status bar panels: 0 the version, 1 the chosen unit.
    void setStatusPanel(int index, const QString& text);
    QString statusPanel(int index) const;

    void FormCreate();
    void Page_bsChange();
    void desg_bs_pageChange();
    void Page_prgChange();
    void ColorButton13Click();
    void e_rule_yearChange();

    // The unit strip as it reads now, lent to the pages that print or show it.
    UnitNames unitNames() const;

private:
    void buildStatusBar();
    QWidget* buildProgramTab();
    QWidget* buildRuleTab();

    // The wiring, one function per concern.
    void wireFrame();
    void wireLogin();
    void wireUnitChoice();
    void wireFetch();
    void wireProgramList();
    void wireSources();
    void wireYearTools();

    // Turns to the page and row where a finding of the rule check is mended.
    void openFinding(const RuleFinding& finding);
    // Lists the tree of `ruleYear` and fetches the unit `depyrCode` in it.
    void showUnit(const QString& ruleYear, const QString& depyrCode);

    // What a tree click empties before the unit is read.
    void resetForUnit();
    // The data fetch's steps after its checks, in their documented order.
    void runFetch();
    // The tabs the permission rules leave: maintenance and reports, or only
    // the reports.
    void showAccess(bool maintain);

    TDM& m_dm;
    Session m_session;
    std::vector<std::function<void()>> m_fetch;
};

} // namespace kegui
