#pragma once

#include "app/page.h"

class QLineEdit;

namespace kegui {

class ProgramSelPage : public Page {
    Q_OBJECT
public:
    explicit ProgramSelPage(Tf_rule_bs& window);

    QLineEdit* e_selmas_id = nullptr;
    QLineEdit* e_program_nm = nullptr;
    // Loads the program N-choose-M sheet (the hidden button btn_getprgsel).
    void btn_getprgselClick();
};

} // namespace kegui
