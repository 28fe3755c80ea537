#pragma once

#include "app/page.h"

namespace kegui {

class ReportPage : public Page {
    Q_OBJECT
public:
    explicit ReportPage(Tf_rule_bs& window);
};

} // namespace kegui
