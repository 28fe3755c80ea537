#pragma once

#include "widgets/reportdoc.h"

namespace kegui {

class Dataset;

// The program summary template frxReport2: a boxed column of text rows read
// from rule_prt_tmp, laid out in one pass.
class SummaryReport {
public:
    QString Memo7;
    QString Memo1;
    QString lab_prt_data;
    QString Memo20;
    QString Memo9 = QStringLiteral("系所主管：");
    QString Memo18 = QStringLiteral("院　　長：");
    QString Memo16;
    QString Memo17;
    // Memo1 takes the height of its band.
    bool Memo1Stretch = false;

    // Lays the rows of `rows` (frxDBDataset3, column prt_memo) out in one pass.
    report::Document prepare(Dataset& rows);
};

} // namespace kegui
