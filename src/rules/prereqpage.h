#pragma once

#include "data/session.h"
#include "widgets/page.h"

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace kegui {

class ColorButton;
class SubjectDetailPage;

// Tab_bs_pre_subj "先修科目或背景科目": the prerequisite ("*") and background
// ("#") subjects of the subject shown in the subject panel, picked from the
// unit's subjects and stored in rule_subject_previous.
class PrereqPage : public Page {
    Q_OBJECT
public:
    // Opened from the panel of `subjects`, whose prerequisite lists it shows.
    PrereqPage(TDM& dm, Session& session, SubjectDetailPage& subjects);

    // The unit strip as it reads now; lent by the window.
    std::function<UnitNames()> unitNames;

    QLineEdit* Edit2 = nullptr;
    ColorButton* btn_qpre_subj = nullptr;
    // The program and the subject whose prerequisites are edited.
    QLineEdit* e_programid = nullptr;
    QLineEdit* e_subjsysno = nullptr;
    // Kept hidden: no function.
    QComboBox* cmb_getdep = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label37 = nullptr;
    QGroupBox* rg_pre_subj = nullptr;

    // Entries: program name "=" subject_sysno ":" subject name.
    QListWidget* list_pre_subj = nullptr;
    // The prerequisite and background entries of the subject. They belong to
    // the subject-detail sheet, whose describer refills them, and are shown
    // here.
    QListWidget* list_pre_subj2 = nullptr;
    QListWidget* list_pre_subj3 = nullptr;

    ColorButton* ColorButton1 = nullptr;
    ColorButton* ColorButton2 = nullptr;

    // The chosen item of rg_pre_subj: 0 prerequisite, 1 background.
    int rg_pre_subjIndex() const;
    void setRg_pre_subjIndex(int index);

    void btn_pre_subjClick();
    void btn_qpre_subjClick();
    void list_pre_subjDblClick();
    void list_pre_subj2KeyDown(int key, Qt::KeyboardModifiers shift);
    void list_pre_subj3KeyDown(int key, Qt::KeyboardModifiers shift);
    void ColorButton1Click();
    void ColorButton2Click();

private:
    void buildSheet();
    void deleteEntry(QListWidget* list, const QString& entry, const QString& preType);
    // The where clause that finds one stored entry of the edited subject.
    QString entryWhere(const QString& preType, const QString& preSubjectSysno) const;
    // Stores the entries of `list` not stored yet; returns the display text.
    QString saveEntries(const QListWidget* list, const QString& preType);
    void backToSubjects();

    SubjectDetailPage& subjects;

    QButtonGroup* m_kinds = nullptr;
};

} // namespace kegui
