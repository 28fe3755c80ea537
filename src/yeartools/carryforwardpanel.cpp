/*
 * Copies one unit's rules from its year into the session's planning year in two steps. refresh
 * takes the session's current unit as the source and clears any preview. The preview button runs
 * readPlan, which refuses through prompt messages in four cases: no unit chosen, source year equal
 * to the planning year, no counterpart unit, or an objection from carryRefusal. Otherwise it fills
 * a count grid and a conflict grid. The run button works only on a previewed plan that makes rows.
 * It asks for confirmation, plans again, writes only if the new plan equals the shown one, and
 * then emits rulesCopied.
 */
#include "carryforwardpanel.h"

#include "data/dm.h"
#include "data/session.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Five headers for the five cells showPlan writes per kind: kind name, then the CarryCount fields
// source, made, kept and left, in that order.
const QStringList& countHeaders() {
    static const QStringList headers = {QStringLiteral("資料種類"), QStringLiteral("來源筆數"),
                                        QStringLiteral("將新增"), QStringLiteral("沿用"),
                                        QStringLiteral("略過")};
    return headers;
}

// Four headers matching showPlan's conflict cells: kind, row, outcome and reason.
const QStringList& conflictHeaders() {
    static const QStringList headers = {QStringLiteral("資料種類"), QStringLiteral("來源資料"),
                                        QStringLiteral("處理"), QStringLiteral("說明")};
    return headers;
}

// The three arg values fill %1 to %3 in turn. For example, year 113, depId A and code B1 give
// "113年 A:B1".
QString unitText(const CarryUnit& unit) {
    return QStringLiteral("%1年 %2:%3").arg(unit.year, unit.depId, unit.depyrCode);
}

} // namespace

// Keeps references to the data module and the session, so the panel must not outlive either one.
CarryForwardPanel::CarryForwardPanel(TDM& dm, Session& session, QWidget* parent)
    : QWidget(parent)
    , dm(dm)
    , session(session) {
    setObjectName(QStringLiteral("CarryForwardPanel"));
    auto* column = new QVBoxLayout(this);

    auto* strip = new QHBoxLayout;
    lab_carry_source = new QLabel(this);
    lab_carry_source->setObjectName(QStringLiteral("lab_carry_source"));
    lab_carry_target = new QLabel(this);
    lab_carry_target->setObjectName(QStringLiteral("lab_carry_target"));
    btn_carry_preview =
        new ColorButton(QStringLiteral("btn_carry_preview"), QStringLiteral("預覽"), this);
    btn_carry_run =
        new ColorButton(QStringLiteral("btn_carry_run"), QStringLiteral("確定複製"), this);
    strip->addWidget(lab_carry_source);
    strip->addWidget(lab_carry_target);
    strip->addStretch(1);
    strip->addWidget(btn_carry_preview);
    strip->addWidget(btn_carry_run);
    column->addLayout(strip);

    lab_carry_notice = new QLabel(this);
    lab_carry_notice->setObjectName(QStringLiteral("lab_carry_notice"));
    column->addWidget(lab_carry_notice);

    auto* split = new QSplitter(Qt::Vertical, this);
    // The column counts 5 and 4 must match countHeaders and conflictHeaders. setCell drops any
    // cell beyond them.
    adg_carry_count = new StringGrid(QStringLiteral("adg_carry_count"), 5, split);
    adg_carry_conflict = new StringGrid(QStringLiteral("adg_carry_conflict"), 4, split);
    column->addWidget(split, 1);

    connectGuarded(btn_carry_preview, &QPushButton::clicked, this,
                   &CarryForwardPanel::btn_carry_previewClick);
    connectGuarded(btn_carry_run, &QPushButton::clicked, this,
                   &CarryForwardPanel::btn_carry_runClick);
    refresh();
}

void CarryForwardPanel::refresh() {
    // The source is fixed when refresh runs, so later changes to the session's unit are not seen
    // until the next refresh. The planning year, by contrast, is read live in readPlan.
    m_source = {session.cur_rule_year, session.cur_dep_id, session.cur_depyr_code};
    lab_carry_source->setText(
        m_source.depyrCode.isEmpty() ? QString() : QStringLiteral("來源：") + unitText(m_source));
    // A planning year of 0 leaves the label empty.
    lab_carry_target->setText(
        session.plan_year ? QStringLiteral("規劃學年：%1年").arg(session.plan_year) : QString());
    // Any earlier plan is dropped here, so the run button stays disabled until a new preview.
    clearPreview();
}

void CarryForwardPanel::clearPreview() {
    m_plan.reset();
    btn_carry_run->setEnabled(false);
    lab_carry_notice->clear();
    adg_carry_count->reset(0, countHeaders());
    adg_carry_conflict->reset(0, conflictHeaders());
}

std::optional<CarryForwardPlan> CarryForwardPanel::readPlan() {
    // Every refusal shows its own message and returns nullopt, so callers cannot tell which check
    // failed.
    if (m_source.depyrCode.isEmpty()) {
        prompt().message(QStringLiteral("請先點選單位!!"));
        return std::nullopt;
    }
    // The planning year is turned into text to compare it with the source year's text. For
    // example, plan_year 113 against source year "113" is refused.
    const QString year = QString::number(session.plan_year);
    if (m_source.year == year) {
        prompt().message(QStringLiteral("來源學年即為規劃學年，無須複製!!"));
        return std::nullopt;
    }
    // An empty depyrCode on the returned unit means the planning year has no matching unit.
    const CarryUnit target = counterpartUnit(dm, m_source, year);
    if (target.depyrCode.isEmpty()) {
        prompt().message(QStringLiteral("規劃學年沒有對應的單位，無法複製!!"));
        return std::nullopt;
    }
    const QString refusal = carryRefusal(dm, session, target);
    if (!refusal.isEmpty()) {
        prompt().message(refusal);
        return std::nullopt;
    }
    // The last argument is true only when the session's unit kind is exactly 院.
    return planCarryForward(dm, m_source, target, session.cur_unit_kind == QStringLiteral("院"));
}

void CarryForwardPanel::showPlan(const CarryForwardPlan& plan) {
    // The plan is stored first, so shownPlan always matches what the grids show.
    m_plan = plan;
    lab_carry_target->setText(QStringLiteral("規劃學年：") + unitText(plan.target));
    // One grid row per kind: kind i is written to grid row i + 1, from plan.counts[i].
    adg_carry_count->reset(carryKinds, countHeaders());
    for (int i = 0; i < carryKinds; ++i) {
        const CarryCount& count = plan.counts[size_t(i)];
        const QStringList cells = {carryKindName(CarryKind(i)), QString::number(count.source),
                                   QString::number(count.made), QString::number(count.kept),
                                   QString::number(count.left)};
        for (int c = 0; c < cells.size(); ++c)
            adg_carry_count->setCell(c, i + 1, cells[c]);
    }
    // The conflict grid gets one row per conflict below the header row.
    adg_carry_conflict->reset(int(plan.conflicts.size()), conflictHeaders());
    for (int row = 0; row < plan.conflicts.size(); ++row) {
        const CarryConflict& conflict = plan.conflicts[row];
        const QStringList cells = {carryKindName(conflict.kind), conflict.row, conflict.outcome,
                                   conflict.reason};
        for (int c = 0; c < cells.size(); ++c)
            adg_carry_conflict->setCell(c, row + 1, cells[c]);
    }
    adg_carry_count->fitColumns();
    adg_carry_conflict->fitColumns();
    // Run is enabled only when something will be made. A plan where every row is kept or skipped
    // shows the "nothing to copy" notice instead.
    btn_carry_run->setEnabled(plan.made() > 0);
    lab_carry_notice->setText(plan.made() > 0
                                  ? QStringLiteral("將新增%1筆資料").arg(plan.made())
                                  : QStringLiteral("規劃學年已有這些課規，沒有需要複製的資料"));
}

void CarryForwardPanel::btn_carry_previewClick() {
    // Cleared before planning, so a refusal leaves empty grids and a disabled run button.
    clearPreview();
    if (const std::optional<CarryForwardPlan> plan = readPlan())
        showPlan(*plan);
}

void CarryForwardPanel::btn_carry_runClick() {
    if (!m_plan || m_plan->made() == 0) {
        prompt().message(QStringLiteral("請先預覽!!"));
        return;
    }
    // Copied before the question, because showPlan below may replace m_plan and the comparison
    // must use what the user confirmed.
    const CarryForwardPlan shown = *m_plan;
    if (!prompt().question(QStringLiteral("確定將%1的課規複製至%2嗎??")
                               .arg(unitText(shown.source), unitText(shown.target))))
        return;
    // What the user saw must still hold: the rules may have changed since.
    const std::optional<CarryForwardPlan> now = readPlan();
    // A refusal at this point, for example because the planning year changed, clears the preview
    // and writes nothing.
    if (!now) {
        clearPreview();
        return;
    }
    // A different plan replaces the preview and nothing is written. The user has to confirm again
    // on the new grids.
    if (!now->sameAs(shown)) {
        showPlan(*now);
        prompt().message(QStringLiteral("資料已變動，請確認預覽後再複製!!"));
        return;
    }
    // On failure the preview is rebuilt from current data, so the grids show the present state
    // next to the message.
    if (!carryForward(dm, *now)) {
        btn_carry_previewClick();
        prompt().message(QStringLiteral("來源資料已變動，未複製任何資料，請重新預覽!!"));
        return;
    }
    // Clearing after success stops the same plan from being run twice.
    clearPreview();
    prompt().info(QStringLiteral("複製完成!!"));
    emit rulesCopied(now->target.year, now->target.depyrCode);
}

} // namespace kegui
