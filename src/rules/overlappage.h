#pragma once

#include "app/page.h"

namespace kegui {

class OverlapPage : public Page {
    Q_OBJECT
public:
    explicit OverlapPage(Tf_rule_bs& window);
};

} // namespace kegui
