#include "mainwindow.h"

#include "colorbutton.h"
#include "data/dm.h"
#include "guarded.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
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
#include "stringgrid.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kegui {
namespace {

QTabWidget* pageControlOf(QWidget* page) {
    // A page sits in the QStackedWidget of its QTabWidget.
    for (QWidget* up = page ? page->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up))
            return tabs;
    return nullptr;
}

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

    contextPanel = new ContextPanel(*this);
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
    loginPage = new LoginPage(*this);
    Page_bs->addTab(loginPage, QStringLiteral("登入&L"));
    Page_bs->addTab(buildProgramTab(), QStringLiteral("學程資料維護"));
    Page_bs->addTab(buildRuleTab(), QStringLiteral("課規資料維護"));
    reportPage = new ReportPage(*this);
    Page_bs->addTab(reportPage, QStringLiteral("報表"));
    rightColumn->addWidget(Page_bs, 1);
    columns->addWidget(right, 1);
    setCentralWidget(central);

    buildStatusBar();

    // Start hidden: nothing but the login page is offered before a login.
    contextPanel->hide();
    p_get->hide();
    desg_bs_page->hide();

    connectGuarded(Page_bs, &QTabWidget::currentChanged, this, &Tf_rule_bs::Page_bsChange);
    connectGuarded(desg_bs_page, &QTabWidget::currentChanged, this,
                   &Tf_rule_bs::desg_bs_pageChange);
    connectGuarded(Page_prg, &QTabWidget::currentChanged, this, &Tf_rule_bs::Page_prgChange);
    connectGuarded(ColorButton13, &QPushButton::clicked, this, &Tf_rule_bs::ColorButton13Click);
    connectGuarded(btn_get, &QPushButton::clicked, contextPanel, &ContextPanel::btn_getClick);
    connectGuarded(contextPanel->e_rule_year, &QComboBox::activated, this,
                   &Tf_rule_bs::e_rule_yearChange);

    // The hour-glass while a statement runs.
    m_dm.setBusyHook([](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Style sheets last: a widget moved into a styled window is styled again
    // with everything below it, which made every page's move costly.
    setStyleSheet(QStringLiteral("QMainWindow, #Panel25, #p_tr { background: white; }"));
    desg_bs_page->setStyleSheet(
        QStringLiteral("#desg_bs_page QTabBar::tab { border: 1px solid #8aa; border-radius: 3px;"
                       " padding: 3px 8px; margin: 2px; background: #eef3f7; }"
                       "#desg_bs_page QTabBar::tab:selected { background: #cfe3f3; }"));

    FormCreate();
}

Tf_rule_bs::~Tf_rule_bs() {
    m_dm.setBusyHook({});
}

QWidget* Tf_rule_bs::buildProgramTab() {
    tabProgram = new QWidget(this);
    tabProgram->setObjectName(QStringLiteral("Tab_program"));
    auto* layout = new QVBoxLayout(tabProgram);
    layout->setContentsMargins(0, 0, 0, 0);
    Page_prg = newPageControl(QStringLiteral("Page_prg"), tabProgram);
    programBasicPage = new ProgramBasicPage(*this);
    programSelPage = new ProgramSelPage(*this);
    programDepPage = new ProgramDepPage(*this);
    lineagePage = new LineagePage(*this);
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
    ruleBasicPage = new RuleBasicPage(*this);
    subjectDetailPage = new SubjectDetailPage(*this);
    prereqPage = new PrereqPage(*this);
    subjectSelPage = new SubjectSelPage(*this);
    overlapPage = new OverlapPage(*this);
    subjectGroupPage = new SubjectGroupPage(*this);
    subjectUsePage = new SubjectUsePage(*this);
    subjectGrpPage = new SubjectGrpPage(*this);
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

void Tf_rule_bs::setTabShown(QWidget* page, bool shown) {
    if (QTabWidget* tabs = pageControlOf(page)) {
        // Hiding the current tab moves the page control on by itself; that is
        // not the user choosing a page, so the change handlers stay quiet.
        const QSignalBlocker quiet(tabs);
        tabs->setTabVisible(tabs->indexOf(page), shown);
    }
}

bool Tf_rule_bs::isTabShown(QWidget* page) {
    QTabWidget* tabs = pageControlOf(page);
    return tabs && tabs->isTabVisible(tabs->indexOf(page));
}

void Tf_rule_bs::turnTo(QWidget* page) {
    if (QTabWidget* tabs = pageControlOf(page)) {
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentWidget(page);
    }
}

void Tf_rule_bs::FormCreate() {
    setTabShown(loginPage, true);
    setTabShown(tabProgram, false);
    setTabShown(tabBs, false);
    setTabShown(reportPage, false);
    loginPage->e_account->clear();
    loginPage->e_pwd->clear();
    setStatusPanel(0, QStringLiteral("版本:") + Session::app_version);
}

void Tf_rule_bs::Page_bsChange() {
    ruleBasicPage->showChineseTexts();
}

void Tf_rule_bs::desg_bs_pageChange() {
    ruleBasicPage->showChineseTexts();
}

void Tf_rule_bs::Page_prgChange() {
    QWidget* current = Page_prg->currentWidget();
    if (current == programSelPage) {
        programSelPage->btn_getprgselClick();
    } else if (current == programDepPage) {
        programDepPage->clearPanel();
        programDepPage->btn_get_depClick();
    }
}

void Tf_rule_bs::ColorButton13Click() {
    setTabShown(loginPage, true);
    setTabShown(tabProgram, false);
    setTabShown(tabBs, false);
    setTabShown(reportPage, false);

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

    contextPanel->login_college->clear();
    contextPanel->login_dep->clear();
    contextPanel->login_class->clear();
    contextPanel->login_depyr_code->clear();
    contextPanel->clear_nodes();

    m_dm.closeConnection();
}

void Tf_rule_bs::e_rule_yearChange() {
    contextPanel->btn_supperClick();
    subjectDetailPage->p_desg->hide();
}

} // namespace kegui
