#pragma once

#include "app/page.h"

namespace kegui {
class StringGrid;
}

namespace kegui {

class SubjectDetailPage : public Page {
    Q_OBJECT
public:
    explicit SubjectDetailPage(Tf_rule_bs& window);

    StringGrid* adg_bs_det = nullptr;
    QWidget* p_desg = nullptr;

    // The subject-detail panel's clear step.
    void clearPanel();
};

} // namespace kegui
