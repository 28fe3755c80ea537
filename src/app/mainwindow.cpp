/*
 * Builds the main window: a context panel on the left, and on the right a strip (hidden fetch
 * button, class-type label, logout button) above the page control. The page control holds the
 * login page, the program and rule tabs, reports and year tools. Every page is given the same data
 * module `m_dm` and session `m_session`. The constructor builds all widgets, hides everything but
 * login, then wires signals. Login shows the strip and panel, a unit click resets the pages, and a
 * fetch request runs the `m_fetch` steps in order. Logout returns the window to the login-only
 * state and closes the connection.
 */
#include "mainwindow.h"

#include "data/dm.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
#include "login/tnodedata.h"
#include "programs/lineagepage.h"
#include "programs/programbasicpage.h"
#include "programs/programdeppage.h"
#include "programs/programselpage.h"
#include "reports/reportpage.h"
#include "rules/overlappage.h"
#include "rules/prereqpage.h"
#include "rules/rulebasicpage.h"
#include "rules/subjectdetailpage.h"
#include "rules/subjectgrouppage.h"
#include "rules/subjectgrppage.h"
#include "rules/subjectselpage.h"
#include "rules/subjectusepage.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/page.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"
#include "yeartools/carryforwardpanel.h"
#include "yeartools/yeartoolspage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Gives each page control its object name; the style sheet set in the constructor selects
// `#desg_bs_page` by this name.
QTabWidget* newPageControl(const QString& name, QWidget* parent) {
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(name);
    return tabs;
}

} // namespace

Tf_rule_bs::Tf_rule_bs(TDM& dm, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("f_rule_bs"));
    setWindowTitle(QStringLiteral("雲杉台__asta"));
    resize(891, 783);
    setAutoFillBackground(true);

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    // Made without a parent; adding it to the layout places it under `central`.
    contextPanel = new ContextPanel(m_dm, m_session);
    columns->addWidget(contextPanel);

    auto* right = new QWidget(central);
    right->setObjectName(QStringLiteral("Panel25"));
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);

    p_get = new QWidget(right);
    p_get->setObjectName(QStringLiteral("p_get"));
    auto* getRow = new QHBoxLayout(p_get);
    getRow->setContentsMargins(4, 2, 4, 2);
    btn_get = new ColorButton(QStringLiteral("btn_get"), QStringLiteral("取出資料&G"), p_get);
    btn_get->hide(); // never shown: the tree click runs it
    lab_d_type = new QLabel(p_get);
    lab_d_type->setObjectName(QStringLiteral("lab_d_type"));
    ColorButton13 =
        new ColorButton(QStringLiteral("ColorButton13"), QStringLiteral("登出系統"), p_get);
    getRow->addWidget(btn_get);
    getRow->addWidget(lab_d_type);
    getRow->addStretch(1);
    getRow->addWidget(ColorButton13);
    rightColumn->addWidget(p_get);

    Page_bs = newPageControl(QStringLiteral("Page_bs"), right);
    // Pages are made without a parent; addTab makes the page control their parent.
    loginPage = new LoginPage(m_dm, m_session);
    Page_bs->addTab(loginPage, QStringLiteral("登入&L"));
    // The program tab must be built before the rule tab: RuleBasicPage is handed
    // `programSelPage->e_program_nm`, which exists only once buildProgramTab has run.
    Page_bs->addTab(buildProgramTab(), QStringLiteral("學程資料維護"));
    Page_bs->addTab(buildRuleTab(), QStringLiteral("課規資料維護"));
    reportPage = new ReportPage(m_dm, m_session);
    Page_bs->addTab(reportPage, QStringLiteral("報表"));
    yearToolsPage = new YearToolsPage(m_dm, m_session);
    Page_bs->addTab(yearToolsPage, QStringLiteral("課規工具"));
    rightColumn->addWidget(Page_bs, 1);
    // With the page control hidden, the empty room goes below the strip, which
    // stays at the top.
    p_get->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rightColumn->addStretch(0);
    columns->addWidget(right, 1);
    setCentralWidget(central);

    buildStatusBar();

    // Start hidden: nothing but the login page is offered before a login.
    contextPanel->hide();
    p_get->hide();
    // Shown again only by a step of the fetch, so the rule sheets stay out of sight until a unit's
    // data has been fetched.
    desg_bs_page->hide();

    // Wiring runs after every page exists, because each wire method reaches into the pages'
    // members and would otherwise dereference null pointers.
    wireFrame();
    wireLogin();
    wireUnitChoice();
    wireFetch();
    wireProgramList();
    wireSources();
    wireYearTools();

    // The hour-glass while a statement runs.
    m_dm.setBusyHook([](bool on) {
        // Override cursors stack in Qt: each `on` pushes the wait cursor and each `off` pops one,
        // so the data module must call the hook in matching pairs.
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });

    // Centres the window on the primary screen's free area using the 891×783 size set above; when
    // there is no screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Style sheets last: a widget moved into a styled window is styled again
    // with everything below it, which made every page's move costly.
    setStyleSheet(QStringLiteral("QMainWindow, #Panel25, #p_tr { background: white; }"));
    desg_bs_page->setStyleSheet(
        QStringLiteral("#desg_bs_page QTabBar::tab { border: 1px solid #8aa; border-radius: 3px;"
                       " padding: 3px 8px; margin: 2px; background: #eef3f7; }"
                       "#desg_bs_page QTabBar::tab:selected { background: #cfe3f3; }"));

    // Runs last, after wiring, so the logged-out tab state and the version text in status panel 0
    // are in place when the window first shows.
    FormCreate();
}

Tf_rule_bs::~Tf_rule_bs() {
    // Leaves the data module, which can outlive this window, with an empty hook instead of this
    // window's cursor handler.
    m_dm.setBusyHook({});
}

QWidget* Tf_rule_bs::buildProgramTab() {
    tabProgram = new QWidget(this);
    tabProgram->setObjectName(QStringLiteral("Tab_program"));
    auto* layout = new QVBoxLayout(tabProgram);
    layout->setContentsMargins(0, 0, 0, 0);
    Page_prg = newPageControl(QStringLiteral("Page_prg"), tabProgram);
    programBasicPage = new ProgramBasicPage(m_dm, m_session);
    programSelPage = new ProgramSelPage(m_dm, m_session);
    programDepPage = new ProgramDepPage(m_dm, m_session);
    lineagePage = new LineagePage(m_dm, m_session);
    Page_prg->addTab(programBasicPage, QStringLiteral("學程基本資料"));
    Page_prg->addTab(programSelPage, QStringLiteral("專業選修學程N選M"));
    Page_prg->addTab(programDepPage, QStringLiteral("基礎學程適用系所維護"));
    Page_prg->addTab(lineagePage, QStringLiteral("跨年度相同學程維護"));
    layout->addWidget(Page_prg);
    return tabProgram;
}

QWidget* Tf_rule_bs::buildRuleTab() {
    tabBs = new QWidget(this);
    tabBs->setObjectName(QStringLiteral("Tab_bs"));
    auto* layout = new QVBoxLayout(tabBs);
    layout->setContentsMargins(0, 0, 0, 0);
    desg_bs_page = newPageControl(QStringLiteral("desg_bs_page"), tabBs);
    desg_bs_page->setDocumentMode(true);
    // The rule definition strip shows the program sheet's N-choose-M text;
    // the sheets opened from the subject panel work on the subject sheet.
    ruleBasicPage = new RuleBasicPage(m_dm, m_session, programSelPage->e_program_nm);
    subjectDetailPage = new SubjectDetailPage(m_dm, m_session);
    // Several later sheets take `subjectDetailPage` by reference, so it is made before all of
    // them.
    prereqPage = new PrereqPage(m_dm, m_session, *subjectDetailPage);
    subjectSelPage = new SubjectSelPage(m_dm, m_session);
    overlapPage = new OverlapPage(m_dm, m_session, *subjectDetailPage);
    subjectGroupPage = new SubjectGroupPage(m_dm, m_session);
    subjectUsePage = new SubjectUsePage(m_dm, m_session, *subjectDetailPage);
    subjectGrpPage = new SubjectGrpPage(m_dm, m_session, *subjectDetailPage);
    desg_bs_page->addTab(ruleBasicPage, QStringLiteral("基本資料維護"));
    desg_bs_page->addTab(subjectDetailPage, QStringLiteral("科目明細維護"));
    desg_bs_page->addTab(prereqPage, QStringLiteral("先修科目或背景科目"));
    desg_bs_page->addTab(subjectSelPage, QStringLiteral("科目N選M"));
    desg_bs_page->addTab(overlapPage, QStringLiteral("overlap科目"));
    desg_bs_page->addTab(subjectGroupPage, QStringLiteral("課群或學群(領域)維護"));
    desg_bs_page->addTab(subjectUsePage, QStringLiteral("必修科目指定適用學系設定"));
    desg_bs_page->addTab(subjectGrpPage, QStringLiteral("科目課群學群維護"));
    layout->addWidget(desg_bs_page);
    return tabBs;
}

void Tf_rule_bs::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sb1"));
    bar->setSizeGripEnabled(false);
    sb1Panel0 = new QLabel(bar);
    sb1Panel0->setObjectName(QStringLiteral("sb1_panel0"));
    // Panel 0 (the version) has a fixed 300-pixel width; panel 1 (status texts from the context
    // panel) takes the rest of the bar.
    sb1Panel0->setFixedWidth(300);
    sb1Panel1 = new QLabel(bar);
    sb1Panel1->setObjectName(QStringLiteral("sb1_panel1"));
    sb1Panel1->setMinimumWidth(50);
    bar->addWidget(sb1Panel0);
    bar->addWidget(sb1Panel1, 1);
}

void Tf_rule_bs::setStatusPanel(int index, const QString& text) {
    (index == 0 ? sb1Panel0 : sb1Panel1)->setText(text);
}

QString Tf_rule_bs::statusPanel(int index) const {
    return (index == 0 ? sb1Panel0 : sb1Panel1)->text();
}

// ---- Wiring -------------------------------------------------------------------

void Tf_rule_bs::wireFrame() {
    // connectGuarded runs each of these slots inside the error boundary, so a statement that fails
    // while a tab changes is shown instead of escaping into Qt.
    connectGuarded(Page_bs, &QTabWidget::currentChanged, this, &Tf_rule_bs::Page_bsChange);
    connectGuarded(desg_bs_page, &QTabWidget::currentChanged, this,
                   &Tf_rule_bs::desg_bs_pageChange);
    connectGuarded(Page_prg, &QTabWidget::currentChanged, this, &Tf_rule_bs::Page_prgChange);
    connectGuarded(ColorButton13, &QPushButton::clicked, this, &Tf_rule_bs::ColorButton13Click);
}

void Tf_rule_bs::wireLogin() {
    // The login's plan-year reading fills the year chooser before the panel is shown.
    connectChained(loginPage, &LoginPage::planYearRead, contextPanel, &ContextPanel::fillRuleYears);
    // The strip and context panel appear only here, so their visibility tells whether a login
    // succeeded.
    connectChained(loginPage, &LoginPage::loggedIn, this, [this] {
        p_get->show();
        contextPanel->show();
    });
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex; code that sets
    // the year itself must call e_rule_yearChange, as showUnit does.
    connectGuarded(contextPanel->e_rule_year, &QComboBox::activated, this,
                   &Tf_rule_bs::e_rule_yearChange);
}

void Tf_rule_bs::wireUnitChoice() {
    connectChained(contextPanel, &ContextPanel::unitClicked, this, &Tf_rule_bs::resetForUnit);
    // The context panel decides the page control's visibility: a click on a node that is no unit
    // hides `Page_bs`.
    connectChained(contextPanel, &ContextPanel::unitPagesShown, Page_bs, &QWidget::setVisible);
    connectChained(contextPanel, &ContextPanel::statusChanged, this,
                   [this](const QString& text) { setStatusPanel(1, text); });
    connectChained(contextPanel, &ContextPanel::classTypeChanged, lab_d_type, &QLabel::setText);
    // Opening the strip hides every tab but login, including the prerequisite sheet inside the
    // rule tab.
    connectChained(contextPanel, &ContextPanel::stripOpened, this, [this] {
        setTabShown(tabProgram, false);
        setTabShown(tabBs, false);
        setTabShown(reportPage, false);
        setTabShown(yearToolsPage, false);
        setTabShown(prereqPage, false);
    });
}

void Tf_rule_bs::wireFetch() {
    // The steps after the fetch's checks, in their documented order.
    m_fetch = {
        [this] { programBasicPage->loadProgramTypes(); },
        // The other rule sub-pages open on demand from the subject panel.
        [this] {
            setTabShown(tabProgram, true);
            setTabShown(tabBs, true);
            setTabShown(reportPage, true);
            setTabShown(yearToolsPage, true);
            setTabShown(subjectGroupPage, true);
            setTabShown(prereqPage, false);
            setTabShown(overlapPage, false);
            setTabShown(subjectUsePage, false);
            setTabShown(subjectGrpPage, false);
        },
        [this] { programBasicPage->fetchPrograms(); },
        // A college keeps foundation programs; a department its N-choose-M.
        [this] {
            // A unit kind of "院" shows the foundation-program sheet and hides the N-choose-M
            // sheet; any other kind does the reverse.
            const bool college = m_session.cur_unit_kind == QStringLiteral("院");
            setTabShown(programSelPage, !college);
            setTabShown(programDepPage, college);
        },
        [this] { desg_bs_page->show(); },
        [this] { ruleBasicPage->fetchDefinition(); },
        [this] { programSelPage->loadUnitGroup(); },
        [this] { contextPanel->applyPermissions(); },
        [this] { subjectSelPage->btn_getseleClick(); },
        [this] { programSelPage->btn_getprgselClick(); },
        [this] { programDepPage->btn_get_depClick(); },
        [this] {
            // The panel is cleared before the groups load, so rows of the previous unit cannot
            // stay in it.
            subjectGroupPage->clearPanel();
            subjectGroupPage->loadGroups();
        },
        [this] { yearToolsPage->refresh(); },
    };
    // The button is never shown, but its guarded click handler on the panel can still run. The
    // panel then asks for the fetch through fetchRequested, which leads to runFetch.
    connectGuarded(btn_get, &QPushButton::clicked, contextPanel, &ContextPanel::btn_getClick);
    connectChained(contextPanel, &ContextPanel::fetchRequested, this, &Tf_rule_bs::runFetch);
    // The panel's access decision overrides the tabs the fetch opened: see showAccess.
    connectChained(contextPanel, &ContextPanel::accessDecided, this, &Tf_rule_bs::showAccess);
    connectChained(contextPanel, &ContextPanel::noticeChanged, reportPage, &ReportPage::showNotice);
}

void Tf_rule_bs::wireProgramList() {
    connectChained(programBasicPage, &ProgramBasicPage::programChoicesChanged, this,
                   [this](const QStringList& entries) {
                       subjectDetailPage->setProgramChoices(entries);
                       replaceChoices(subjectSelPage->cmb_program_sel, entries);
                       replaceChoices(reportPage->cmb_bs_prt, entries);
                   });
    connectChained(programBasicPage, &ProgramBasicPage::panelCleared, subjectDetailPage,
                   &SubjectDetailPage::clearChoosers);
    connectChained(programSelPage, &ProgramSelPage::programsChanged, programBasicPage,
                   &ProgramBasicPage::load_program_list);
    // Resetting the rule defaults also empties the N-choose-M id field on the program sheet.
    connectChained(ruleBasicPage, &RuleBasicPage::defaultsReset, programSelPage->e_selmas_id,
                   &QLineEdit::clear);
    connectChained(subjectSelPage, &SubjectSelPage::subjectsChanged, subjectDetailPage,
                   &SubjectDetailPage::load_subject_details);
}

// Pages get functions rather than values, so every call reads what the other pages show at that
// moment. The lambdas capture `this` and hold only while this window lives.
void Tf_rule_bs::wireSources() {
    const auto account = [this] { return loginPage->e_account->text(); };
    contextPanel->loginAccount = account;
    subjectDetailPage->loginAccount = account;

    const auto units = [this] { return unitNames(); };
    programDepPage->unitNames = units;
    prereqPage->unitNames = units;
    reportPage->unitNames = units;

    const auto prerequisites = [this](const SubjectKey& key) {
        return subjectDetailPage->describe_pre_subjects(key);
    };
    programDepPage->describePrerequisites = prerequisites;
    reportPage->describePrerequisites = prerequisites;
    reportPage->describeGroups = [this](const SubjectKey& key) {
        return subjectDetailPage->describe_subject_groups(key);
    };
    // Built anew on each call from the rule basic page's current field texts, in the order
    // RuleBasics expects.
    reportPage->ruleBasics = [this] {
        return ReportPage::RuleBasics{
            ruleBasicPage->e_graduate_credit->text(), ruleBasicPage->e_bs_must_credit->text(),
            ruleBasicPage->e_bs_general_credit->text(), ruleBasicPage->e_rule_memo->toPlainText(),
            ruleBasicPage->e_rule_engmemo->toPlainText()};
    };
}

void Tf_rule_bs::wireYearTools() {
    // Reads the year chooser's entries in their listed order each time it is called, so later
    // changes to the chooser are seen.
    yearToolsPage->ruleYears = [this] {
        QStringList years;
        for (int i = 0; i < contextPanel->e_rule_year->count(); ++i)
            years.append(contextPanel->e_rule_year->itemText(i));
        return years;
    };
    yearToolsPage->unitNames = [this] { return unitNames(); };
    connectChained(yearToolsPage, &YearToolsPage::findingOpened, this, &Tf_rule_bs::openFinding);
    // The copied rules are shown at once: the tree turns to the target unit.
    connectChained(yearToolsPage->carryPanel, &CarryForwardPanel::rulesCopied, this,
                   &Tf_rule_bs::showUnit);
}

UnitNames Tf_rule_bs::unitNames() const {
    // College, department and class are the choosers' current texts; the class type is the label
    // set through classTypeChanged.
    return {contextPanel->login_college->currentText(), contextPanel->login_dep->currentText(),
            contextPanel->login_class->currentText(), lab_d_type->text()};
}

// ---- Unit choice and fetch ------------------------------------------------------

void Tf_rule_bs::resetForUnit() {
    // Clears every page holding the previous unit's data. It then turns to the basic program
    // sheet: outer tab first, then the page inside it.
    ruleBasicPage->resetDefaults();
    programBasicPage->clearPanel();
    programBasicPage->adg_program->clearCells();
    subjectDetailPage->adg_bs_det->clearCells();
    subjectDetailPage->clearPanel();
    // Shown again once the user chooses one of the unit's programs.
    subjectDetailPage->p_det->hide();
    prereqPage->list_pre_subj->clear();
    subjectDetailPage->p_desg->hide();
    lineagePage->clear_lineage_sheet();
    programDepPage->grp_college->hide();
    turnTo(tabProgram);
    turnTo(programBasicPage);
    ruleBasicPage->showChineseTexts();
}

// Hides the page control on any exception and then rethrows, so the failure still leaves runFetch
// and is not swallowed here.
void Tf_rule_bs::runFetch() {
    try {
        for (const std::function<void()>& step : m_fetch)
            step();
    } catch (...) {
        // Pages the fetch did not reach still hold the previous unit, under
        // the new unit's context: nothing is offered until a fetch succeeds.
        Page_bs->hide();
        throw;
    }
}

void Tf_rule_bs::showAccess(bool maintain) {
    // `maintain` false hides the program and rule tabs; reports and year tools stay shown either
    // way.
    setTabShown(tabProgram, maintain);
    setTabShown(tabBs, maintain);
    setTabShown(reportPage, true);
    setTabShown(yearToolsPage, true);
}

// ---- Year tools -------------------------------------------------------------------

namespace {

// Chooses the grid row whose `column` holds `key`; false when none does.
bool chooseRow(StringGrid* grid, int column, qlonglong key) {
    // Compares decimal text from row 1 on; row 0 is never searched. Key 42 matches a cell "42" but
    // not "042"; the first match wins.
    const QString text = QString::number(key);
    for (int row = 1; row < grid->rowCount(); ++row)
        if (grid->cell(column, row) == text) {
            grid->setCurrentGridRow(row);
            grid->scrollToItem(grid->item(row, column));
            return true;
        }
    return false;
}

// Chooses the entry "key:name" of a chooser; false when there is none.
bool chooseEntry(QComboBox* chooser, qlonglong key) {
    // Key 7 gives "7:", which matches "7:name" but not "17:name" (not at the start) or "70:name"
    // (no colon after 7).
    const QString head = QString::number(key) + QLatin1Char(':');
    for (int i = 0; i < chooser->count(); ++i)
        if (chooser->itemText(i).startsWith(head)) {
            chooser->setCurrentIndex(i);
            return true;
        }
    return false;
}

} // namespace

void Tf_rule_bs::openFinding(const RuleFinding& finding) {
    // The rule tab is the default outer tab; only program places change it. An Application finding
    // goes to the foundation sheet when it is shown, else to the basic program sheet.
    QWidget* tab = tabBs;
    QWidget* page = nullptr;
    switch (finding.place) {
    case RuleFinding::RuleBasics:
        page = ruleBasicPage;
        break;
    case RuleFinding::Program:
        tab = tabProgram;
        page = programBasicPage;
        break;
    case RuleFinding::ProgramSubject:
        page = subjectDetailPage;
        break;
    case RuleFinding::SubjectChoice:
        page = subjectSelPage;
        break;
    case RuleFinding::SubjectGroup:
        page = subjectGroupPage;
        break;
    case RuleFinding::Application:
        tab = tabProgram;
        page = isTabShown(programDepPage) ? static_cast<QWidget*>(programDepPage)
                                          : static_cast<QWidget*>(programBasicPage);
        break;
    case RuleFinding::ProgramChoice:
        tab = tabProgram;
        page = programSelPage;
        break;
    }
    // A finding whose tab or page is hidden for this unit only shows the message and changes
    // nothing.
    if (!isTabShown(tab) || !isTabShown(page)) {
        prompt().message(QStringLiteral("目前無法維護此單位的課規，無法開啟維護頁面!!"));
        return;
    }
    turnTo(tab);
    turnTo(page);
    if (page == programSelPage || page == programDepPage)
        Page_prgChange();

    if (page == programBasicPage) {
        // Each branch picks the finding's row or entry, then runs that grid's click handler as a
        // user's click would. The program key is in column 1, the subject key in column 16, and
        // choice and group ids in columns 3 and 1.
        if (chooseRow(programBasicPage->adg_program, 1, finding.program))
            programBasicPage->adg_programClickCell(programBasicPage->adg_program->currentRow(), 1);
    } else if (page == programDepPage) {
        if (chooseRow(programDepPage->adg_college, 1, finding.program))
            programDepPage->adg_collegeClickCell(programDepPage->adg_college->currentRow(), 1);
    } else if (page == subjectDetailPage) {
        // Without the program's entry there is nothing to open. Its change handler runs first so
        // the subject grid holds that program's subjects before the subject row is searched.
        if (!chooseEntry(subjectDetailPage->cmb_program_id, finding.program))
            return;
        subjectDetailPage->cmb_program_idChange();
        // A subject of zero means the finding concerns the program only, so no subject row is
        // chosen.
        if (finding.subject && chooseRow(subjectDetailPage->adg_bs_det, 16, finding.subject))
            subjectDetailPage->adg_bs_detClickCell(subjectDetailPage->adg_bs_det->currentRow(), 1);
    } else if (page == subjectSelPage) {
        if (chooseRow(subjectSelPage->adg_subjsel, 3, finding.id))
            subjectSelPage->adg_subjselClickCell(subjectSelPage->adg_subjsel->currentRow(), 0);
    } else if (page == subjectGroupPage) {
        if (chooseRow(subjectGroupPage->adg_group, 1, finding.id))
            subjectGroupPage->adg_groupDblClickCell(subjectGroupPage->adg_group->currentRow(), 1);
    }
}

void Tf_rule_bs::showUnit(const QString& ruleYear, const QString& depyrCode) {
    // An unknown year leaves everything as it is.
    const int index = contextPanel->e_rule_year->findText(ruleYear);
    if (index < 0)
        return;
    contextPanel->e_rule_year->setCurrentIndex(index);
    // Called directly because setCurrentIndex does not emit `activated`. The first tree node whose
    // depyr_code matches is then made current and clicked.
    e_rule_yearChange();
    for (QTreeWidgetItemIterator it(contextPanel->tree); *it; ++it) {
        const Tnodedata* node = contextPanel->nodeData(*it);
        if (node && node->depyr_code == depyrCode) {
            contextPanel->tree->setCurrentItem(*it);
            contextPanel->trClick();
            return;
        }
    }
}

// ---- Frame handlers ---------------------------------------------------------------

void Tf_rule_bs::FormCreate() {
    // The logged-out state: only the login tab is shown, and the account and password fields are
    // empty.
    setTabShown(loginPage, true);
    setTabShown(tabProgram, false);
    setTabShown(tabBs, false);
    setTabShown(reportPage, false);
    setTabShown(yearToolsPage, false);
    loginPage->e_account->clear();
    loginPage->e_pwd->clear();
    setStatusPanel(0, QStringLiteral("版本:") + Session::app_version);
}

void Tf_rule_bs::Page_bsChange() {
    // Every change of the outer tab, like a change of rule sheet, refreshes the rule basic page's
    // Chinese texts.
    ruleBasicPage->showChineseTexts();
}

void Tf_rule_bs::desg_bs_pageChange() {
    ruleBasicPage->showChineseTexts();
}

void Tf_rule_bs::Page_prgChange() {
    // Only the N-choose-M and foundation sheets reload on turning to them; the foundation sheet is
    // cleared first so old rows never mix with new ones.
    QWidget* current = Page_prg->currentWidget();
    if (current == programSelPage) {
        programSelPage->btn_getprgselClick();
    } else if (current == programDepPage) {
        programDepPage->clearPanel();
        programDepPage->btn_get_depClick();
    }
}

void Tf_rule_bs::ColorButton13Click() {
    // Logout runs in steps: tabs back to login only, strip and panel hidden, page control shown,
    // pages and grids cleared, choosers and tree emptied. The connection is closed last.
    setTabShown(loginPage, true);
    setTabShown(tabProgram, false);
    setTabShown(tabBs, false);
    setTabShown(reportPage, false);
    setTabShown(yearToolsPage, false);

    p_get->hide();
    contextPanel->hide();
    // A click on a node that is no unit hides the whole page control; the
    // login page must still be reachable after logging out.
    Page_bs->show();
    programDepPage->p_program_dep->hide();
    subjectDetailPage->p_desg->hide();

    programBasicPage->clearPanel();
    ruleBasicPage->resetDefaults();
    subjectDetailPage->clearPanel();
    subjectSelPage->clearPanel();

    programBasicPage->adg_program->clearCells();
    subjectDetailPage->adg_bs_det->clearCells();

    // The unit choosers and tree nodes are emptied, so nothing of the previous user's units stays
    // for the next login.
    contextPanel->login_college->clear();
    contextPanel->login_dep->clear();
    contextPanel->login_class->clear();
    contextPanel->login_depyr_code->clear();
    contextPanel->clear_nodes();
    // The next person must type a password of their own.
    loginPage->forgetSecrets();

    m_dm.closeConnection();
}

void Tf_rule_bs::e_rule_yearChange() {
    // Runs the panel's `btn_supper` handler for the chosen year, the same one the tree-click
    // benchmark clicks before reading the tree.
    contextPanel->btn_supperClick();
    subjectDetailPage->p_desg->hide();
}

} // namespace kegui
