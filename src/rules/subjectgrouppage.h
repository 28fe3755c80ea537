#pragma once

#include "app/page.h"

class QLineEdit;

namespace kegui {

class ColorButton;
class EditPanel;
class StringGrid;

// The sheet tab_bs_subject_group "課群或學群(領域)維護": the unit's subject
// groups in adg_group and the group panel. The panel's mode machine is
// configured here; the loads, the order strip's work and what the confirm
// writes come with the subject-group feature.
class SubjectGroupPage : public Page {
    Q_OBJECT
public:
    explicit SubjectGroupPage(Tf_rule_bs& window);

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

    void grp_btn_addClick();
    void grp_btn_updClick();
    void grp_btn_delClick();
    void grp_btn_sureClick();
    void grp_btn_clsClick();
    void adg_groupDblClickCell(int row, int column);

    // Shows one group (filled with the subject-group feature).
    void show_group(const QString& groupId);
    // Shows the unit's newest group.
    void showNewestGroup();

    // The subject-group panel's clear step.
    void clearPanel();
    // Loads the unit's subject groups and shows the newest one.
    void loadGroups();

private:
    void buildPanel();
    void buildPanelState();
};

} // namespace kegui
