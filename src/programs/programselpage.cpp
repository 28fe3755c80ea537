#include "programselpage.h"

namespace kegui {

ProgramSelPage::ProgramSelPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_prgsel")) {}

void ProgramSelPage::btn_getprgselClick() {}

} // namespace kegui
