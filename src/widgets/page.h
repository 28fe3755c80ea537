#pragma once

#include <QWidget>

#include <initializer_list>

class QLineEdit;

namespace kegui {

// Keeps each edit wide enough to show a ten-digit key whole.
void showWholeKeys(std::initializer_list<QLineEdit*> edits);

class Tf_rule_bs;
class TDM;
struct Session;

// A page or sub-page of the main window. It holds the handlers of its own
// controls and reaches other pages through the window.
class Page : public QWidget {
    Q_OBJECT
public:
    Page(Tf_rule_bs& window, const QString& objectName);

protected:
    Tf_rule_bs& window;
    TDM& dm;
    Session& session;
};

} // namespace kegui
