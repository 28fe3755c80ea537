#pragma once

#include "widgets/page.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace kegui {

class ColorButton;
class EditPanel;
class StringGrid;

// The sheet tab_prg "學程基本資料": the unit's programs in adg_program, the
// program panel that adds, changes and deletes one program, and the strip that
// reorders the programs.
class ProgramBasicPage : public Page {
    Q_OBJECT
public:
    ProgramBasicPage(TDM& dm, Session& session);

    // Edit-panel buttons.
    ColorButton* btn_add = nullptr;
    ColorButton* btn_upd = nullptr;
    ColorButton* btn_del = nullptr;
    ColorButton* btn_sure = nullptr;
    ColorButton* btn_cls = nullptr;

    // Panel fields.
    QLineEdit* e_program_id = nullptr;
    QComboBox* e_program_type_id = nullptr;
    QComboBox* e_program_must_sele = nullptr;
    QLineEdit* e_program_credit = nullptr;
    QLineEdit* e_program_name = nullptr;
    QLineEdit* e_program_engname = nullptr;
    QLineEdit* e_program_note = nullptr;
    QPlainTextEdit* e_program_memo = nullptr;
    QPlainTextEdit* e_program_engmemo = nullptr;
    QLineEdit* e_program_dep_id = nullptr;
    QLineEdit* e_program_dep_name = nullptr;
    QWidget* p_program_dep_list = nullptr;
    QListWidget* list_program_dep = nullptr;

    StringGrid* adg_program = nullptr;

    // Ordering strip.
    ColorButton* btn_program_up = nullptr;
    ColorButton* btn_program_down = nullptr;
    ColorButton* btn_save = nullptr;

    // prg_mode, prg_found, prg_same_unit and prg_edit_id live in the panel.
    EditPanel* panel = nullptr;
    QString prg_del_name;

    int prg_mode() const;
    const QString& prg_found() const;
    const QString& prg_same_unit() const;
    const QString& prg_edit_id() const;

    // Steps of the unit's fetch: the program types a unit may use, then its
    // programs with the newest one shown.
    void loadProgramTypes();
    void fetchPrograms();

    void load_program_list();
    void query_newest_program();
    void show_program(const QString& programId);
    QString get_program_type_name(const QString& programTypeId);
    QString fill_program_dep_list(const QString& classIds);

    void adg_programClickCell(int row, int column);
    void e_program_type_idChange();
    void e_program_type_idEnter();
    void e_program_type_idExit();

    void btn_addClick();
    void btn_updClick();
    void btn_delClick();
    void btn_sureClick();
    void btn_clsClick();

    void btn_program_upClick();
    void btn_program_downClick();
    void btn_saveClick();

    // The program panel's clear step.
    void clearPanel();

signals:
    // The entries "program_id:program_name" of the unit's programs for the
    // other pages' program choosers: empty when the list is being read again.
    void programChoicesChanged(const QStringList& entries);
    // The panel's clear step ran: the subject panel's choosers empty with it.
    void panelCleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    void buildPanelState();
    // load_program_list's statement, narrowed to one program when given.
    QString programListSql(const QString* programId) const;
    QString typeItemText(const QString& programTypeId);
    // The unit_level of the program last read into q_aprogram.
    QString shownUnitLevel() const;
    void addProgram();
    void updateProgram();
    void deleteProgram();
};

} // namespace kegui
