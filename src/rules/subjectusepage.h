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

// The sheet tab_bs_subject_use "必修科目指定適用學系設定": the classes to which
// a college applies the program of the subject shown in the subject panel,
// and the classes for which that subject is designated required. The subject
// panel's button opens it.
class SubjectUsePage : public Page {
    Q_OBJECT
public:
    // Opened from the panel of `subjects`.
    SubjectUsePage(TDM& dm, Session& session, SubjectDetailPage& subjects);

    QWidget* Panel37 = nullptr;
    QLabel* Label69 = nullptr;
    QLineEdit* use_subject_sysno = nullptr;
    QLabel* Label68 = nullptr;
    QLineEdit* use_subject_name = nullptr;
    // The chosen program; the subject-detail sheet writes it.
    QLineEdit* use_program_id = nullptr;
    ColorButton* btn_subj_use = nullptr;

    QGroupBox* box_college_use = nullptr;
    ColorButton* ColorButton6 = nullptr;
    CheckList* advl3 = nullptr;

    QGroupBox* box_subject_use = nullptr;
    ColorButton* ColorButton14 = nullptr;
    ColorButton* ColorButton11 = nullptr;
    CheckList* adv = nullptr;

    // Opens the sheet for the subject in the subject panel.
    void btn_subject_useClick();
    // Loads the program's application rows into advl3.
    void btn_subj_useClick();
    // Loads the subject's designations into adv.
    void load_subject_use_list();
    // Designates the subject required for every ticked class.
    void ColorButton6Click();
    // Removes every ticked designation.
    void ColorButton14Click();
    // Leaves the sheet for the subject details.
    void ColorButton11Click();

private:
    void buildSheet();
    void refreshSubjectPanel();

    SubjectDetailPage& subjects;
};

} // namespace kegui
