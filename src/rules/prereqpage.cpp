#include "prereqpage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace kegui {

PrereqPage::PrereqPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_bs_pre_subj")) {
    auto* columns = new QHBoxLayout(this);
    auto* candidates = new QGroupBox(QStringLiteral("科目名稱"), this);
    auto* inside = new QVBoxLayout(candidates);
    list_pre_subj = new QListWidget(candidates);
    list_pre_subj->setObjectName(QStringLiteral("list_pre_subj"));
    inside->addWidget(list_pre_subj);
    columns->addWidget(candidates, 1);
}

} // namespace kegui
