#pragma once

#include "data/session.h"
#include "data/subjectkey.h"
#include "detailreport.h"
#include "summaryreport.h"
#include "widgets/page.h"
#include "widgets/reportdoc.h"

#include <functional>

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
    struct RuleBasics {
        QString graduateCredit;
        QString mustCredit;
        QString generalCredit;
        QString memo;
        QString engMemo;
    };

    // Lent by the window: the unit strip as it reads now, the rule definition
    // page's fields, and a subject's prerequisite and group texts as the
    // subject sheet describes them.
    std::function<UnitNames()> unitNames;
    std::function<RuleBasics()> ruleBasics;
    std::function<QString(const SubjectKey&)> describePrerequisites;
    std::function<QString(const SubjectKey&)> describeGroups;
    ~ReportPage() override;

    QLabel* Label31 = nullptr;
    QComboBox* cmb_bs_prt = nullptr;
    ColorButton* ColorButton18 = nullptr;
    ColorButton* ColorButton19 = nullptr;
    QComboBox* cmb_prt_type = nullptr;
    QLabel* Label39 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* show1 = nullptr;

    // Shows `text` in show1; an empty text hides and empties it.
    void showNotice(const QString& text);

    // The two templates with the texts they keep between prints.
    DetailReport frxReport1;
    SummaryReport frxReport2;

    // Where a prepared report goes: the print preview, or what a test puts
    // in its place.
    std::function<void(const report::Document&)> preview;

    void ColorButton18Click();
    void ColorButton19Click();
    void cmb_bs_prtChange() {}
    void cmb_prt_typeChange() {}
    // The row hook of q_det_prt: the per-row texts of the detail sheet.
    void q_det_prtAfterScroll();

private:
    QString detailStatement(const QString& programId) const;
    void detailHeadings(const QString& programName);
    void composeCollege(QStringList& text);
    void composeDepartment(QStringList& text);
    // The numbered items of a program list opened on q_tmp.
    QStringList programItems(const QString& sql, bool withNote, bool creditRange);
    QString programsByType(const QString& must, const QString& type) const;
    QString unitWhere() const;
};

} // namespace kegui
