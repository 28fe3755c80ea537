#pragma once

#include "data/tablefile.h"

#include <QObject>

class QAction;
class QTableWidget;

namespace kegui {

// What takes a grid's contents out: the actions 複製 (Ctrl+C), 匯出 CSV… and
// 匯出 Excel… in the grid's context menu. Hidden columns (and those of width
// 0) are left out; the captions are the grid's own.
class GridOut final : public QObject {
    Q_OBJECT
public:
    // Where the grid keeps its captions: its row 0 (StringGrid) or its
    // column header (CheckList).
    enum class Captions { FirstRow, Header };

    GridOut(QTableWidget* grid, Captions captions);

    // The grid as exported: captions, widths and every data row that holds
    // any text, grid texts that are plain numbers as numbers.
    ExportTable table() const;
    // The selected cells, or the whole grid with its captions when nothing
    // is selected, as tab-separated lines.
    QString copiedText() const;

    void copy();
    void exportCsv();
    void exportXlsx();

private:
    QList<int> shownColumns() const;
    int firstDataRow() const;
    QStringList rowTexts(int row, const QList<int>& columns) const;
    // The texts of the rows below the captions that hold any text.
    QList<QStringList> dataRows(const QList<int>& columns) const;
    QStringList captions(const QList<int>& columns) const;
    QAction* addAction(const char* name, const QString& text);
    // Asks for the file through the Prompt and writes it; a failure is shown.
    void exportTo(const QString& caption, const QString& suffix, const QString& filter,
                  QString (*write)(const QList<ExportTable>&, const QString&));

    QTableWidget* m_grid;
    Captions m_captions;
};

} // namespace kegui
