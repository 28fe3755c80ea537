#pragma once

#include <QTableWidget>
#include <functional>

namespace kegui {

class Dataset;

// A text grid addressed as (column, row) whose row 0 is the header row, as
// the pages read their grids. Cells are never edited in place.
class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    StringGrid(const QString& objectName, int columns, QWidget* parent = nullptr);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    // Writes the header texts into row 0.
    void setHeaders(const QStringList& headers);
    // Empties every cell, the header row included; the row count stays.
    void clearCells();
    // Empties the grid and makes it a header row of `headers` above
    // `dataRows` empty rows.
    void reset(int dataRows, const QStringList& headers);
    // Refills the grid from all rows of `rows`: empties it, makes one grid row
    // per data row below the header row, writes `headers`, then, with `rows`
    // standing on each row in turn, writes the texts `cellsOfRow` gives from
    // column 0 on.
    void fill(Dataset& rows, const QStringList& headers,
              const std::function<QStringList()>& cellsOfRow);
    void fitColumns();
    void setLineColor(const QColor& color);
    // Exchanges the texts of two rows from `fromColumn` to the last column.
    void swapRows(int rowA, int rowB, int fromColumn = 0);

    int currentGridRow() const { return currentRow(); }
    void setCurrentGridRow(int row);

signals:
    // A click on a cell, data rows and the header row alike.
    void clickCell(int row, int column);
    void dblClickCell(int row, int column);
};

} // namespace kegui
