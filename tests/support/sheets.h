#pragma once

#include "fixture.h"

#include <QStringList>

class QComboBox;
class QListWidget;

namespace kegui {
class StringGrid;
class SubjectDetailPage;
} // namespace kegui

namespace kegui::test {

// Logs in as the first administrator and picks the unit in the tree of the
// rule year, as every sheet test starts.
void enterUnit(AppFixture& fx, const QString& depyr,
               const QString& ruleYear = QStringLiteral("115"));

// Picks the "key:name" entry of a chooser as the user does (the last one
// when several start so); fails the test when there is none.
void chooseEntry(QComboBox* box, const QString& key);

// The cells of a grid column below its header row.
QStringList gridColumn(const StringGrid* grid, int column);

// The texts of a list's entries, in order.
QStringList itemTexts(const QListWidget* list);

// Picks the program on the subject sheet and clicks the row of the subject
// named `name`, then starts the prompt and the statement log afresh.
void showSubject(AppFixture& fx, SubjectDetailPage* page, const QString& programId,
                 const QString& name);

} // namespace kegui::test
