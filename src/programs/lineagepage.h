#pragma once

#include "widgets/page.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kegui {

class StringGrid;

// TabSheet1 "跨年度相同學程維護": the unit's programs across rule years, each
// with the program it continues.
class LineagePage : public Page {
    Q_OBJECT
public:
    LineagePage(TDM& dm, Session& session);

    QWidget* Panel30 = nullptr;
    QPushButton* btn_dna = nullptr;
    QWidget* Panel31 = nullptr;
    QLineEdit* prg_id = nullptr;
    QLineEdit* prg_name = nullptr;
    QLineEdit* prg_dna = nullptr;
    QLineEdit* prg_dnaname = nullptr;
    QLineEdit* Edtident = nullptr;
    QComboBox* CmdDna = nullptr;
    QPushButton* Button2 = nullptr;
    StringGrid* adg_dna = nullptr;

    // Lists the unit's programs of every year it is traced to.
    void btn_dnaClick();
    void adg_dnaClickCell(int row, int column);
    // Points the picked program at the inherited program chosen in CmdDna.
    void Button2Click();

    // Empties the sheet; every context change starts it afresh.
    void clear_lineage_sheet();
};

} // namespace kegui
