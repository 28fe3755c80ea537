#include "contextpanel.h"

#include "app/colorbutton.h"
#include "app/guarded.h"
#include "app/mainwindow.h"
#include "app/prompt.h"
#include "app/stringgrid.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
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

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <functional>

namespace kegui {
namespace {

const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

// A tree node that carries its Tnodedata: the tree deletes its items, so the
// records go with them when the tree is emptied.
class NodeItem final : public QTreeWidgetItem {
public:
    static constexpr int Kind = QTreeWidgetItem::UserType + 1;

    explicit NodeItem(Tnodedata data)
        : QTreeWidgetItem(Kind)
        , record(std::move(data)) {
        setText(0, record.dep_name);
    }

    const Tnodedata record;
};

// The unit strip's combo boxes show free text (the chosen unit's names) and
// report the opening of their drop-down list.
class UnitComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;

    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

QString quoted(const QString& value) {
    return quote_sql_text(value);
}

} // namespace

ContextPanel::ContextPanel(Tf_rule_bs& window)
    : Page(window, QStringLiteral("p_tr")) {
    setFixedWidth(224);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel20"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(new QLabel(QStringLiteral("年度"), top));
    e_rule_year = new QComboBox(top);
    e_rule_year->setObjectName(QStringLiteral("e_rule_year"));
    topRow->addWidget(e_rule_year, 1);
    btn_supper = new ColorButton(QStringLiteral("btn_supper"), QStringLiteral("年度查詢"), top);
    topRow->addWidget(btn_supper);
    column->addWidget(top);

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tr"));
    tree->setHeaderHidden(true);
    column->addWidget(tree, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel29"));
    auto* grid = new QGridLayout(bottom);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto addRow = [&](int row, const QString& caption, const QString& name) {
        grid->addWidget(new QLabel(caption, bottom), row, 0);
        auto* box = new UnitComboBox(bottom);
        box->setObjectName(name);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        grid->addWidget(box, row, 1);
        return box;
    };
    auto* college = addRow(0, QStringLiteral("學院"), QStringLiteral("login_college"));
    auto* dep = addRow(1, QStringLiteral("系所"), QStringLiteral("login_dep"));
    auto* cls = addRow(2, QStringLiteral("學制"), QStringLiteral("login_class"));
    dep->onDropDown = [this] { login_depDropDown(); };
    cls->onDropDown = [this] { login_depDropDown(); };
    login_college = college;
    login_dep = dep;
    login_class = cls;
    login_class->setEnabled(false);
    column->addWidget(bottom);

    login_depyr_code = new QLineEdit(this);
    login_depyr_code->setObjectName(QStringLiteral("login_depyr_code"));
    login_depyr_code->hide();

    connectGuarded(btn_supper, &QPushButton::clicked, this, &ContextPanel::btn_supperClick);
    connectGuarded(tree, &QTreeWidget::itemClicked, this, &ContextPanel::trClick);
    // Only the user's typing or picking reloads the class list; the texts the
    // tree click writes into the strip do not.
    connectGuarded(login_college->lineEdit(), &QLineEdit::textEdited, this,
                   &ContextPanel::login_collegeChange);
    connectGuarded(login_college, &QComboBox::textActivated, this,
                   &ContextPanel::login_collegeChange);
}

// ---- Year query --------------------------------------------------------------

QString ContextPanel::treeQuery() const {
    const QString year = quoted(session.cur_rule_year);
    QString text =
        QStringLiteral("select  d1.depyr_id as depyr_id1, d1.dep_name as "
                       "dep_name1,d1.d_type,d1.dep_level,d1.aa_flag,d1.s1_class , "
                       "d1.dorder,d1.parent,d.d_order,d1.depyr_code,d1.dep_code ,d1.location  "
                       "from academic..tbZT_DEPYEAR  d1 join academic..tbzt_depyear d2 on "
                       "d1.parent=d2.depyr_id   left outer join  academic..tbZT_DEPYEAR_DTYPE d "
                       "on d1.d_type=d.d_type   where d1.year='") +
        year +
        QStringLiteral("'  and D1.d_type  in ('X','Y','C','D','B','G')  and d2.d_type not in "
                       "('M','P') ");
    // Only "true" sees every unit; "false" and an empty role alike see the
    // units assigned to them.
    if (session.user_is_admin != kTrue)
        text += QStringLiteral("AND d1.DEPYR_CODE in  (select pmd.DEPYR_CODE  from   "
                               "redere_ro..prog_role pr (nolock) join redere_ro..prog_role_member "
                               "prm (nolock) on prm.role_ident=pr.ident join "
                               "redere_ro..prog_member_depyr  pmd(nolock)  on  pmd.member_ident = "
                               "prm.ident  where  pr.ver_ident=0 and "
                               "pr.role_name='課務系統使用人員'and prm.user_ident='") +
                quoted(session.user_ident) + QStringLiteral("'  and pmd.year='") + year +
                QStringLiteral("' ) ");
    text += QStringLiteral("and  d1.DEP_CODE not in "
                           "('GC__','EP__','ETH_','TH__','TC__','LB__','CBTH','LC__','CLC_','PEC_')"
                           " order by  d1.dep_level, d1.parent, d.d_order , d1.dorder");
    return text;
}

void ContextPanel::btn_supperClick() {
    session.cur_rule_year = e_rule_year->currentText();
    Dataset& q1 = dm.q1;
    dm.runQuery(q1, treeQuery());
    if (q1.recordCount() == 0) {
        prompt().message(QStringLiteral("無助理權限資料!!請洽課務組!!"));
        return;
    }

    clear_nodes();
    tree->setUpdatesEnabled(false);
    for (q1.first(); !q1.eof(); q1.next()) {
        Tnodedata data;
        data.depyr_id = qint32(q1.fieldInt(QStringLiteral("depyr_id1")));
        data.parent = qint32(q1.fieldInt(QStringLiteral("parent")));
        data.dep_level = qint32(q1.fieldInt(QStringLiteral("dep_level")));
        data.d_type = q1.fieldText(QStringLiteral("d_type"));
        data.depyr_code = q1.fieldText(QStringLiteral("depyr_code"));
        data.dep_code = q1.fieldText(QStringLiteral("dep_code"));
        data.dep_name = q1.fieldText(QStringLiteral("dep_name1"));
        data.location = q1.fieldText(QStringLiteral("location"));
        data.aa_flag = q1.fieldText(QStringLiteral("aa_flag"));
        data.s1_class = q1.fieldText(QStringLiteral("s1_class"));

        const bool appended =
            data.d_type == QLatin1String("C") || data.d_type == QLatin1String("D");
        QTreeWidgetItem* parent = tree->topLevelItemCount() ? find_parent(data.parent) : nullptr;
        auto* item = new NodeItem(std::move(data));
        // Colleges and departments keep the query order; every other kind
        // goes first, so its siblings appear in reverse query order.
        if (parent) {
            if (appended)
                parent->addChild(item);
            else
                parent->insertChild(0, item);
        } else if (appended || tree->topLevelItemCount() == 0) {
            tree->addTopLevelItem(item);
        } else {
            tree->insertTopLevelItem(0, item);
        }
    }
    tree->setUpdatesEnabled(true);
    if (QTreeWidgetItem* first = tree->topLevelItem(0))
        first->setExpanded(true);
}

QTreeWidgetItem* ContextPanel::find_parent(int parentId) const {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const Tnodedata* data = nodeData(*it); data && data->depyr_id == parentId)
            return *it;
    return nullptr;
}

void ContextPanel::clear_nodes() {
    tree->clear();
}

const Tnodedata* ContextPanel::nodeData(QTreeWidgetItem* item) const {
    if (!item || item->type() != NodeItem::Kind || item->treeWidget() != tree)
        return nullptr;
    return &static_cast<const NodeItem*>(item)->record;
}

// ---- Tree click --------------------------------------------------------------

void ContextPanel::emptyUnitStrip() {
    window.setStatusPanel(1, QString());
    login_college->setEditText(QString());
    login_dep->setEditText(QString());
    login_class->setEditText(QString());
}

void ContextPanel::trClick() {
    // 1. Whatever is chosen, the pages start empty.
    window.ruleBasicPage->resetDefaults();
    window.programBasicPage->clearPanel();
    window.programBasicPage->adg_program->clearCells();
    window.subjectDetailPage->adg_bs_det->clearCells();
    window.subjectDetailPage->clearPanel();
    // Shown again once the user chooses one of the unit's programs.
    window.subjectDetailPage->p_det->hide();
    window.prereqPage->list_pre_subj->clear();
    for (const char* name : {"list_pre_subj2", "list_pre_subj3"})
        if (auto* list = window.subjectDetailPage->findChild<QListWidget*>(QLatin1String(name)))
            list->clear();
    session.det_subject_owned = kTrue;
    window.subjectDetailPage->p_desg->hide();
    window.lineagePage->clear_lineage_sheet();
    if (auto* box = window.programDepPage->findChild<QWidget*>(QStringLiteral("grp_college")))
        box->hide();
    Tf_rule_bs::turnTo(window.tabProgram);
    Tf_rule_bs::turnTo(window.programBasicPage);
    window.ruleBasicPage->showChineseTexts();

    // 2.
    QTreeWidgetItem* node = tree->currentItem();
    const Tnodedata* data = nodeData(node);
    if (!data)
        return;
    // 3.
    session.cur_depyr_code.clear();
    // 4.
    if (!data->isSelectableUnit(node->childCount() > 0)) {
        window.Page_bs->hide();
        login_depyr_code->clear();
        emptyUnitStrip();
        return;
    }
    // 5.
    session.cur_dep_id = data->dep_code;
    session.cur_depyr_code = data->depyr_code;
    window.Page_bs->show();
    login_depyr_code->setText(session.cur_depyr_code);

    // 6. The class, its department (or college class) and the college above.
    Dataset& chain = dm.q_tempget;
    dm.runQuery(chain,
                QStringLiteral(
                    "select a.DEPYR_CODE as college_code,a.dep_name as college_name, a.D_TYPE as "
                    "college_d_type,a.dep_level as college_level, b.DEPYR_CODE as "
                    "department_code,b.dep_name as department_name ,b.D_TYPE as "
                    "department_d_type ,b.dep_level as department_level, c.DEPYR_CODE as "
                    "class_code,c.dep_name as class_name,c.d_type as class_d_type,c.dep_level "
                    "as class_dep_level  ,c.location as class_location  from   "
                    "academic..tbZT_DEPYEAR a  join  academic..tbZT_DEPYEAR b on "
                    "(b.parent=a.DEPYR_ID) join    academic..tbZT_DEPYEAR c on "
                    "(c.parent=b.DEPYR_ID)    where  c.YEAR='") +
                    quoted(session.cur_rule_year) + QStringLiteral("' and C.DEPYR_CODE='") +
                    quoted(session.cur_depyr_code) + QStringLiteral("'"));

    if (chain.recordCount() == 0) {
        // 7.
        prompt().message(QStringLiteral("查無學制，請洽課務組"));
        emptyUnitStrip();
        window.lab_d_type->clear();
    } else {
        // 8.
        chain.first();
        const QString departmentType = chain.fieldText(QStringLiteral("department_d_type"));
        const QString classType = chain.fieldText(QStringLiteral("class_d_type"));
        if (departmentType == QLatin1String("C"))
            session.cur_unit_kind = QStringLiteral("院");
        else if (departmentType == QLatin1String("D"))
            session.cur_unit_kind = QStringLiteral("系");
        else if (departmentType == QLatin1String("B") && classType == QLatin1String("G"))
            session.cur_unit_kind = QStringLiteral("系");

        // 9.
        const QString unit = session.cur_dep_id + QLatin1Char(':') + session.cur_depyr_code;
        window.setStatusPanel(1, session.user_is_admin != kFalse
                                     ? unit + QLatin1Char('(') +
                                           trim_spaces(window.loginPage->e_account->text()) +
                                           QLatin1Char(')')
                                     : unit);
        login_college->setEditText(chain.fieldText(QStringLiteral("college_name")));
        login_dep->setEditText(chain.fieldText(QStringLiteral("department_name")));
        login_class->setEditText(data->dep_name);
        window.lab_d_type->setText(classType);

        // 10.
        btn_getClick();
        window.setStatusPanel(1, session.cur_dep_id + QLatin1Char(':') + session.cur_depyr_code +
                                     QLatin1Char(':') + session.user_cname);
    }
    // 11.
    session.cur_s1_class = data->s1_class;
}

// ---- Data fetch ----------------------------------------------------------------

void ContextPanel::loadProgramTypes() {
    const int year = session.cur_rule_year.toInt();
    QString list = QStringLiteral("'1','2','3'");
    if (session.cur_unit_kind == QStringLiteral("院")) {
        if (year >= 110)
            list = QStringLiteral("'1','3','4'");
        else if (year >= 106)
            list = QStringLiteral("'1','4'");
        else
            list = QStringLiteral("'1','3'");
    }
    dm.runQuery(dm.q_tmp, QStringLiteral("select * from tavo_dbase..rule_program_type  where "
                                         "program_type_id in (") +
                              list + QStringLiteral(") order by program_type_id"));
    QComboBox* types = window.programBasicPage->e_program_type_id;
    types->clear();
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        types->addItem(dm.q_tmp.fieldText(QStringLiteral("program_type_id")) + QLatin1Char(':') +
                       dm.q_tmp.fieldText(QStringLiteral("program_type_name")));
    types->setCurrentIndex(-1); // the program shown chooses its type
}

void ContextPanel::loadProgramSelection() {
    dm.runQuery(dm.q_tmp, QStringLiteral("select * from tavo_dbase..rule_program_selmas  where "
                                         "rule_year='") +
                              quoted(session.cur_rule_year) + QStringLiteral("' and dep_id='") +
                              quoted(session.cur_dep_id) + QStringLiteral("' and depyr_code='") +
                              quoted(session.cur_depyr_code) + QStringLiteral("'"));
    ProgramSelPage* sel = window.programSelPage;
    if (dm.q_tmp.recordCount() > 0) {
        dm.q_tmp.first();
        sel->e_selmas_id->setText(dm.q_tmp.fieldText(QStringLiteral("program_selmas_id")));
        sel->e_program_nm->setText(
            number_to_chinese(double(dm.q_tmp.fieldInt(QStringLiteral("program_n")))) +
            QStringLiteral("選") +
            number_to_chinese(double(dm.q_tmp.fieldInt(QStringLiteral("program_m")))));
    } else {
        sel->e_program_nm->clear();
    }
}

void ContextPanel::applyPermissions() {
    const bool sameYear = QString::number(session.plan_year) == session.cur_rule_year;
    const bool open = session.plan_control != QLatin1String("OFF");
    // Anything but "false" (an empty role included) may maintain.
    if (session.user_is_admin != kFalse || (open && sameYear)) {
        Tf_rule_bs::setTabShown(window.tabProgram, true);
        Tf_rule_bs::setTabShown(window.tabBs, true);
        Tf_rule_bs::setTabShown(window.reportPage, true);
        return;
    }

    Tf_rule_bs::setTabShown(window.tabProgram, false);
    Tf_rule_bs::setTabShown(window.tabBs, false);
    Tf_rule_bs::setTabShown(window.reportPage, true);
    if (!sameYear)
        prompt().message(QStringLiteral("目前規劃年為") + QString::number(session.plan_year) +
                         QStringLiteral("年，您取出的資料為") + session.cur_rule_year +
                         QStringLiteral("年；\n\r因此僅有報表查詢功能，請確認!!"));
    QLineEdit* show1 = window.reportPage->show1;
    if (open) {
        show1->hide();
        show1->clear();
    } else {
        show1->setText(QStringLiteral("課務組尚未開放維護權限，目前僅有報表查詢功能!!"));
        show1->show();
    }
}

void ContextPanel::btn_getClick() {
    // 1.
    if (e_rule_year->currentText().isEmpty()) {
        prompt().message(QStringLiteral("請填寫『課規年度』!!"));
        return;
    }
    if (login_dep->currentText().isEmpty()) {
        prompt().message(QStringLiteral("院系別不可空白，請確認!!"));
        return;
    }
    // 2.
    session.cur_rule_year = e_rule_year->currentText();
    try {
        fetch();
    } catch (...) {
        // Pages the fetch did not reach still hold the previous unit, under
        // the new unit's context: nothing is offered until a fetch succeeds.
        window.Page_bs->hide();
        throw;
    }
}

void ContextPanel::fetch() {
    // 3.
    loadProgramTypes();
    // 4. The other rule sub-pages open on demand from the subject-detail panel.
    Tf_rule_bs::setTabShown(window.tabProgram, true);
    Tf_rule_bs::setTabShown(window.tabBs, true);
    Tf_rule_bs::setTabShown(window.reportPage, true);
    Tf_rule_bs::setTabShown(window.subjectGroupPage, true);
    Tf_rule_bs::setTabShown(window.prereqPage, false);
    Tf_rule_bs::setTabShown(window.overlapPage, false);
    Tf_rule_bs::setTabShown(window.subjectUsePage, false);
    Tf_rule_bs::setTabShown(window.subjectGrpPage, false);
    // 5.
    ProgramBasicPage* programs = window.programBasicPage;
    programs->load_program_list();
    programs->clearPanel();
    programs->query_newest_program();
    programs->show_program(dm.q_aprogram.fieldText(QStringLiteral("str_program_id")));
    // 6. A college keeps foundation programs; a department its N-choose-M.
    const bool college = session.cur_unit_kind == QStringLiteral("院");
    Tf_rule_bs::setTabShown(window.programSelPage, !college);
    Tf_rule_bs::setTabShown(window.programDepPage, college);
    // 7.
    window.desg_bs_page->show();
    // 8.
    window.ruleBasicPage->fetchDefinition();
    // 9.
    loadProgramSelection();
    // 10.
    applyPermissions();
    // 11.
    window.subjectSelPage->btn_getseleClick();
    window.programSelPage->btn_getprgselClick();
    window.programDepPage->btn_get_depClick();
    window.subjectGroupPage->clearPanel();
    window.subjectGroupPage->loadGroups();
}

// ---- Unit strip --------------------------------------------------------------

void ContextPanel::login_collegeChange() {
    dm.runQuery(dm.q_tmp,
                QStringLiteral("select * from tavo_dbase..sub_class  where college like '%") +
                    quoted(trim_spaces(login_college->currentText())) +
                    QStringLiteral("%' order by dep_level, class_id"));
    // A new list starts without a chosen item, as the user has not picked one.
    login_dep->clear();
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        login_dep->addItem(dm.q_tmp.fieldText(QStringLiteral("class_id")) + QLatin1Char(':') +
                           dm.q_tmp.fieldText(QStringLiteral("short_name")));
    login_dep->setCurrentIndex(-1);
    login_dep->setEditText(QString());
}

void ContextPanel::login_depDropDown() {
    Tf_rule_bs::setTabShown(window.tabProgram, false);
    Tf_rule_bs::setTabShown(window.tabBs, false);
    Tf_rule_bs::setTabShown(window.reportPage, false);
    Tf_rule_bs::setTabShown(window.prereqPage, false);
}

} // namespace kegui
