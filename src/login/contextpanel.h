#pragma once

#include "widgets/page.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kegui {

struct Tnodedata;

// The left column p_tr: rule year, the planning-context tree and the unit strip.
// A click on a unit of the tree sets the planning context and asks for the
// unit's data to be fetched into every page.
class ContextPanel : public Page {
    Q_OBJECT
public:
    ContextPanel(TDM& dm, Session& session);

    QComboBox* e_rule_year = nullptr;
    QPushButton* btn_supper = nullptr;
    QTreeWidget* tree = nullptr; // objectName "tr"
    QComboBox* login_college = nullptr;
    QComboBox* login_dep = nullptr;
    QComboBox* login_class = nullptr;
    QLineEdit* login_depyr_code = nullptr;

    // The account typed at login, for the status text; lent by the window.
    std::function<QString()> loginAccount;

    void btn_supperClick();
    void trClick();
    // The data fetch, run by the tree click through the hidden button btn_get:
    // its checks, then the steps the window runs on fetchRequested.
    void btn_getClick();
    void login_collegeChange();
    void login_depDropDown();
    void clear_nodes();
    QTreeWidgetItem* find_parent(int parentId) const;

    // The record of a node of `tree`; nullptr for anything else.
    const Tnodedata* nodeData(QTreeWidgetItem* item) const;

    // The rule years offered after a login: the planning year down to 96.
    void fillRuleYears();
    // The permission rules, a step of the fetch: maintenance or reports only.
    void applyPermissions();

signals:
    // A node was clicked: the pages start empty before anything else happens.
    void unitClicked();
    // The page control is shown for a unit and hidden for a node that is none.
    void unitPagesShown(bool shown);
    // The text of status panel 1.
    void statusChanged(const QString& text);
    // The class type letter of the chosen unit (empty when none was found).
    void classTypeChanged(const QString& type);
    // The fetch passed its checks: the window runs its steps. Sent chained,
    // so that a failing step ends the tree click too.
    void fetchRequested();
    // The permission rules decided: maintenance and reports, or reports only.
    void accessDecided(bool maintain);
    // The report page's notice about closed maintenance; empty hides it.
    void noticeChanged(const QString& text);
    // A list of the unit strip was opened: the pages stay hidden until the
    // next tree click.
    void stripOpened();

private:
    QString treeQuery() const;
    void emptyUnitStrip();
};

} // namespace kegui
