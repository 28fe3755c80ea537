#include "addsubjectdialog.h"

#include "app/mainwindow.h"

namespace kegui {

TForm1::TForm1(Tf_rule_bs& window)
    : QDialog(&window)
    , window(window) {
    setObjectName(QStringLiteral("Form1"));
    hide();
}

} // namespace kegui
