#pragma once

#include "app/page.h"

namespace kegui {

class LineagePage : public Page {
    Q_OBJECT
public:
    explicit LineagePage(Tf_rule_bs& window);
};

} // namespace kegui
