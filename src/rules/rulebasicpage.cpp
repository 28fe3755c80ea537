#include "rulebasicpage.h"

namespace kegui {

RuleBasicPage::RuleBasicPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_bs_mas")) {}

void RuleBasicPage::resetDefaults() {}
void RuleBasicPage::showChineseTexts() {}

} // namespace kegui
