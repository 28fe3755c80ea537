/*
 * GridOut is a child object of a QTableWidget. It adds copy, CSV-export and Excel-export actions
 * to the grid and shows them as the grid's context menu, each connected through the error
 * boundary. An event filter also catches Ctrl+C. Both copy and export start from shownColumns and
 * read cell texts through rowTexts. table() builds the export model from the captions, the column
 * widths and every row that holds text. copiedText() builds tab-separated lines from the
 * selection, or from the whole grid when nothing shown is selected. exportTo asks for a path, adds
 * a missing suffix, writes the file and shows any failure.
 */
#include "gridout.h"

#include "guarded.h"
#include "prompt.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTableWidget>
#include <algorithm>

namespace kegui {
namespace {

// ShortcutOverride is matched too, because the shortcut system sends it before the KeyPress.
bool isCopyKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy);
}

// Sorts, then drops adjacent repeats; for example {3, 1, 3} becomes {1, 3}.
template <typename T> QList<T> sortedUnique(QList<T> values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

} // namespace

GridOut::GridOut(QTableWidget* grid, Captions captions)
    : QObject(grid)
    , m_grid(grid)
    , m_captions(captions) {
    setObjectName(QStringLiteral("gridOut"));
    // With this policy the grid's own actions, added in addAction, form its right-click menu.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction* copyAction = addAction("gridCopy", QStringLiteral("複製"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    connectGuarded(copyAction, &QAction::triggered, this, [this] { copy(); });
    connectGuarded(addAction("gridExportCsv", QStringLiteral("匯出 CSV…")), &QAction::triggered,
                   this, [this] { exportCsv(); });
    connectGuarded(addAction("gridExportXlsx", QStringLiteral("匯出 Excel…")), &QAction::triggered,
                   this, [this] { exportXlsx(); });
    // The view copies only its current cell on Ctrl+C; the grid takes the
    // key before the view sees it.
    filterGuarded(grid, [this](QEvent* event) {
        if (!isCopyKey(event))
            return false;
        if (event->type() == QEvent::KeyPress)
            copy();
        // Accepting the override keeps the copy action's own Ctrl+C shortcut from firing, so the
        // copy runs once, on the KeyPress that follows.
        event->accept();
        return true;
    });
}

QAction* GridOut::addAction(const char* name, const QString& text) {
    auto* action = new QAction(text, m_grid); // owned by the grid
    action->setObjectName(QString::fromLatin1(name));
    m_grid->addAction(action);
    return action;
}

QList<int> GridOut::shownColumns() const {
    QList<int> columns;
    // A column of width 0 counts as hidden, just like a hidden one.
    for (int column = 0; column < m_grid->columnCount(); ++column)
        if (!m_grid->isColumnHidden(column) && m_grid->columnWidth(column) > 0)
            columns << column;
    return columns;
}

int GridOut::firstDataRow() const {
    // With captions in row 0, data starts at row 1.
    return m_captions == Captions::FirstRow ? 1 : 0;
}

QStringList GridOut::rowTexts(int row, const QList<int>& columns) const {
    QStringList texts;
    for (int column : columns) {
        const QTableWidgetItem* entry = m_grid->item(row, column);
        // A cell without an item gives an empty text, so the list always has one text per column.
        texts << (entry ? entry->text() : QString());
    }
    return texts;
}

QStringList GridOut::captions(const QList<int>& columns) const {
    if (m_captions == Captions::FirstRow)
        return rowTexts(0, columns);
    QStringList texts;
    for (int column : columns)
        texts << m_grid->model()->headerData(column, Qt::Horizontal).toString();
    return texts;
}

QList<QStringList> GridOut::dataRows(const QList<int>& columns) const {
    QList<QStringList> rows;
    for (int row = firstDataRow(); row < m_grid->rowCount(); ++row) {
        QStringList texts = rowTexts(row, columns);
        // Rows that are empty in every shown column are dropped; when no column is shown, all_of
        // on an empty list is true and every row is dropped.
        if (!std::all_of(texts.begin(), texts.end(), [](const QString& t) { return t.isEmpty(); }))
            rows << texts;
    }
    return rows;
}

ExportTable GridOut::table() const {
    const QList<int> columns = shownColumns();
    ExportTable out;
    out.name = m_grid->objectName();
    const QStringList heads = captions(columns);
    // heads holds one caption per column, in the same order, so both are read by the same index.
    for (int i = 0; i < columns.size(); ++i)
        out.columns.append({heads[i], m_grid->columnWidth(columns[i])});
    for (const QStringList& texts : dataRows(columns)) {
        QVariantList values;
        for (const QString& text : texts)
            values << numberOrText(text);
        out.rows.append(values);
    }
    return out;
}

QString GridOut::copiedText() const {
    const QList<int> shown = shownColumns();
    QList<int> rows;
    QList<int> columns;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes()) {
        // Selected cells in hidden or zero-width columns are ignored.
        if (!shown.contains(index.column()))
            continue;
        rows << index.row();
        columns << index.column();
    }
    QList<QStringList> lines;
    // Nothing selected, or only ignored cells, copies the captions line followed by every
    // non-empty data row.
    if (rows.isEmpty()) {
        lines << captions(shown) << dataRows(shown);
    } else {
        // The copy covers every row by every column that has a selected cell: selecting (2,1) and
        // (4,3) copies rows 2 and 4 by columns 1 and 3, four cells in all, including the
        // unselected (2,3) and (4,1).
        columns = sortedUnique(columns);
        for (int row : sortedUnique(rows))
            lines << rowTexts(row, columns);
    }
    return tabSeparated(lines);
}

void GridOut::copy() {
    QGuiApplication::clipboard()->setText(copiedText());
}

void GridOut::exportCsv() {
    exportTo(QStringLiteral("匯出 CSV"), QStringLiteral("csv"), QStringLiteral("CSV (*.csv)"),
             &writeCsv);
}

void GridOut::exportXlsx() {
    exportTo(QStringLiteral("匯出 Excel"), QStringLiteral("xlsx"), QStringLiteral("Excel (*.xlsx)"),
             &writeXlsx);
}

void GridOut::exportTo(const QString& caption, const QString& suffix, const QString& filter,
                       QString (*write)(const QList<ExportTable>&, const QString&)) {
    QString path =
        prompt().saveFileName(caption, m_grid->objectName() + QLatin1Char('.') + suffix, filter);
    // An empty path writes nothing.
    if (path.isEmpty())
        return;
    // "report" becomes "report.csv", while "report.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    const QString reason = write({table()}, path);
    // The writer returns an empty text on success; anything else is the reason, shown with the
    // path.
    if (!reason.isEmpty())
        prompt().warning(QStringLiteral("無法寫入檔案：") + path + QStringLiteral("\n\r") + reason);
}

} // namespace kegui
