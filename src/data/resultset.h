#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace kegui {

// The rows one statement returned. Values are QVariant: null, qlonglong,
// double or QString (dates arrive as text in ISO form).
struct ResultSet {
    QStringList columns;
    QList<QVariantList> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    // Index of a column by name, ignoring case as SQL Server does; -1 if absent.
    int columnIndex(const QString& name) const {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

} // namespace kegui
