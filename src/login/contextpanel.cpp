#include "contextpanel.h"

#include "app/colorbutton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kegui {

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
        auto* box = new QComboBox(bottom);
        box->setObjectName(name);
        grid->addWidget(box, row, 1);
        return box;
    };
    login_college = addRow(0, QStringLiteral("學院"), QStringLiteral("login_college"));
    login_dep = addRow(1, QStringLiteral("系所"), QStringLiteral("login_dep"));
    login_class = addRow(2, QStringLiteral("學制"), QStringLiteral("login_class"));
    login_class->setEnabled(false);
    column->addWidget(bottom);

    login_depyr_code = new QLineEdit(this);
    login_depyr_code->setObjectName(QStringLiteral("login_depyr_code"));
    login_depyr_code->hide();

    connect(btn_supper, &QPushButton::clicked, this, &ContextPanel::btn_supperClick);
}

void ContextPanel::btn_supperClick() {}
void ContextPanel::trClick() {}
void ContextPanel::btn_getClick() {}
void ContextPanel::login_collegeChange() {}
void ContextPanel::login_depDropDown() {}
void ContextPanel::clear_nodes() {
    tree->clear();
}
QTreeWidgetItem* ContextPanel::find_parent(int) const {
    return nullptr;
}

} // namespace kegui
