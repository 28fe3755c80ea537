#pragma once

#include "data/dm.h"
#include "data/subjectkey.h"
#include "widgets/page.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kegui {

class ColorButton;
class EditPanel;
class StringGrid;
class TForm1;

// What the add-subject dialog is opened for: the program, the matched
// subject and the panel's values, trimmed (the note also escaped).
struct AddRequest {
    QString program_id;
    QString subject_sysno;
    QString rule_year;
    QString dep_id;
    QString depyr_code;
    QString subject_id;
    QString subject_name;
    QString subject_engname;
    QString subject_credit;
    QString subject_eptype;
    QString subject_level;
    QString subject_seme;
    QString subject_must_sele;
    QString subject_note;
};

// The sheet tab_bs_det "科目明細維護": a program's subjects in adg_bs_det and
// the subject panel that adds subjects to the chosen program (joining an
// existing subject or creating one with a new serial number), changes and
// removes them, and saves their order.
class SubjectDetailPage : public Page {
    Q_OBJECT
public:
    SubjectDetailPage(TDM& dm, Session& session);

    // The account typed at login, for the change log; lent by the window.
    std::function<QString()> loginAccount;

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
    // The name of the subject taken into delete, for the messages.
    QString det_delete_name;
    // program_type_id of the chosen program; "0" when it was not found.
    QString cur_program_type;
    // "true" while the panel holds a subject picked in the rule browser.
    QString picked_from_browser;

    // Handed to the add-subject dialog before it is shown.
    AddRequest add_request;
    int dialog_kind = 0;  // 1 join or add, 4 choose one of several
    int dialog_query = 0; // 1 uses of one serial number, 2 matches by code or name

    int det_mode() const;
    const QString& det_row_loaded() const;
    const QString& det_same_unit() const;

    void cmb_program_idChange();
    void det_btn_addClick();
    void det_btn_updClick();
    void det_btn_delClick();
    void det_btn_sureClick();
    void det_btn_clsClick();
    void adg_bs_detClickCell(int row, int column);
    void btn_det_upClick();
    void btn_det_downClick();
    void btn_det_saveClick();

    // Loaders and describers of the sheet.
    void load_subject_details(const QString& programId);
    void query_last_relation_ident(const QString& programId);
    void load_subject_row(const QString& relIdent);
    QString describe_pre_subjects(const SubjectKey& key);
    // Here dep_id and depyr_code are the college's that applies the program.
    QString describe_subject_use(const SubjectKey& key);
    QString describe_subject_groups(const SubjectKey& key);
    QString get_depyr_full_name(const QString& depyrCode);

    // Copies the prerequisites listed in list_pre_subj2/3 to the subject just
    // added when the picked or clicked subject had any.
    void copy_pre_subjects(const QString& subjectSysno, const QString& chosenPreText);

    // The add-subject dialog, created hidden at start-up (made here when the
    // main window has none).
    TForm1& form1();

    // Puts `sysno` (or nothing) into the prerequisite sheet's subject key.
    void choosePrerequisiteSubject(const QString& sysno);
    // The unit's programs "program_id:program_name" in both program choosers,
    // none chosen; the subject grid empties with them.
    void setProgramChoices(const QStringList& entries);
    // Empties the subject panel's year, semester and required choosers.
    void clearChoosers();

    // The subject-detail panel's clear step.
    void clearPanel();

signals:
    // A program was chosen: the sheets opened from the panel work on it.
    void programShown(const QString& programId);
    // The prerequisite sheet's subject key is to read `sysno`.
    void prerequisiteSubjectChosen(const QString& sysno);
    // The prerequisites listed for a subject just added are to be saved for
    // `sysno` (sent chained: a failure ends the add).
    void prerequisitesToSave(const QString& sysno);

private:
    void buildPanel();
    void buildPanelState();
    // The statements of load_subject_details and load_subject_row differ in
    // the use join, the filter and the order.
    QString detailSql(bool oneRow, const QString& key) const;
    QString lastRelationSql(const QString& programId) const;
    void paintGrid();
    void closingSteps();

    // Fills the grid from q_bs_det; the describers of all rows travel
    // together, followed by `after`.
    void fillGrid(QList<TDM::Query> after = {});
    // Queues the three describers of a subject; their texts land in `texts`
    // (prerequisites, groups, required departments) as each is read.
    void queueDescribers(QList<TDM::Query>& batch, const SubjectKey& key, QStringList& texts);
    // The grid row (of q_bs_det) with the relation ident, if it is there.
    std::optional<SubjectKey> gridRow(const QString& relIdent) const;
    // The describers' statements and what reads their rows from q_tmp1.
    QString preSubjectsSql(const SubjectKey& key) const;
    QString subjectUseSql(const SubjectKey& key) const;
    QString subjectGroupsSql(const SubjectKey& key) const;
    QString readPreSubjects();
    QString readSubjectUse();
    QString readSubjectGroups();

    // The add branch of the confirm and its parts.
    bool checkFields();
    void addSubject();
    // The largest subject_seq of a program in a unit plus 10.
    int nextSubjectSeq(const QString& depId, const QString& depyrCode, const QString& programId);
    QString newSubject(bool withCategory);
    void insertRelation(const QString& depId, const QString& depyrCode, const QString& subjectSysno,
                        int subjectSeq);
    // Shows the dialog for `request`; false when the user cancelled it.
    bool askDialog(int kind, int query, const QString& subjectSysno);
    void propagateToClasses(const QString& subjectSysno);
    void finishAdd(const QString& subjectSysno, const QString& chosenPreText);

    // The update and delete branches of the confirm.
    void updateSubject();
    void deleteSubject();
    // The subject-level fields an update may change, by user and owner.
    void lockSubjectFields();
    // A field of the row load_subject_row left in q_abs_det; empty when no
    // row was loaded.
    QString loadedField(const QString& name);
    // The trimmed panel values into `typed` (program id and name excepted).
    void takeTyped();
    // Visits the classes that use a college's program, in order, with the
    // number of relation rows each has for the subject.
    void forEachClass(const QString& subjectSysno,
                      const std::function<void(const QString& classId, const QString& classDepyr,
                                               const QString& useProgram, int rows)>& visit);

    // The panel values of the add, trimmed and made safe for quotes.
    struct Typed {
        QString program_id;
        QString program_name;
        QString subject_id;
        QString subject_name;
        QString subject_engname;
        QString subject_credit;
        QString subject_level;
        QString subject_seme;
        QString subject_must_sele;
        QString subject_note;
        QString subject_eptype;
    };
    Typed typed;
    // The relation row the panel showed when an add started; 取消 shows it
    // again (the newest row when none was shown).
    QString m_shownBeforeAdd;
};

} // namespace kegui
