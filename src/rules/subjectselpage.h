#pragma once

#include "app/page.h"

class QComboBox;

namespace kegui {

class SubjectSelPage : public Page {
    Q_OBJECT
public:
    explicit SubjectSelPage(Tf_rule_bs& window);

    QComboBox* cmb_program_sel = nullptr;

    // Loads the subject N-choose-M groups (the hidden button btn_getsele).
    void btn_getseleClick();
    // The subject N-choose-M panel's clear step.
    void clearPanel();
};

} // namespace kegui
