#pragma once

#include <QTableWidget>
#include <utility>

namespace kegui {

class Dataset;

// A check list bound to a dataset: one row per record of the dataset's last
// query, the first field as the row's caption (with its check box) and the
// other fields as sub-items 0, 1, 2, ... Reloading rebuilds the rows unticked.
class CheckList : public QTableWidget {
    Q_OBJECT
public:
    CheckList(const QString& objectName, Dataset& source, QWidget* parent = nullptr);

    // Rebuilds the rows from the bound dataset.
    void reload();
    // Header texts and widths of the columns, in order.
    void setColumns(const QList<std::pair<QString, int>>& columns);

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    QString caption(int row) const;
    QString subItem(int row, int index) const;
    QString header(int column) const;

private:
    Dataset& m_source;
};

} // namespace kegui
