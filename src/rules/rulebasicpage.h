#pragma once

#include "app/page.h"

namespace kegui {

class RuleBasicPage : public Page {
    Q_OBJECT
public:
    explicit RuleBasicPage(Tf_rule_bs& window);

    // The rule basic fields back to "0", "128", "0" and empty texts.
    void resetDefaults();
    // Item 0 of RadioGroup1: the Chinese rule texts shown, the English hidden.
    void showChineseTexts();
};

} // namespace kegui
