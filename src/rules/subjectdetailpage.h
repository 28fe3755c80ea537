#pragma once

#include "app/page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kegui {

class ColorButton;
class EditPanel;
class StringGrid;

// The sheet tab_bs_det "科目明細維護": a program's subjects in adg_bs_det and
// the subject panel. The panel's mode machine is configured here; what its
// confirm writes comes with the subject add, update and delete features.
class SubjectDetailPage : public Page {
    Q_OBJECT
public:
    explicit SubjectDetailPage(Tf_rule_bs& window);

    // Top bar.
    QComboBox* cmb_program_id = nullptr;
    ColorButton* btn_det_up = nullptr;
    ColorButton* btn_det_down = nullptr;
    ColorButton* btn_det_save = nullptr;

    StringGrid* adg_bs_det = nullptr;
    QWidget* p_desg = nullptr;
    QComboBox* cmb_desg_program = nullptr;

    // Edit panel p_det: buttons p_btn_det, fields p_bs_det.
    QWidget* p_det = nullptr;
    QWidget* p_btn_det = nullptr;
    QWidget* p_bs_det = nullptr;
    ColorButton* det_btn_add = nullptr;
    ColorButton* det_btn_upd = nullptr;
    ColorButton* det_btn_del = nullptr;
    ColorButton* det_btn_sure = nullptr;
    ColorButton* det_btn_cls = nullptr;
    ColorButton* btn_desg = nullptr;
    ColorButton* btn_voerlap = nullptr;
    ColorButton* ColorButton12 = nullptr;

    QLineEdit* e_subject_sysno = nullptr;
    QLineEdit* e_subject_id = nullptr;
    QLabel* lab_mp = nullptr;
    QLineEdit* e_rel_ident = nullptr;
    QLineEdit* e_subj_ident = nullptr;
    QLineEdit* e_subject_name = nullptr;
    QLineEdit* e_subject_engname = nullptr;
    QLineEdit* e_subject_credit = nullptr;
    QComboBox* e_subject_level = nullptr;
    QComboBox* e_subject_seme = nullptr;
    QComboBox* e_subject_must = nullptr;
    QLineEdit* e_subjsel_nm = nullptr;
    QComboBox* e_subject_agree_count = nullptr;
    QLineEdit* e_subject_note = nullptr;
    QLabel* Label51 = nullptr;
    QLineEdit* e_pre_name = nullptr;
    ColorButton* btn_pre_subj = nullptr;
    QWidget* panel_subj_eptype = nullptr;
    QLabel* lab_subject_eptype = nullptr;
    QComboBox* e_subject_eptype = nullptr;
    QWidget* panel_subj_grp = nullptr;
    QLabel* lab_subject_group_id = nullptr;
    ColorButton* btn_subject_grp = nullptr;
    QLineEdit* e_subj_grp = nullptr;
    QWidget* panel_subj_use = nullptr;
    QLabel* lab_subj_use = nullptr;
    QLineEdit* e_subj_use = nullptr;
    ColorButton* btn_subject_use = nullptr;

    // The prerequisite and background subjects of the shown subject.
    QListWidget* list_pre_subj2 = nullptr;
    QListWidget* list_pre_subj3 = nullptr;

    // det_mode, det_row_loaded and det_same_unit live in the panel.
    EditPanel* panel = nullptr;
    QString det_old_rel_ident;
    QString det_old_sysno;

    void det_btn_addClick();
    void det_btn_updClick();
    void det_btn_delClick();
    void det_btn_sureClick();
    void det_btn_clsClick();
    void adg_bs_detClickCell(int row, int column);

    // Shows one subject row of the program (filled with the subject features).
    void load_subject_row(const QString& relIdent);

    // The subject-detail panel's clear step.
    void clearPanel();

private:
    void buildPanel();
    void buildPanelState();
};

} // namespace kegui
