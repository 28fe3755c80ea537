#pragma once

#include "widgets/page.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kegui {

class ColorButton;

// Tab_prgsel "專業選修學程N選M": the unit's program N-choose-M group. The left
// list holds the unit's elective programs, the right one the group's members;
// N is always the number of members shown.
class ProgramSelPage : public Page {
    Q_OBJECT
public:
    ProgramSelPage(TDM& dm, Session& session);

    QWidget* Panel15 = nullptr;
    QPushButton* btn_getprgsel = nullptr; // hidden: the sheet loads through it
    QLineEdit* e_selmas_id = nullptr;     // hidden: program_selmas_id of the group
    QLineEdit* e_prgsel_n = nullptr;
    QLineEdit* e_prgsel_m = nullptr;
    ColorButton* btn_prgsel_save = nullptr;
    QListWidget* List_sele = nullptr;
    QListWidget* List_sele_nm = nullptr;
    // The group in Chinese numerals (such as 五選三). Kept by this sheet and
    // shown in the top strip of the rule definition page.
    QLineEdit* e_program_nm = nullptr;

    // A step of the unit's fetch: the unit's group key and its N-choose-M text.
    void loadUnitGroup();
    // Loads the program N-choose-M sheet (the hidden button btn_getprgsel).
    void btn_getprgselClick();
    // Copies the chosen elective program into the member list.
    void List_seleDblClick();
    // The Delete key takes the chosen member out of the group at once.
    void List_sele_nmKeyDown(int key);
    // Writes N, M and the members not stored yet.
    void btn_prgsel_saveClick();

signals:
    // The group was saved: the program list shows the new N-choose-M.
    void programsChanged();

private:
    QString unitCondition() const;
    void showMemberCount();
    void updateGroup();
    void insertGroup();
};

} // namespace kegui
