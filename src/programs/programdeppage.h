#pragma once

#include "app/page.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace kegui {

class ColorButton;
class EditPanel;
class StringGrid;

// The sheet tab_prgdep "基礎學程適用系所維護": the departments a college's
// foundation programs apply to. The panel's mode machine is configured here;
// the loads and what the confirm writes come with the applicable-department
// feature.
class ProgramDepPage : public Page {
    Q_OBJECT
public:
    explicit ProgramDepPage(Tf_rule_bs& window);

    QWidget* Panel11 = nullptr;
    QWidget* Panel16 = nullptr;
    ColorButton* dep_btn_add = nullptr;
    ColorButton* dep_btn_upd = nullptr;
    ColorButton* dep_btn_del = nullptr;
    ColorButton* dep_btn_sure = nullptr;
    ColorButton* dep_btn_cls = nullptr;

    QWidget* Panel22 = nullptr;
    QComboBox* e_prg_name = nullptr;
    QComboBox* e_prg_class = nullptr;
    QComboBox* e_prg_dep = nullptr;
    QLineEdit* e_prg_credit = nullptr;
    QLineEdit* e_prg_ident = nullptr;
    QLineEdit* e_fdep_id = nullptr;
    ColorButton* btn_get_dep = nullptr;
    StringGrid* adg_college = nullptr;

    QWidget* p_program_dep = nullptr;
    // The subjects of a foundation program copied to one department.
    QGroupBox* grp_college = nullptr;

    // dep_mode, dep_found and dep_edit_ident live in the panel.
    EditPanel* panel = nullptr;

    void dep_btn_addClick();
    void dep_btn_updClick();
    void dep_btn_delClick();
    void dep_btn_sureClick();
    void dep_btn_clsClick();
    void adg_collegeClickCell(int row, int column);

    // Shows one application row (filled with the applicable-department feature).
    void show_college_use(const QString& ident);
    // Shows the college's newest application.
    void showNewestCollegeUse();

    // The applicable-department panel's clear step.
    void clearPanel();
    // Loads the applicable departments (the hidden button btn_get_dep).
    void btn_get_depClick();

private:
    void buildPanel();
    void buildPanelState();
};

} // namespace kegui
