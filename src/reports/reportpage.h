#pragma once

#include "detailreport.h"
#include "reportdoc.h"
#include "summaryreport.h"
#include "widgets/page.h"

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
    explicit ReportPage(Tf_rule_bs& window);
    ~ReportPage() override;

    QLabel* Label31 = nullptr;
    QComboBox* cmb_bs_prt = nullptr;
    ColorButton* ColorButton18 = nullptr;
    ColorButton* ColorButton19 = nullptr;
    QComboBox* cmb_prt_type = nullptr;
    QLabel* Label39 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* show1 = nullptr;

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
    QString contextText(QComboBox* box) const;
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
