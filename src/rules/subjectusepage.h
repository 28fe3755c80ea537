#pragma once

#include "app/page.h"

namespace kegui {

class SubjectUsePage : public Page {
    Q_OBJECT
public:
    explicit SubjectUsePage(Tf_rule_bs& window);
};

} // namespace kegui
