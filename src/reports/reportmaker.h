#pragma once

#include "data/session.h"
#include "data/subjectkey.h"
#include "detailreport.h"
#include "summaryreport.h"
#include "widgets/reportdoc.h"

#include <QStringList>
#include <functional>

namespace kegui {

class TDM;

// The rule definition's fields a summary reads.
struct RuleBasics {
    QString graduateCredit;
    QString mustCredit;
    QString generalCredit;
    QString memo;
    QString engMemo;
};

// What the reports of a unit read besides its tables: the planning context,
// the unit's names and type letter, and its rule definition.
struct ReportUnit {
    QString rule_year;
    QString dep_id;
    QString depyr_code;
    QString unit_kind;
    QString s1_class;
    UnitNames names;
    RuleBasics basics;
};

// Composes the program detail sheet and the program summary of a unit with
// the reports' statements, and lays them out. The report page prints through
// one; the batch print makes every report of a year through another.
class ReportMaker {
public:
    explicit ReportMaker(TDM& dm);

    // A subject's prerequisite and group texts on the detail sheet; by
    // default the subject sheet's statements on q_tmp1.
    std::function<QString(const SubjectKey&)> describePrerequisites;
    std::function<QString(const SubjectKey&)> describeGroups;

    // The two templates with the texts they keep between prints.
    DetailReport frxReport1;
    SummaryReport frxReport2;

    // Reads the server's date for the detail sheet (a print's first step).
    void detailDate();
    // The detail sheet of the program chosen as "id:name"; `statement`
    // receives the detail statement sent.
    report::Document detail(const ReportUnit& unit, const QString& choice,
                            QString* statement = nullptr);
    // The summary: its lines composed, then stored in rule_prt_tmp, read
    // back and laid out.
    report::Document summary(const ReportUnit& unit);
    QStringList summaryText(const ReportUnit& unit);
    report::Document summaryDocument(const QStringList& text);

private:
    // The row hook of q_det_prt: the per-row texts of the detail sheet.
    void q_det_prtAfterScroll();
    QString detailStatement(const QString& programId) const;
    void detailHeadings(const QString& programName);
    void composeCollege(QStringList& text);
    void composeDepartment(QStringList& text);
    // The numbered items of a program list opened on q_tmp.
    QStringList programItems(const QString& sql, bool withNote, bool creditRange);
    QString programsByType(const QString& must, const QString& type) const;
    QString unitWhere() const;

    TDM& dm;
    // The unit of the print under way.
    ReportUnit m_unit;
};

} // namespace kegui
