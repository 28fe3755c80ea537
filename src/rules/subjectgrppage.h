#pragma once

#include "widgets/checklist.h"
#include "widgets/page.h"

#include <QTableWidget>
#include <utility>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace kegui {

class SubjectDetailPage;

class ColorButton;
class Dataset;

// The sheet tab_bs_subject_grp "科目課群學群維護": the groups of the unit that
// the subject shown in the subject panel may be assigned to, and the groups
// it already belongs to in its program. The subject panel's button opens it.
class SubjectGrpPage : public Page {
    Q_OBJECT
public:
    // Opened from the panel of `subjects`.
    SubjectGrpPage(TDM& dm, Session& session, SubjectDetailPage& subjects);

    QWidget* Panel38 = nullptr;
    QLabel* Label71 = nullptr;
    QLineEdit* grp_subject_sysno = nullptr;
    QLabel* Label70 = nullptr;
    QLineEdit* grp_subject_name = nullptr;
    // The chosen program; the subject-detail sheet writes it.
    QLineEdit* grp_program_id = nullptr;
    ColorButton* btn_subj_grp = nullptr;

    QGroupBox* box_grp = nullptr;
    ColorButton* ColorButton15 = nullptr;
    CheckList* advgrp = nullptr;

    QGroupBox* box_subj_grp = nullptr;
    ColorButton* ColorButton20 = nullptr;
    ColorButton* ColorButton21 = nullptr;
    CheckList* advsubjgrp = nullptr;

    // Opens the sheet for the subject in the subject panel.
    void btn_subject_grpClick();
    // Loads the unit's groups into advgrp.
    void btn_subj_grpClick();
    // Loads the subject's assignments in its program into advsubjgrp.
    void load_subject_group_list();
    // Assigns the subject to every ticked group it does not belong to yet.
    void ColorButton15Click();
    // Removes every ticked assignment.
    void ColorButton20Click();
    // Leaves the sheet for the subject details.
    void ColorButton21Click();

private:
    void buildSheet();
    // The subject panel's group text after a change of the assignments.
    void refreshSubjectPanel();

    SubjectDetailPage& subjects;
};

} // namespace kegui
