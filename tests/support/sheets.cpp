#include "sheets.h"

#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QListWidget>

namespace kegui::test {

void enterUnit(AppFixture& fx, const QString& depyr, const QString& ruleYear) {
    QVERIFY(fx.loginAsAdmin());
    QVERIFY(fx.chooseUnit(depyr, ruleYear));
}

void chooseEntry(QComboBox* box, const QString& key) {
    int index = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(key + QLatin1Char(':')))
            index = i;
    QVERIFY2(index >= 0, qPrintable(key));
    box->setCurrentIndex(index);
    act([box, index] { emit box->activated(index); });
}

QStringList gridColumn(const StringGrid* grid, int column) {
    QStringList cells;
    for (int row = 1; row < grid->rowCount(); ++row)
        cells << grid->cell(column, row);
    return cells;
}

QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace kegui::test
