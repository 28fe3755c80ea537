/*
 * A read-only QTableWidget whose cells are addressed as (column, row), the reverse of
 * QTableWidget's own (row, column) order. Row 0 acts as the header row, and its items get bold
 * text and a light green background when first created. setCell creates items on demand and drops
 * positions outside the grid, while cell returns an empty string where no item exists. reset and
 * fill rebuild the grid in a fixed order: empty the texts, set the row count to data rows plus
 * one, write the headers, then, for fill, walk the dataset from its first record.
 */
#include "stringgrid.h"

#include "data/dataset.h"
#include "gridout.h"

#include <QHeaderView>

namespace kegui {

// The single starting row is the header row; Qt's own headers are hidden because row 0 takes their
// place.
StringGrid::StringGrid(const QString& objectName, int columns, QWidget* parent)
    : QTableWidget(1, columns, parent) {
    setObjectName(objectName);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected, to be copied together.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Created with the grid as parent and told that captions sit in the first row.
    new GridOut(this, GridOut::Captions::FirstRow); // owned by the grid
    // Clicks are re-emitted as the grid's own signals, still in (row, column) order.
    connect(this, &QTableWidget::cellClicked, this, &StringGrid::clickCell);
    connect(this, &QTableWidget::cellDoubleClicked, this, &StringGrid::dblClickCell);
}

QString StringGrid::cell(int column, int row) const {
    const QTableWidgetItem* entry = item(row, column);
    return entry ? entry->text() : QString();
}

// Writes outside the grid do nothing: on a 5-column grid, setCell(5, 0, …) is dropped, so extra
// headers or extra row texts are lost silently.
void StringGrid::setCell(int column, int row, const QString& text) {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    QTableWidgetItem* entry = item(row, column);
    if (!entry) {
        entry = new QTableWidgetItem; // owned by the table
        // Styling is decided only when the item is created, so header formatting stays in row 0
        // even when swapRows moves texts around.
        if (row == 0) {
            QFont bold = font();
            bold.setBold(true);
            entry->setFont(bold);
            entry->setBackground(QColor(0xE8, 0xF5, 0xE9));
        }
        setItem(row, column, entry);
    }
    entry->setText(text);
}

void StringGrid::setHeaders(const QStringList& headers) {
    for (int column = 0; column < headers.size(); ++column)
        setCell(column, 0, headers[column]);
}

// Items are kept, not deleted, so formatting such as the header style or a foreground colour set
// by a page survives a clear.
void StringGrid::clearCells() {
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < columnCount(); ++column)
            if (QTableWidgetItem* entry = item(row, column))
                entry->setText(QString());
}

void StringGrid::reset(int dataRows, const QStringList& headers) {
    clearCells();
    // For example, reset(3, headers) gives 4 rows. Rows added here have no items until setCell
    // writes to them.
    setRowCount(dataRows + 1);
    setHeaders(headers);
}

void StringGrid::fill(Dataset& rows, const QStringList& headers,
                      const std::function<QStringList()>& cellsOfRow) {
    // The cursor and the grid row move together: after first(), grid row 1 takes record 1, and
    // each step calls next(). cellsOfRow reads whatever record the dataset currently stands on.
    reset(rows.recordCount(), headers);
    rows.first();
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next()) {
        const QStringList cells = cellsOfRow();
        for (int column = 0; column < cells.size(); ++column)
            setCell(column, row, cells[column]);
    }
}

void StringGrid::fitColumns() {
    resizeColumnsToContents();
}

void StringGrid::setLineColor(const QColor& color) {
    setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; }").arg(color.name()));
}

// Goes through cell and setCell, so missing items read as empty text and get created when written.
void StringGrid::swapRows(int rowA, int rowB, int fromColumn) {
    for (int column = fromColumn; column < columnCount(); ++column) {
        const QString a = cell(column, rowA);
        setCell(column, rowA, cell(column, rowB));
        setCell(column, rowB, a);
    }
}

// Keeps the current column, or uses column 0 when there is none (currentColumn gives −1).
void StringGrid::setCurrentGridRow(int row) {
    setCurrentCell(row, qMax(0, currentColumn()));
}

} // namespace kegui
