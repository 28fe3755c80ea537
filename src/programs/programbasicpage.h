#pragma once

#include "app/page.h"

class QComboBox;

namespace kegui {
class StringGrid;
}

namespace kegui {

class ProgramBasicPage : public Page {
    Q_OBJECT
public:
    explicit ProgramBasicPage(Tf_rule_bs& window);

    QComboBox* e_program_type_id = nullptr;

    void load_program_list();
    void query_newest_program();
    void show_program(const QString& programId);
    StringGrid* adg_program = nullptr;

    // The program panel's clear step.
    void clearPanel();
};

} // namespace kegui
