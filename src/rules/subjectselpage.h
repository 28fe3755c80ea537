#pragma once

#include "app/page.h"

namespace kegui {

class SubjectSelPage : public Page {
    Q_OBJECT
public:
    explicit SubjectSelPage(Tf_rule_bs& window);

    // The subject N-choose-M panel's clear step.
    void clearPanel();
};

} // namespace kegui
