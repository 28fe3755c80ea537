#pragma once

#include "app/page.h"

class QListWidget;

namespace kegui {

// Tab_bs_pre_subj "先修科目或背景科目": prerequisite and background subjects.
class PrereqPage : public Page {
    Q_OBJECT
public:
    explicit PrereqPage(Tf_rule_bs& window);

    // The candidate entries: program name "=" subject_sysno ":" subject name.
    QListWidget* list_pre_subj = nullptr;
};

} // namespace kegui
