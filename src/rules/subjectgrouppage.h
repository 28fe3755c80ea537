#pragma once

#include "app/page.h"

namespace kegui {

class SubjectGroupPage : public Page {
    Q_OBJECT
public:
    explicit SubjectGroupPage(Tf_rule_bs& window);

    // The subject-group panel's clear step.
    void clearPanel();
    // Loads the unit's subject groups and shows the newest one.
    void loadGroups();
};

} // namespace kegui
