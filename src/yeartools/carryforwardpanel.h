#pragma once

#include "data/carryforward.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace kegui {

class TDM;
class ColorButton;
class StringGrid;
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

    QLabel* lab_carry_source = nullptr;
    QLabel* lab_carry_target = nullptr;
    QLabel* lab_carry_notice = nullptr;
    ColorButton* btn_carry_preview = nullptr;
    ColorButton* btn_carry_run = nullptr;
    StringGrid* adg_carry_count = nullptr;
    StringGrid* adg_carry_conflict = nullptr;

    void btn_carry_previewClick();
    void btn_carry_runClick();

    // The plan the grids show, if any.
    const std::optional<CarryForwardPlan>& shownPlan() const { return m_plan; }

signals:
    // After a carry-out has been written.
    void rulesCopied(const QString& targetRuleYear, const QString& targetDepyrCode);

private:
    // The plan for the chosen unit, or a refusal shown to the user.
    std::optional<CarryForwardPlan> readPlan();
    void showPlan(const CarryForwardPlan& plan);
    void clearPreview();

    TDM& dm;
    Session& session;
    CarryUnit m_source;
    std::optional<CarryForwardPlan> m_plan;
};

} // namespace kegui
