/*
 * Drives the add, update and delete cycle of an edit form: which fields are emptied, opened,
 * closed or disabled, which buttons are live, and a snapshot that undoes an update. Each start
 * call sets mode and runs a fixed sequence of steps. finish closes the fields, restores the idle
 * buttons and returns to Idle, and cancel undoes before it finishes. An update also keeps the row
 * from storedRow, so changedByOthers can tell whether the record changed meanwhile.
 * EnterMovesFocus makes Return and Enter move to the next tab stop.
 */
#include "editpanel.h"

#include "widgets/guarded.h"
#include "widgets/prompt.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kegui {
namespace {

// The same colours go into all three colour groups, so a disabled or unfocused field keeps the
// look.
void applyLook(QWidget* field, const QColor& base) {
    QPalette palette = field->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Button, base); // face of a closed combo box
        palette.setColor(group, QPalette::Text, EditPanel::textColor);
        palette.setColor(group, QPalette::ButtonText, EditPanel::textColor);
    }
    field->setPalette(palette);
}

// A button left null in Buttons is skipped.
void setButton(QAbstractButton* button, bool enabled) {
    if (button)
        button->setEnabled(enabled);
}

} // namespace

EditPanel::EditPanel(QObject* parent, const Buttons& buttons, Fields fields, QWidget* firstField)
    : QObject(parent)
    , m_buttons(buttons)
    , m_fields(std::move(fields))
    , m_firstField(firstField) {
    // Without its own restore list, cancelling an update writes back every remembered field.
    if (m_fields.restore.isEmpty())
        m_fields.restore = m_fields.remember;
    // When ErrorBoundary reports a failure, recover sets the buttons back to match the mode.
    connect(&ErrorBoundary::instance(), &ErrorBoundary::failed, this, &EditPanel::recover);
}

// The clearTo fields are set after the plain ones, so a field in both lists ends with its clearTo
// text. The clear hook runs last.
void EditPanel::clearStep() {
    for (QWidget* field : std::as_const(m_fields.clear))
        empty(field);
    for (const auto& [field, text] : std::as_const(m_fields.clearTo))
        setText(field, text);
    if (hooks.clear)
        hooks.clear();
}

void EditPanel::editableStep() {
    for (QWidget* field : std::as_const(m_fields.open))
        open(field);
    for (QWidget* field : std::as_const(m_fields.white))
        setEditableLook(field);
    if (hooks.editable)
        hooks.editable();
}

// Fields in readOnly become read-only if they are text edits and are disabled otherwise. Fields in
// disable are always disabled. Both lists get the read-only colours.
void EditPanel::readOnlyStep() {
    for (QWidget* field : std::as_const(m_fields.readOnly)) {
        close(field);
        setReadOnlyLook(field);
    }
    for (QWidget* field : std::as_const(m_fields.disable)) {
        field->setEnabled(false);
        setReadOnlyLook(field);
    }
    if (hooks.readOnly)
        hooks.readOnly();
}

// The texts are kept in the order of the remember list, which restoreStep uses to find each
// field's text.
void EditPanel::rememberStep() {
    m_snapshot.clear();
    for (const QWidget* field : std::as_const(m_fields.remember))
        m_snapshot.append(text(field));
}

void EditPanel::restoreStep() {
    // The snapshot is keyed by the remember list; restore writes back the
    // fields it names, which may be fewer.
    for (QWidget* field : std::as_const(m_fields.restore)) {
        // A field missing from the remember list, or past the end of the snapshot, is left
        // unchanged.
        const qsizetype at = m_fields.remember.indexOf(field);
        if (at >= 0 && at < m_snapshot.size())
            setText(field, m_snapshot.at(at));
    }
}

// m_editing records that the edit buttons are showing, and recover reads it.
void EditPanel::editButtonsStep() {
    m_editing = true;
    setButton(m_buttons.add, false);
    setButton(m_buttons.upd, false);
    setButton(m_buttons.del, false);
    setButton(m_buttons.sure, true);
    setButton(m_buttons.cls, true);
}

void EditPanel::idleButtonsStep() {
    m_editing = false;
    setButton(m_buttons.add, true);
    setButton(m_buttons.upd, true);
    setButton(m_buttons.del, true);
    setButton(m_buttons.sure, false);
    setButton(m_buttons.cls, false);
}

// Adding empties the fields before opening them, then focuses the first field.
void EditPanel::startAdd() {
    mode = Adding;
    clearStep();
    editableStep();
    editButtonsStep();
    if (m_firstField)
        m_firstField->setFocus();
}

// Only the exact text "false" in found refuses. Any other value, including an empty one, lets the
// update go on.
bool EditPanel::refusesUpdate() const {
    if (found != QLatin1String("false"))
        return false;
    prompt().message(msg_no_update);
    return true;
}

bool EditPanel::refusesDelete() const {
    if (found != QLatin1String("false"))
        return false;
    prompt().message(msg_no_delete);
    return true;
}

// The snapshot and the stored row are both taken when the update begins, after the fields are
// opened.
void EditPanel::startUpdate() {
    mode = Updating;
    editableStep();
    editButtonsStep();
    rememberStep();
    rememberStoredRow();
}

void EditPanel::rememberStoredRow() {
    if (storedRow)
        m_storedAtStart = storedRow();
}

// Compares the stored row now with the one taken at startUpdate, by columns and rows. On any
// difference the edit ends without restoring the fields, the stored data is shown if asked for,
// and the user is told. Outside an update, or without storedRow, nothing is compared.
bool EditPanel::changedByOthers(const std::function<void()>& showStored) {
    if (mode != Updating || !storedRow)
        return false;
    const ResultSet now = storedRow();
    if (now.columns == m_storedAtStart.columns && now.rows == m_storedAtStart.rows)
        return false;
    finish();
    if (showStored)
        showStored();
    prompt().message(msg_changed);
    return true;
}

// Deleting changes only the buttons; the fields stay as they are.
void EditPanel::startDelete() {
    mode = Deleting;
    editButtonsStep();
}

void EditPanel::finish() {
    readOnlyStep();
    idleButtonsStep();
    mode = Idle;
}

void EditPanel::cancel(const std::function<void()>& reloadAfterAdd,
                       const std::function<void()>& showAfterUpdate) {
    // The mode is kept here because finish sets it to Idle. It decides what to undo and which
    // callback runs afterwards.
    const int cancelled = mode;
    if (cancelled == Adding)
        clearStep();
    else if (cancelled == Updating)
        restoreStep();
    finish();
    if (cancelled == Adding && reloadAfterAdd)
        reloadAfterAdd();
    else if (cancelled == Updating && showAfterUpdate)
        showAfterUpdate();
}

// While a mode is active and the edit buttons are showing, those buttons are enabled again. In
// every other case the panel finishes.
void EditPanel::recover() {
    if (mode != Idle && m_editing)
        editButtonsStep();
    else
        finish();
}

// A row of 0 or below is refused without a message, and a row click during an edit is refused with
// one.
bool EditPanel::refusesRowClick(int row) const {
    if (row <= 0)
        return true;
    if (mode != Idle) {
        prompt().message(msg_editing);
        return true;
    }
    return false;
}

QString EditPanel::text(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(field))
        return memo->toPlainText();
    // Rich text is read as plain text, so formatting is not remembered.
    if (const auto* rich = qobject_cast<const QTextEdit*>(field))
        return rich->toPlainText();
    if (const auto* box = qobject_cast<const QComboBox*>(field))
        return box->currentText();
    if (const auto* label = qobject_cast<const QLabel*>(field))
        return label->text();
    return {};
}

void EditPanel::setText(QWidget* field, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->setText(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        memo->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        rich->setPlainText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(field)) {
        // The item with exactly this text; a free-text box keeps any text, a
        // pick-list box without such an item is left without a selection.
        box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        // setEditText comes after setCurrentIndex, so an editable box shows the text even when
        // findText returned -1.
        if (box->isEditable())
            box->setEditText(text);
    } else if (auto* label = qobject_cast<QLabel*>(field)) {
        label->setText(text);
    }
}

void EditPanel::empty(QWidget* field) {
    // A list widget is emptied of its items, since setText does not handle lists.
    if (auto* list = qobject_cast<QListWidget*>(field))
        list->clear();
    else
        setText(field, QString());
}

void EditPanel::setReadOnlyLook(QWidget* field) {
    applyLook(field, readOnlyColor);
}

void EditPanel::setEditableLook(QWidget* field) {
    applyLook(field, editableColor);
}

// The widget is enabled whatever its type; text edits are also made writable.
void EditPanel::open(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setReadOnly(false);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        memo->setReadOnly(false);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->setReadOnly(false);
    field->setEnabled(true);
}

// Text edits stay enabled and only become read-only; any other widget is disabled.
void EditPanel::close(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setReadOnly(true);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        memo->setReadOnly(true);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->setReadOnly(true);
    else
        field->setEnabled(false);
}

// A disabled widget counts as closed. An enabled widget that is not a text edit counts as open.
bool EditPanel::isClosed(const QWidget* field) {
    if (!field->isEnabled())
        return true;
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->isReadOnly();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(field))
        return memo->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(field))
        return rich->isReadOnly();
    return false;
}

void EnterMovesFocus::install(const QList<QWidget*>& fields) {
    for (QWidget* field : fields)
        field->installEventFilter(new EnterMovesFocus(field));
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto* field = qobject_cast<QWidget*>(watched);
    if (!field)
        return false;
    // The next control in tab order that can take the focus.
    for (QWidget* next = field->nextInFocusChain(); next && next != field;
         next = next->nextInFocusChain()) {
        // Walks the focus chain at most once round. It takes the first widget that accepts tab
        // focus, is enabled, is visible in the window and has no focus proxy.
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
            next->isVisibleTo(field->window()) && !next->focusProxy()) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // Return and Enter are consumed even when no next field is found, so the field itself never
    // receives them.
    return true;
}

} // namespace kegui
