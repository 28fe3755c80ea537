#pragma once

#include <QWidget>

namespace kegui {

class TDM;
struct Session;

// Carries the chosen unit's rules of the chosen year into the planning year:
// a preview of what will be made and what conflicts, then one batch.
// Boxes go through the process's Prompt (widgets/prompt.h).
class CarryForwardPanel : public QWidget {
    Q_OBJECT
public:
    CarryForwardPanel(TDM& dm, Session& session, QWidget* parent = nullptr);

    // Re-reads the chosen unit and year and clears the preview.
    void refresh();

signals:
    // After a carry-out has been written.
    void rulesCopied(const QString& targetRuleYear, const QString& targetDepyrCode);

private:
    TDM& dm;
    Session& session;
};

} // namespace kegui
