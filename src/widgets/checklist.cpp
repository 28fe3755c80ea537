/*
 * Shows a Dataset's last result in a table with a check box in the first column of each row, and
 * reads the ticks and cell texts back by row. reload rebuilds every item from the dataset's
 * result. setColumns supplies the header texts and widths separately, and widens the table when
 * the result has fewer columns than the headers. Every cell is selectable and none is editable.
 */
#include "checklist.h"

#include "data/dataset.h"
#include "gridout.h"

#include <QHeaderView>

namespace kegui {
namespace {

// A value as the list shows it: NULL empty, numbers in their shortest form.
QString shown(const QVariant& value) {
    if (value.isNull())
        return {};
    // Doubles are shown with up to 15 significant digits, so 0.1 shows as "0.1" and not as a
    // longer binary expansion.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

CheckList::CheckList(const QString& objectName, Dataset& source, QWidget* parent)
    : QTableWidget(parent)
    , m_source(source) {
    setObjectName(objectName);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected, to be copied together.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    // A hidden key column is given width 0.
    horizontalHeader()->setMinimumSectionSize(0);
    new GridOut(this, GridOut::Captions::Header); // owned by the list
}

void CheckList::reload() {
    const ResultSet& result = m_source.result();
    // clearContents keeps the header items, and the row and column counts then follow the result.
    clearContents();
    setColumnCount(int(result.columns.size()));
    setRowCount(int(result.rows.size()));
    for (int row = 0; row < rowCount(); ++row) {
        const QVariantList& record = result.rows[row];
        for (int column = 0; column < columnCount(); ++column) {
            // A record shorter than the column list gives empty cells, because value() returns a
            // null variant when the index is out of range.
            auto* item = new QTableWidgetItem(shown(record.value(column)));
            // Only the item in the first column carries a check box, and each one starts unticked.
            if (column == 0) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            setItem(row, column, item);
        }
    }
}

void CheckList::setColumns(const QList<std::pair<QString, int>>& columns) {
    // A query without rows may come back without its column names.
    if (columnCount() < columns.size())
        setColumnCount(int(columns.size()));
    // Widths are in pixels; a width of 0 hides a column, which the constructor's minimum section
    // size allows.
    for (int column = 0; column < columns.size(); ++column) {
        setHorizontalHeaderItem(column, new QTableWidgetItem(columns[column].first));
        setColumnWidth(column, columns[column].second);
    }
}

// A row out of range has no item and reads as unticked.
bool CheckList::isTicked(int row) const {
    const QTableWidgetItem* first = item(row, 0);
    return first && first->checkState() == Qt::Checked;
}

void CheckList::setTicked(int row, bool ticked) {
    if (QTableWidgetItem* first = item(row, 0))
        first->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QString CheckList::caption(int row) const {
    const QTableWidgetItem* first = item(row, 0);
    return first ? first->text() : QString();
}

// Sub-item 0 is table column 1, because column 0 holds the caption.
QString CheckList::subItem(int row, int index) const {
    const QTableWidgetItem* cell = item(row, index + 1);
    return cell ? cell->text() : QString();
}

QString CheckList::header(int column) const {
    const QTableWidgetItem* head = horizontalHeaderItem(column);
    return head ? head->text() : QString();
}

} // namespace kegui
