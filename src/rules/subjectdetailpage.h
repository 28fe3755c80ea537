#pragma once

#include "app/page.h"

class QComboBox;

namespace kegui {
class StringGrid;
}

namespace kegui {

class SubjectDetailPage : public Page {
    Q_OBJECT
public:
    explicit SubjectDetailPage(Tf_rule_bs& window);

    QComboBox* cmb_program_id = nullptr;
    QComboBox* cmb_desg_program = nullptr;
    StringGrid* adg_bs_det = nullptr;
    QWidget* p_desg = nullptr;

    // The subject-detail panel's clear step.
    void clearPanel();
};

} // namespace kegui
