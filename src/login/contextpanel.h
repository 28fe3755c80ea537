#pragma once

#include "app/page.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kegui {

struct Tnodedata;

// The left column p_tr: rule year, the planning-context tree and the unit strip.
// A click on a unit of the tree sets the planning context and fetches the
// unit's data into every page.
class ContextPanel : public Page {
    Q_OBJECT
public:
    explicit ContextPanel(Tf_rule_bs& window);

    QComboBox* e_rule_year = nullptr;
    QPushButton* btn_supper = nullptr;
    QTreeWidget* tree = nullptr; // objectName "tr"
    QComboBox* login_college = nullptr;
    QComboBox* login_dep = nullptr;
    QComboBox* login_class = nullptr;
    QLineEdit* login_depyr_code = nullptr;

    void btn_supperClick();
    void trClick();
    // The data fetch, run by the tree click through the hidden button btn_get.
    void btn_getClick();
    void login_collegeChange();
    void login_depDropDown();
    void clear_nodes();
    QTreeWidgetItem* find_parent(int parentId) const;

    // The record of a node of `tree`; nullptr for anything else.
    const Tnodedata* nodeData(QTreeWidgetItem* item) const;

private:
    QString treeQuery() const;
    void emptyUnitStrip();
    void loadProgramTypes();
    void loadProgramSelection();
    void applyPermissions();
    // Steps 3 to 11 of the data fetch.
    void fetch();
};

} // namespace kegui
