#pragma once

#include "app/page.h"

class QComboBox;
class QLineEdit;

namespace kegui {

class ReportPage : public Page {
    Q_OBJECT
public:
    explicit ReportPage(Tf_rule_bs& window);

    QComboBox* cmb_bs_prt = nullptr;
    QLineEdit* show1 = nullptr;
};

} // namespace kegui
