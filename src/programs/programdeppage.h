#pragma once

#include "app/page.h"

namespace kegui {

class ProgramDepPage : public Page {
    Q_OBJECT
public:
    explicit ProgramDepPage(Tf_rule_bs& window);

    QWidget* p_program_dep = nullptr;

    // The applicable-department panel's clear step.
    void clearPanel();
    // Loads the applicable departments (the hidden button btn_get_dep).
    void btn_get_depClick();
};

} // namespace kegui
