#pragma once

#include <QDialog>

namespace kegui {

class Tf_rule_bs;

// The add-subject dialog Form1, created hidden at start-up.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(Tf_rule_bs& window);

private:
    Tf_rule_bs& window;
};

} // namespace kegui
