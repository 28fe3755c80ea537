#pragma once

#include "widgets/page.h"

#include <Qt>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace kegui {

class ColorButton;
class EditPanel;
class StringGrid;

// The sheet Tab_bs_subjsel "科目N選M": the unit's subject N-choose-M groups in
// adg_subjsel, one group with its members, and the group panel that adds,
// changes and deletes a group and picks and removes its members.
class SubjectSelPage : public Page {
    Q_OBJECT
public:
    SubjectSelPage(TDM& dm, Session& session);

    QWidget* p_btn_sel = nullptr;
    ColorButton* sel_btn_add = nullptr;
    ColorButton* sel_btn_upd = nullptr;
    ColorButton* sel_btn_del = nullptr;
    ColorButton* btn_getsele = nullptr;

    QWidget* Panel17 = nullptr;
    QComboBox* cmb_program_sel = nullptr;
    QLineEdit* e_subjsel_n = nullptr;
    QLineEdit* e_subjsel_m = nullptr;
    QLineEdit* e_subjsel_credit = nullptr;
    QLineEdit* e_sel_no = nullptr;
    ColorButton* sel_btn_sure = nullptr;
    ColorButton* sel_btn_cls = nullptr;
    ColorButton* btn_getsubj = nullptr;

    QGroupBox* grp_subjsel_all = nullptr;
    StringGrid* adg_subjsel = nullptr;
    QWidget* p_subj_nm = nullptr;
    QListWidget* list_subj = nullptr;
    QGroupBox* group_subj_nm = nullptr;
    QWidget* p_del_subjnm = nullptr;
    QLineEdit* e_subjnm = nullptr;
    ColorButton* btn_del_nm = nullptr;
    QListWidget* list_subj_nm = nullptr;

    // sel_mode, sel_found and sel_edit_no live in the panel.
    EditPanel* panel = nullptr;

    void load_subjsel_list();
    void query_last_subjsel_id();
    void load_subjsel_group(const QString& subjectSelmasId);

    // Loads the subject N-choose-M groups (the hidden button btn_getsele).
    void btn_getseleClick();
    // Fills the candidate list of the group's program.
    void btn_getsubjClick();
    void cmb_program_selChange();
    void adg_subjselClickCell(int row, int column);
    // Adds the chosen candidate to the members.
    void list_subjDblClick();
    void list_subj_nmClick();
    void list_subj_nmDblClick();
    void list_subj_nmKeyDown(int key, Qt::KeyboardModifiers shift);
    void btn_del_nmClick();

    void sel_btn_addClick();
    void sel_btn_updClick();
    void sel_btn_delClick();
    void sel_btn_sureClick();
    void sel_btn_clsClick();

    // The subject N-choose-M panel's clear step.
    void clearPanel();

signals:
    // A group of the program changed: the subject grid shows it again.
    void subjectsChanged(const QString& programId);

private:
    // Leaves the member list of an update or add: what was dropped is forgotten.
    void closeMemberPanel();
    void buildPanel();
    void buildPanelState();
    void fillMembers(const QString& sql);
    QString unitCondition(const QString& prefix) const;
    // The member entry the user selected, or nullptr.
    QListWidgetItem* selectedMember() const;
    void removeMember(QListWidgetItem* member);
    void countMembers();
    // Update mode: e_subjnm names the member that is current, however it
    // became current, so that a removal asks about what it removes.
    void followCurrentMember();
    // Update mode: asks about the member, then deletes it from the stored
    // group at once and takes it out of the list. False when the user said No.
    bool deleteMemberNow(QListWidgetItem* member);
    // Deletes the stored member of the shown group at once, when it is
    // stored, and keeps the group's N equal to the members left.
    void deleteStoredMember(const QString& subjectSysno);
    // Update mode: after a member left the list, N must stay above M.
    bool checkAfterRemoval();
    void addGroup(const QString& programId, const QString& n, const QString& m,
                  const QString& leastCredit);
    void updateGroup(const QString& programId, const QString& n, const QString& m,
                     const QString& leastCredit);
    // False when the user answered No.
    bool deleteGroup(const QString& programId);
    void showNewestGroup();

    // Stored members taken out of the list by a double click while updating:
    // the save deletes them.
    QStringList m_dropped;
};

} // namespace kegui
