#pragma once

#include "widgets/reportdoc.h"

#include <QStringList>

namespace kegui {

class Dataset;

// The program detail template frxReport1: its run-time texts, kept between
// prints, and its bands laid out over the rows of q_det_prt.
class DetailReport {
public:
    // Title band.
    QString Memo23;
    QString lab_prt_data;
    QString Memo20;
    QString Memo9 = QStringLiteral("系所主管：");
    QString Memo18 = QStringLiteral("院　　長：");
    QString Memo1;
    QString Memo14;
    QString Memo15;
    // Page header: Memo4, Memo21, Memo5, Memo6, Memo8, Memo7, Memo24, Memo12, Memo10.
    QStringList headings;
    // Group header, set by the row hook.
    QString Memo2;
    // Per-row texts set by the row hook.
    QString Memo13;
    QString Memo25;
    // Footer and page footer.
    QString Memo19;
    QString Memo16;
    QString Memo17;

    // Lays the report out in two passes over `rows` (frxDBDataset1); the
    // dataset's row hook runs on every move, in both passes.
    report::Document prepare(Dataset& rows);

    // The memo text with every [frxDBDataset1."field"] replaced by the
    // current record's value.
    static QString expand(const QString& text, const Dataset& rows);
};

} // namespace kegui
