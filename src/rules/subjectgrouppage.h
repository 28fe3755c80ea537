#pragma once

#include "widgets/page.h"

class QLineEdit;

namespace kegui {

class ColorButton;
class EditPanel;
class StringGrid;

// The sheet tab_bs_subject_group "課群或學群(領域)維護": the unit's subject
// groups in adg_group, the group panel that adds, renames and deletes one
// group, and the strip that reorders the list.
class SubjectGroupPage : public Page {
    Q_OBJECT
public:
    SubjectGroupPage(TDM& dm, Session& session);

    QWidget* Panel33 = nullptr;
    ColorButton* grp_btn_add = nullptr;
    ColorButton* grp_btn_upd = nullptr;
    ColorButton* grp_btn_del = nullptr;
    ColorButton* grp_btn_sure = nullptr;
    ColorButton* grp_btn_cls = nullptr;

    QWidget* Panel34 = nullptr;
    QLineEdit* e_group_ident = nullptr;
    QLineEdit* e_subject_group_id = nullptr;
    QLineEdit* e_subject_group_name = nullptr;
    QLineEdit* e_subject_group_ename = nullptr;

    QWidget* Panel36 = nullptr;
    ColorButton* btn_group_upClick = nullptr;
    ColorButton* btn_group_down = nullptr;
    ColorButton* group_btn_save = nullptr;

    StringGrid* adg_group = nullptr;

    // grp_mode, grp_found and grp_edit_id live in the panel.
    EditPanel* panel = nullptr;
    QString grp_del_name;

    int grp_mode() const;
    const QString& grp_found() const;
    const QString& grp_edit_id() const;

    void grp_btn_addClick();
    void grp_btn_updClick();
    void grp_btn_delClick();
    void grp_btn_sureClick();
    void grp_btn_clsClick();
    void adg_groupDblClickCell(int row, int column);

    void btn_group_upClickClick();
    void btn_group_downClick();
    void group_btn_saveClick();

    // Fills adg_group with the unit's groups in their display order.
    void load_group_list();
    // Reads the unit's largest group key into q_agroup and returns it ("" when
    // the unit has no group).
    QString query_newest_group();
    // Shows one group of the unit in the panel and returns the panel to idle.
    void show_group(const QString& groupId);
    // query_newest_group, then show_group with its key.
    void showNewestGroup();

    // The subject-group panel's clear step.
    void clearPanel();
    // Loads the unit's subject groups and shows the newest one.
    void loadGroups();

private:
    void buildPanel();
    void buildPanelState();
    // The unit's rows: rule year, department and class of the chosen unit.
    QString unitCondition() const;
    // Refuses the order strip when no group is shown.
    bool refusesMove() const;
    void addGroup();
    void updateGroup();
    // False when the user answered No.
    bool deleteGroup();
};

} // namespace kegui
