#pragma once

#include <QStringList>
#include <QWidget>
#include <initializer_list>

class QComboBox;
class QLineEdit;

namespace kegui {

// Keeps each edit wide enough to show a ten-digit key whole.
void showWholeKeys(std::initializer_list<QLineEdit*> edits);

class TDM;
struct Session;

// A page or sub-page of the main window. It holds the handlers of its own
// controls; what it must make another page do is a signal the window connects,
// and what it must read from another page is a source the window lends it.
class Page : public QWidget {
    Q_OBJECT
public:
    Page(TDM& dm, Session& session, const QString& objectName);

protected:
    TDM& dm;
    Session& session;
};

// Shows or hides the tab of `page` in its page control.
void setTabShown(QWidget* page, bool shown);
bool isTabShown(QWidget* page);
// Turns a page control to `page` without running its change handler, as when
// the program itself changes the page.
void turnTo(QWidget* page);

// Replaces the entries of a chooser; none is chosen until the user chooses.
void replaceChoices(QComboBox* chooser, const QStringList& entries);

} // namespace kegui
