#pragma once

#include "app/page.h"

namespace kegui {
class StringGrid;
}

namespace kegui {

class ProgramBasicPage : public Page {
    Q_OBJECT
public:
    explicit ProgramBasicPage(Tf_rule_bs& window);

    StringGrid* adg_program = nullptr;

    // The program panel's clear step.
    void clearPanel();
};

} // namespace kegui
