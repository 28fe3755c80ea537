/*
 * Builds the left column: a rule-year combo with a query button, a tree of planning units loaded
 * for that year, and a strip of college, department and class combo boxes. The year query fills
 * the tree from dm.q1, hanging each row under the node whose depyr_id equals the row's parent. A
 * click on a node empties the pages, checks that the node is a selectable unit, and reads its
 * class, department and college chain on dm.q_tempget. It then fills the strip and the status text
 * and runs the fetch, whose steps the window performs on fetchRequested. Session fields such as
 * the rule year, depyr code, unit kind and s1 class are written along the way, and the queries and
 * permission rules read them.
 */
#include "contextpanel.h"

#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "data/unitstatements.h"
#include "login/tnodedata.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <functional>

namespace kegui {
namespace {

// These are the text values that session.user_is_admin and det_subject_owned hold; tests compare
// against kFalse, so any value other than "false" counts as admin.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

// A tree node that carries its Tnodedata: the tree deletes its items, so the
// records go with them when the tree is emptied.
class NodeItem final : public QTreeWidgetItem {
public:
    // The item type lets nodeData tell these items apart from any other QTreeWidgetItem before it
    // casts.
    static constexpr int Kind = QTreeWidgetItem::UserType + 1;

    explicit NodeItem(Tnodedata data)
        : QTreeWidgetItem(Kind)
        , record(std::move(data)) {
        // Only dep_name is shown, in column 0; the other fields stay in record for the click
        // handler and find_parent.
        setText(0, record.dep_name);
    }

    // The record never changes after the node is made. nodeData hands out a pointer into it, which
    // is valid until the tree deletes the item.
    const Tnodedata record;
};

// The unit strip's combo boxes show free text (the chosen unit's names) and
// report the opening of their drop-down list.
class UnitComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // This is set only for the department and class boxes; the college box leaves it empty, so
    // opening its list does nothing extra.
    std::function<void()> onDropDown;

    // The callback runs before the list opens.
    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

// Strip text passes through quote_sql_text before it is spliced into the college LIKE query.
QString quoted(const QString& value) {
    return quote_sql_text(value);
}

} // namespace

ContextPanel::ContextPanel(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("p_tr")) {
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
    // Each row is a caption in column 0 and an editable combo in column 1. NoInsert keeps typed
    // text out of the item list, so the list holds only what login_collegeChange loaded.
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
    // The names take the room the short captions leave.
    grid->setColumnStretch(1, 1);
    dep->onDropDown = [this] { login_depDropDown(); };
    cls->onDropDown = [this] { login_depDropDown(); };
    login_college = college;
    login_dep = dep;
    login_class = cls;
    // The class box only displays the clicked node's name.
    login_class->setEnabled(false);
    column->addWidget(bottom);

    login_depyr_code = new QLineEdit(this);
    login_depyr_code->setObjectName(QStringLiteral("login_depyr_code"));
    // This hidden field mirrors session.cur_depyr_code after a unit click and is cleared for a
    // node that is no unit.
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
    // The query reads the year from the session, so callers must store the year there first.
    return unitsql::yearUnits(session.cur_rule_year, session.user_is_admin, session.user_ident);
}

void ContextPanel::btn_supperClick() {
    // The year is stored before the query because treeQuery takes it from the session.
    session.cur_rule_year = e_rule_year->currentText();
    Dataset& q1 = dm.q1;
    dm.runQuery(q1, treeQuery());
    // An empty result leaves the current tree as it was and only warns.
    if (q1.recordCount() == 0) {
        prompt().message(QStringLiteral("無助理權限資料!!請洽課務組!!"));
        return;
    }

    // The old nodes, and their records, are dropped only once the query has rows.
    clear_nodes();
    // Repainting is off while the rows are inserted and comes back on after the loop.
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
        // With an empty tree the search is skipped. A row whose parent has not been inserted yet
        // becomes a top-level node, so parents must come before their children in the query. For
        // example, row A (id 1, type C), then B and E (parent 1, type X) are each inserted at 0
        // under A, so A shows E and then B.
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
            // At the top level, C and D nodes and the very first node go last, and any other kind
            // goes first.
            tree->addTopLevelItem(item);
        } else {
            tree->insertTopLevelItem(0, item);
        }
    }
    tree->setUpdatesEnabled(true);
    // Only the first top-level node is expanded.
    if (QTreeWidgetItem* first = tree->topLevelItem(0))
        first->setExpanded(true);
}

QTreeWidgetItem* ContextPanel::find_parent(int parentId) const {
    // Every item is walked depth-first, so each row costs a scan of the tree built so far; if ids
    // repeat, the first match wins.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const Tnodedata* data = nodeData(*it); data && data->depyr_id == parentId)
            return *it;
    return nullptr;
}

void ContextPanel::clear_nodes() {
    // Clearing deletes the items together with their records, so pointers from nodeData no longer
    // hold.
    tree->clear();
}

const Tnodedata* ContextPanel::nodeData(QTreeWidgetItem* item) const {
    // Null, an item of another type, or an item of another tree all give nullptr, so the cast
    // below only ever sees a NodeItem of this tree.
    if (!item || item->type() != NodeItem::Kind || item->treeWidget() != tree)
        return nullptr;
    return &static_cast<const NodeItem*>(item)->record;
}

// ---- Tree click --------------------------------------------------------------

void ContextPanel::emptyUnitStrip() {
    // The status text and the three strip texts are emptied; the combo lists themselves stay.
    emit statusChanged(QString());
    login_college->setEditText(QString());
    login_dep->setEditText(QString());
    login_class->setEditText(QString());
}

void ContextPanel::trClick() {
    // 1. Whatever is chosen, the pages start empty.
    emit unitClicked();
    // This resets on every click, before any check can return.
    session.det_subject_owned = kTrue;

    // 2.
    QTreeWidgetItem* node = tree->currentItem();
    const Tnodedata* data = nodeData(node);
    if (!data)
        return;
    // 3.
    session.cur_depyr_code.clear();
    // 4.
    if (!data->isSelectableUnit(node->childCount() > 0)) {
        // For a node that is no unit, the pages are hidden and the hidden code and the strip are
        // emptied. cur_depyr_code was already cleared, so later queries see no unit.
        emit unitPagesShown(false);
        login_depyr_code->clear();
        emptyUnitStrip();
        return;
    }
    // 5.
    session.cur_dep_id = data->dep_code;
    // This must be set before unitChain, which is built from it.
    session.cur_depyr_code = data->depyr_code;
    emit unitPagesShown(true);
    login_depyr_code->setText(session.cur_depyr_code);

    // 6. The class, its department (or college class) and the college above.
    Dataset& chain = dm.q_tempget;
    dm.runQuery(chain, unitsql::unitChain(session.cur_rule_year, session.cur_depyr_code));

    if (chain.recordCount() == 0) {
        // 7.
        prompt().message(QStringLiteral("查無學制，請洽課務組"));
        // Here the fetch is not run, but cur_dep_id and cur_depyr_code stay set to this node.
        emptyUnitStrip();
        emit classTypeChanged(QString());
    } else {
        // 8.
        chain.first();
        // Only the first row of the chain is read.
        const QString departmentType = chain.fieldText(QStringLiteral("department_d_type"));
        const QString classType = chain.fieldText(QStringLiteral("class_d_type"));
        // Any other type keeps the kind the last unit had.
        if (const QString kind = unitsql::unitKind(departmentType, classType); !kind.isEmpty())
            session.cur_unit_kind = kind;

        // 9.
        const QString unit = session.cur_dep_id + QLatin1Char(':') + session.cur_depyr_code;
        // Admins get the trimmed account in parentheses. For example, dep_id "A10", depyr "A10B"
        // and account " u1 " give "A10:A10B(u1)"; others get "A10:A10B".
        emit statusChanged(session.user_is_admin != kFalse
                               ? unit + QLatin1Char('(') + trim_spaces(loginAccount()) +
                                     QLatin1Char(')')
                               : unit);
        login_college->setEditText(chain.fieldText(QStringLiteral("college_name")));
        login_dep->setEditText(chain.fieldText(QStringLiteral("department_name")));
        login_class->setEditText(data->dep_name);
        emit classTypeChanged(classType);

        // 10.
        btn_getClick();
        // Once btn_getClick returns, this status replaces the one above, with session.user_cname
        // in place of the account.
        emit statusChanged(session.cur_dep_id + QLatin1Char(':') + session.cur_depyr_code +
                           QLatin1Char(':') + session.user_cname);
    }
    // 11.
    session.cur_s1_class = data->s1_class;
}

// ---- Data fetch ----------------------------------------------------------------

void ContextPanel::applyPermissions() {
    // The two years are compared as text. A plan_year of 113 matches "113", but not " 113".
    const bool sameYear = QString::number(session.plan_year) == session.cur_rule_year;
    // Only the exact text "OFF" closes maintenance; "off" or an empty value leaves it open.
    const bool open = session.plan_control != QLatin1String("OFF");
    // Anything but "false" (an empty role included) may maintain.
    if (session.user_is_admin != kFalse || (open && sameYear)) {
        emit accessDecided(true);
        return;
    }

    emit accessDecided(false);
    if (!sameYear)
        prompt().message(QStringLiteral("目前規劃年為") + QString::number(session.plan_year) +
                         QStringLiteral("年，您取出的資料為") + session.cur_rule_year +
                         QStringLiteral("年；\n\r因此僅有報表查詢功能，請確認!!"));
    emit noticeChanged(open ? QString()
                            : QStringLiteral("課務組尚未開放維護權限，目前僅有報表查詢功能!!"));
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
    // 3. to 11. load the pages; a failing step ends the fetch and the click.
    emitChained(this, &ContextPanel::fetchRequested);
}

void ContextPanel::fillRuleYears() {
    // Filled by the program: the year change handler must not rebuild the tree.
    const QSignalBlocker quiet(e_rule_year);
    e_rule_year->clear();
    // The list runs from plan_year down to 96, both included. For example, 113 gives 18 years; a
    // plan_year below 96 leaves the list empty with index -1.
    for (int year = session.plan_year; year >= 96; --year)
        e_rule_year->addItem(QString::number(year));
    e_rule_year->setCurrentIndex(e_rule_year->count() > 0 ? 0 : -1);
}

// ---- Unit strip --------------------------------------------------------------

void ContextPanel::login_collegeChange() {
    // The typed college text is trimmed and matched anywhere in the college column. This runs on
    // each keystroke and on each pick, and each item reads "class_id:short_name".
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
    // Both the department list and the class list lead here.
    emit stripOpened();
}

} // namespace kegui
