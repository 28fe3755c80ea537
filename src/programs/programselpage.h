#pragma once

#include "app/page.h"

class QLineEdit;
class QPushButton;

namespace kegui {

// Tab_prgsel "專業選修學程N選M": the unit's program N-choose-M group.
class ProgramSelPage : public Page {
    Q_OBJECT
public:
    explicit ProgramSelPage(Tf_rule_bs& window);

    QWidget* Panel15 = nullptr;
    QPushButton* btn_getprgsel = nullptr; // hidden: the sheet loads through it
    QLineEdit* e_selmas_id = nullptr;     // hidden: program_selmas_id of the group
    // The group in Chinese numerals (such as 五選三). Kept by this sheet and
    // shown in the top strip of the rule definition page.
    QLineEdit* e_program_nm = nullptr;

    // Loads the program N-choose-M sheet (the hidden button btn_getprgsel).
    void btn_getprgselClick();
};

} // namespace kegui
