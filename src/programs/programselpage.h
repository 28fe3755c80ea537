#pragma once

#include "app/page.h"

namespace kegui {

class ProgramSelPage : public Page {
    Q_OBJECT
public:
    explicit ProgramSelPage(Tf_rule_bs& window);

    // Loads the program N-choose-M sheet (the hidden button btn_getprgsel).
    void btn_getprgselClick();
};

} // namespace kegui
