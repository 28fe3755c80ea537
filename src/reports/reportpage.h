#pragma once

#include "data/session.h"
#include "data/subjectkey.h"
#include "reportmaker.h"
#include "widgets/page.h"
#include "widgets/reportdoc.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kegui {

class ColorButton;

// The report tab Tab_prt: the program chooser and the buttons that print the
// program detail sheet and the program summary.
class ReportPage : public Page {
    Q_OBJECT
public:
    ReportPage(TDM& dm, Session& session);

    // What the rule definition page shows now (perhaps not saved yet).
    using RuleBasics = kegui::RuleBasics;

    // Lent by the window: the unit strip as it reads now, the rule definition
    // page's fields, and a subject's prerequisite and group texts as the
    // subject sheet describes them.
    std::function<UnitNames()> unitNames;
    std::function<RuleBasics()> ruleBasics;
    std::function<QString(const SubjectKey&)> describePrerequisites;
    std::function<QString(const SubjectKey&)> describeGroups;

    QLabel* Label31 = nullptr;
    QComboBox* cmb_bs_prt = nullptr;
    ColorButton* ColorButton18 = nullptr;
    ColorButton* ColorButton19 = nullptr;
    QComboBox* cmb_prt_type = nullptr;
    QLabel* Label39 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* show1 = nullptr;
    // 整批列印: which units, which reports, and the button that asks for the
    // folder and makes them.
    QComboBox* cmb_batch_scope = nullptr;
    QCheckBox* chk_batch_detail = nullptr;
    QCheckBox* chk_batch_summary = nullptr;
    ColorButton* btn_batch_prt = nullptr;

    // Shows `text` in show1; an empty text hides and empties it.
    void showNotice(const QString& text);

    // Composes the two reports with the templates they keep between prints.
    ReportMaker maker;

    // Where a prepared report goes: the print preview, or what a test puts
    // in its place.
    std::function<void(const report::Document&)> preview;

    void ColorButton18Click();
    void ColorButton19Click();
    void cmb_bs_prtChange() {}
    void cmb_prt_typeChange() {}
    // Makes every report in scope into a chosen folder, with a progress
    // dialog that can stop it between reports.
    void btn_batch_prtClick();

signals:
    // After each report of a batch print: how many of how many are done.
    void batchStepped(int done, int total);

private:
    // The unit shown, as its strip and rule definition read now.
    ReportUnit shownUnit() const;
};

} // namespace kegui
