#pragma once

#include "data/session.h"
#include "data/subjectkey.h"
#include "widgets/page.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace kegui {

class ColorButton;
class EditPanel;
class StringGrid;

// The sheet tab_prgdep "基礎學程適用系所維護": the departments a college's
// foundation programs apply to (rule_college_use), the copy of the program's
// subject rows to each applied class, and in grp_college the subjects copied
// to one class, from which single rows can be removed.
class ProgramDepPage : public Page {
    Q_OBJECT
public:
    ProgramDepPage(TDM& dm, Session& session);

    // Lent by the window: the unit strip as it reads now, and the text of a
    // subject's prerequisite and background subjects as the subject sheet
    // describes them.
    std::function<UnitNames()> unitNames;
    std::function<QString(const SubjectKey&)> describePrerequisites;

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

    // The subjects of a foundation program copied to one department class.
    QGroupBox* grp_college = nullptr;
    QWidget* Panel24 = nullptr;
    QLineEdit* e_csubj_name = nullptr;
    ColorButton* ColorButton5 = nullptr;
    QLineEdit* e_college_relid = nullptr;
    StringGrid* adg_csubj = nullptr;

    // dep_mode, dep_found and dep_edit_ident live in the panel.
    EditPanel* panel = nullptr;

    int dep_mode() const;
    const QString& dep_found() const;
    const QString& dep_edit_ident() const;

    void dep_btn_addClick();
    void dep_btn_updClick();
    void dep_btn_delClick();
    void dep_btn_sureClick();
    void dep_btn_clsClick();
    void adg_collegeClickCell(int row, int column);
    void e_prg_nameChange();
    void e_prg_depChange();

    void load_college_use_list();
    // Leaves str_ident (empty without rows) in q_acollege.
    void query_newest_college_use();
    void show_college_use(const QString& ident);
    // query_newest_college_use, then show_college_use with its str_ident.
    void showNewestCollegeUse();

    // The applicable-department panel's clear step.
    void clearPanel();
    // Loads the applicable departments (the hidden button btn_get_dep).
    void btn_get_depClick();

    // grp_college: the subject rows of one application's class.
    void load_college_subjects(const QString& classId, const QString& classCode,
                               const QString& programId);
    void adg_csubjClickCell(int row, int column);
    void adg_csubjDblClickCell(int row, int column);
    void ColorButton5Click();

private:
    void buildPanel();
    void buildSubjectBox(QWidget* parent);
    void buildPanelState();
    // The application list, narrowed to one ident when given.
    QString collegeUseSql(const QString* ident) const;
    QString unitTreeSql() const;
    // False when the class already has the application.
    bool addCollegeUse(const QString& programId, const QString& programName, const QString& depName,
                       const QString& classId, const QString& classCode, const QString& credit);
    void updateCollegeUse(const QString& programId, const QString& classId,
                          const QString& classCode, const QString& credit);
    // False when the user answered No.
    bool deleteCollegeUse(const QString& programId, const QString& programName,
                          const QString& depName, const QString& classId, const QString& classCode);
    void hideCollegeSubjects();

    // The application whose subjects grp_college shows, for its reload.
    QString m_subjectsClassId;
    QString m_subjectsClassCode;
    QString m_subjectsProgramId;
};

} // namespace kegui
