#include "carryforwardpanel.h"

#include "data/dm.h"
#include "data/session.h"

namespace kegui {

CarryForwardPanel::CarryForwardPanel(TDM& dm, Session& session, QWidget* parent)
    : QWidget(parent)
    , dm(dm)
    , session(session) {
    setObjectName(QStringLiteral("CarryForwardPanel"));
}

void CarryForwardPanel::refresh() {}

} // namespace kegui
