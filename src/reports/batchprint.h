#pragma once

#include "reportmaker.h"

#include <QList>
#include <QString>

namespace kegui {

class TDM;

// Which units a batch print covers: the unit shown, every unit of its
// college, or every unit of the year the user may see.
enum class BatchScope { Unit, College, Year };

struct BatchRequest {
    QString year;
    BatchScope scope = BatchScope::Unit;
    // The unit shown (for Unit, and for College unless collegeCode is set).
    QString depyrCode;
    // The college's unit code, for College.
    QString collegeCode;
    // Who asks: the planning tree's rule of which units one may see.
    QString userIsAdmin;
    QString userIdent;
    bool details = true;
    bool summaries = true;
    QString folder;
};

// One report of a batch and how it went.
struct BatchItem {
    ReportUnit unit;
    // The class as the tree names it.
    QString unitName;
    // Empty for a summary.
    QString programId;
    QString programName;
    // The file's name in the folder.
    QString file;
    int pages = 0;
    bool made = false;
    // Why it was not made.
    QString failure;
};

// Makes the detail sheets and summaries of many units into one folder, one
// PDF a report, with the reports' own statements, one report a step: the
// window runs a step between events, kegui-report one after another. A PDF
// is written beside its name and put in place once whole, so a batch
// stopped between steps leaves only complete files.
class BatchPrint {
public:
    BatchPrint(TDM& dm, BatchRequest request);

    // Lists the units in scope and the reports to make of them. A unit the
    // master table does not place is listed as failed.
    void plan();
    const QList<BatchItem>& items() const { return m_items; }
    // The position of the next report to make; items().size() when done.
    int next() const { return m_next; }
    bool finished() const { return m_next >= m_items.size(); }
    // Makes the next report and writes its file; a failure is kept with the
    // item and the batch goes on.
    void makeNext();
    int madeCount() const;
    QList<BatchItem> failures() const;
    // Writes index.csv: unit, program, file and pages of each report made.
    // Returns why it could not, or an empty text.
    QString writeIndex() const;

    static QString indexName() { return QStringLiteral("index.csv"); }

private:
    struct Unit {
        QString depyrCode;
        QString depCode;
        QString name;
        QString s1Class;
        // The college above the unit in the tree: its year unit code and its
        // unit code (empty when the tree does not list it).
        QString collegeDepyrCode;
        QString collegeCode;
    };
    QList<Unit> unitsInScope();
    // The unit's context, names and rule definition as stored.
    bool describe(const Unit& unit, ReportUnit& out);
    void addReports(const Unit& unit, const ReportUnit& context);
    QString fileName(const ReportUnit& unit, const QString& last);

    TDM& dm;
    BatchRequest m_request;
    ReportMaker m_maker;
    QList<BatchItem> m_items;
    QStringList m_names;
    int m_next = 0;
};

} // namespace kegui
