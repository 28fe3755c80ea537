#pragma once

#include "app/page.h"

namespace kegui {

class SubjectGrpPage : public Page {
    Q_OBJECT
public:
    explicit SubjectGrpPage(Tf_rule_bs& window);
};

} // namespace kegui
