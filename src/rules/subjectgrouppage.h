#pragma once

#include "app/page.h"

namespace kegui {

class SubjectGroupPage : public Page {
    Q_OBJECT
public:
    explicit SubjectGroupPage(Tf_rule_bs& window);
};

} // namespace kegui
