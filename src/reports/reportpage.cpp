#include "reportpage.h"

namespace kegui {

ReportPage::ReportPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_prt")) {}

} // namespace kegui
