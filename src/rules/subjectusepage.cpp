#include "subjectusepage.h"

namespace kegui {

SubjectUsePage::SubjectUsePage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_bs_subject_use")) {}

} // namespace kegui
