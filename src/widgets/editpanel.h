#pragma once

#include "data/resultset.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <utility>

class QAbstractButton;
class QWidget;

namespace kegui {

// The mode machine that the five add/update/delete panels share: mode
// (0 idle, 1 add, 2 update, 3 delete), found flag, same-unit flag, remembered
// key and the snapshot taken when an update starts. Each panel configures which
// fields its seven steps touch; the owning page supplies checks and statements
// and calls the transitions from its button handlers.
class EditPanel : public QObject {
    Q_OBJECT
public:
    enum Mode { Idle = 0, Adding = 1, Updating = 2, Deleting = 3 };

    static inline const QString msg_editing =
        QStringLiteral("目前正在編緝中，請按『確定』編緝或『取消』編緝");
    static inline const QString msg_no_update = QStringLiteral("目前無修改資料!!");
    static inline const QString msg_no_delete = QStringLiteral("目前無刪除資料!!");
    // Another user changed or removed the rows a write was meant for.
    static inline const QString msg_changed =
        QStringLiteral("資料已被其他使用者修改，請重新查詢!!");

    // Fixed looks: read-only fields light yellow, editable ones white, both with
    // blue text.
    static inline const QColor readOnlyColor = QColor(255, 255, 210);
    static inline const QColor editableColor = QColor(255, 255, 255);
    static inline const QColor textColor = QColor(0, 0, 255);

    struct Buttons {
        QAbstractButton* add = nullptr;
        QAbstractButton* upd = nullptr;
        QAbstractButton* del = nullptr;
        QAbstractButton* sure = nullptr;
        QAbstractButton* cls = nullptr;
    };

    // The fields each step touches. A field is an edit (line or memo), a combo
    // box, a list box or a label.
    struct Fields {
        // Clear step: emptied, or given a default text.
        QList<QWidget*> clear;
        QList<std::pair<QWidget*, QString>> clearTo;
        // Editable step: opened for typing (edits) or enabled (everything
        // else), and the fields given the editable look.
        QList<QWidget*> open;
        QList<QWidget*> white;
        // Read-only step: closed by the read-only setting or by disabling;
        // both lists get the read-only look.
        QList<QWidget*> readOnly;
        QList<QWidget*> disable;
        // Remember and restore steps; an empty restore list means the same
        // fields as remember.
        QList<QWidget*> remember;
        QList<QWidget*> restore;
    };

    // Extra work of a panel's step, run after the step's field lists (for
    // example fields whose state depends on the mode or on the user).
    struct Hooks {
        std::function<void()> clear;
        std::function<void()> editable;
        std::function<void()> readOnly;
    };

    EditPanel(QObject* parent, const Buttons& buttons, Fields fields,
              QWidget* firstField = nullptr);

    int mode = Idle;
    // Texts compared exactly with "true" and "false"; an empty flag is neither.
    QString found;
    QString sameUnit;
    // The key of the row taken into update or delete.
    QString editKey;
    Hooks hooks;
    // Reads the row being updated as the database holds it now (a select of
    // the page's own). Read at 修改 and again before 確定 writes, so that a
    // change another user made meanwhile is not overwritten.
    std::function<ResultSet()> storedRow;

    const Buttons& buttons() const { return m_buttons; }
    const Fields& fields() const { return m_fields; }
    const QStringList& snapshot() const { return m_snapshot; }

    // The seven steps.
    void clearStep();
    void editableStep();
    void readOnlyStep();
    void rememberStep();
    void restoreStep();
    void editButtonsStep();
    void idleButtonsStep();

    // Transitions. The owner runs its own checks around them.
    // 0 -> 1: clear, editable, edit buttons, focus to the first field.
    void startAdd();
    // Shows "目前無修改資料!!" when the found flag is exactly "false".
    bool refusesUpdate() const;
    // Shows "目前無刪除資料!!" when the found flag is exactly "false".
    bool refusesDelete() const;
    // 0 -> 2 (the owner remembers its key first): editable, edit buttons,
    // remember.
    void startUpdate();
    // Reads the stored row again as the update's starting point, also after
    // a write of the panel's own during the update.
    void rememberStoredRow();
    // Before an update is written: when the stored row is no longer the one
    // read at 修改, writes nothing, says so, goes idle, shows the row as it is
    // now with `showStored` and returns true.
    bool changedByOthers(const std::function<void()>& showStored);
    // 0 -> 3: edit buttons; the fields stay read-only.
    void startDelete();
    // Back to idle: read-only step, idle buttons, mode 0.
    void finish();
    // The confirmed write went through: idle at once, so that a reload that
    // fails afterwards cannot leave 確定 open to write it again.
    void stored() { finish(); }
    // Cancel: in add mode the clear step, in update mode the restore step;
    // back to idle; then `reloadAfterAdd` or `showAfterUpdate`. A reload that
    // fails leaves the panel idle.
    void cancel(const std::function<void()>& reloadAfterAdd,
                const std::function<void()>& showAfterUpdate);
    // After a handler failed: a panel that was editing keeps its typed values
    // with 確定 and 取消 open; one whose add, update or delete had not yet
    // opened goes back to idle.
    void recover();
    // A grid row click is refused on the header row (silently) and while the
    // panel edits (with the editing message).
    bool refusesRowClick(int row) const;

    // Field access shared by the steps and the pages.
    static QString text(const QWidget* field);
    static void setText(QWidget* field, const QString& text);
    static void empty(QWidget* field);
    static void setReadOnlyLook(QWidget* field);
    static void setEditableLook(QWidget* field);
    // Opens a field for typing (edits) or enables it (everything else).
    static void open(QWidget* field);
    // Closes a field by its read-only setting (edits) or by disabling it.
    static void close(QWidget* field);
    // True when the field is closed to the user (read-only or disabled).
    static bool isClosed(const QWidget* field);

private:
    Buttons m_buttons;
    Fields m_fields;
    QWidget* m_firstField = nullptr;
    QStringList m_snapshot;
    ResultSet m_storedAtStart;
    bool m_editing = false; // the edit-buttons step ran last
};

// Enter in an edit moves the focus to the next control in tab order instead of
// reaching the edit. Installed on the edits of the panels that want it.
class EnterMovesFocus : public QObject {
    Q_OBJECT
public:
    // Installs one filter, owned by `field`, on each field.
    static void install(const QList<QWidget*>& fields);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace kegui
