/*
 * Drives the rule sheets the way a user does: logs in and enters a unit, picks chooser entries by
 * key, reads grid columns and list texts, and opens one subject on the subject sheet. Clicks and
 * picks are made by emitting the widgets' signals through act(). showSubject clears the prompt and
 * the statement log last, so a test sees only what follows.
 */
#include "sheets.h"

#include "rules/subjectdetailpage.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace kegui::test {

void enterUnit(AppFixture& fx, const QString& depyr, const QString& ruleYear) {
    // A failed QVERIFY returns from this helper only, not from the calling test.
    QVERIFY(fx.loginAsAdmin());
    QVERIFY(fx.chooseUnit(depyr, ruleYear));
}

void chooseEntry(QComboBox* box, const QString& key) {
    int index = -1;
    // The loop does not break, so with several matches the last one wins. The ':' stops key "1"
    // from matching "12:…".
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(key + QLatin1Char(':')))
            index = i;
    QVERIFY2(index >= 0, qPrintable(key));
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so the signal is emitted as a user's pick
    // would emit it.
    act([box, index] { emit box->activated(index); });
}

QStringList gridColumn(const StringGrid* grid, int column) {
    QStringList cells;
    // Row 0 is the header row, so the cells start at row 1.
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

void showSubject(AppFixture& fx, SubjectDetailPage* page, const QString& programId,
                 const QString& name) {
    chooseEntry(page->cmb_program_id, programId);
    fx.prompt().clear();
    // indexOf counts from grid row 1, so adding 1 gives the grid row. A name that is not found
    // gives -1 + 1 = 0, which fails the check below.
    const int row = int(gridColumn(page->adg_bs_det, 2).indexOf(name)) + 1;
    QVERIFY2(row > 0, qPrintable(name));
    act([page, row] { emit page->adg_bs_det->clickCell(row, 2); });
    QCOMPARE(page->e_subject_name->text(), name);
    fx.prompt().clear();
    fx.dm().clearStatementLog();
}

} // namespace kegui::test
