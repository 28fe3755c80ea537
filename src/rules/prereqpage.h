#pragma once

#include "app/page.h"

namespace kegui {

class PrereqPage : public Page {
    Q_OBJECT
public:
    explicit PrereqPage(Tf_rule_bs& window);
};

} // namespace kegui
