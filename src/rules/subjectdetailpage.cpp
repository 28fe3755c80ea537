/*
 * Builds and runs the subject-detail sheet: a program chooser, the subject grid and an edit panel
 * whose add, change, delete, confirm and cancel buttons are driven by an EditPanel. The
 * constructor lays out every widget first and only then hands them to the EditPanel, grouped by
 * how each panel step treats them. Add and cancel set and read panel->mode, panel->found and
 * m_shownBeforeAdd. Confirm parses the chosen program from the chooser's "id:name" text and
 * branches on the mode to the add, update or delete step. The idle path and an update dropped for
 * a foreign change go through closingSteps, which shows the use and group widgets by program type
 * and unit kind.
 */
#include "subjectdetailpage.h"

#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "rules/addsubjectdialog.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Creates a child of `parent`, which owns it as its Qt parent and deletes it with itself. It also
// sets the object name, which ID style sheets such as #p_btn_det and #p_bs_det select on.
template <typename Field> Field* named(const char* name, QWidget* parent) {
    auto* made = new Field(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

QComboBox* pickList(const char* name, QWidget* parent, const QStringList& items) {
    auto* box = named<QComboBox>(name, parent);
    box->addItems(items);
    // Index -1 leaves no item chosen, so the chooser starts blank until code or the user picks
    // one. buildPanel sets e_subject_must and e_subject_agree_count to their first item right
    // after this.
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

SubjectDetailPage::SubjectDetailPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("tab_bs_det")) {
    // buildPanelState hands the widgets made here to the EditPanel, so it must run after
    // buildPanel; swapping the calls would give the panel null pointers.
    buildPanel();
    buildPanelState();
}

void SubjectDetailPage::buildPanel() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel13"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 2, 4, 2);
    topRow->addWidget(new QLabel(QStringLiteral("學程"), top));
    cmb_program_id = named<QComboBox>("cmb_program_id", top);
    // The user may type into the chooser, but NoInsert keeps typed text out of the item list.
    // det_btn_sureClick reads currentText, so typed text still counts as the chosen program.
    cmb_program_id->setEditable(true);
    cmb_program_id->setInsertPolicy(QComboBox::NoInsert);
    topRow->addWidget(cmb_program_id, 1);
    btn_det_up = new ColorButton(QStringLiteral("btn_det_up"), QStringLiteral("上移&U"), top);
    btn_det_down = new ColorButton(QStringLiteral("btn_det_down"), QStringLiteral("下移&N"), top);
    btn_det_save =
        new ColorButton(QStringLiteral("btn_det_save"), QStringLiteral("移動儲存&V"), top);
    topRow->addWidget(btn_det_up);
    topRow->addWidget(btn_det_down);
    topRow->addWidget(btn_det_save);
    column->addWidget(top);

    adg_bs_det = new StringGrid(QStringLiteral("adg_bs_det"), 18, this);
    adg_bs_det->setFixedHeight(294);
    adg_bs_det->setLineColor(QColor(0, 128, 0));
    // Two rows, the same count setProgramChoices restores when it empties the grid.
    adg_bs_det->setRowCount(2);
    column->addWidget(adg_bs_det);

    // The rule browser lies inside the grid, aligned right.
    p_desg = named<QWidget>("p_desg", adg_bs_det);
    cmb_desg_program = named<QComboBox>("cmb_desg_program", p_desg);
    p_desg->hide();

    p_det = named<QWidget>("p_det", this);
    auto* detColumn = new QVBoxLayout(p_det);
    detColumn->setContentsMargins(0, 0, 0, 0);
    detColumn->setSpacing(2);

    p_btn_det = named<QWidget>("p_btn_det", p_det);
    // An ID selector matches only the widget with that object name, so the background is not
    // applied as a rule to the buttons inside.
    p_btn_det->setStyleSheet(QStringLiteral("#p_btn_det { background: #c8c88c; }"));
    auto* buttonRow = new QHBoxLayout(p_btn_det);
    buttonRow->setContentsMargins(4, 2, 4, 2);
    const auto button = [&](const char* name, const QString& caption) {
        auto* made = new ColorButton(QString::fromLatin1(name), caption, p_btn_det);
        buttonRow->addWidget(made);
        return made;
    };
    det_btn_add = button("det_btn_add", QStringLiteral("新增&A"));
    det_btn_upd = button("det_btn_upd", QStringLiteral("修改&U"));
    det_btn_del = button("det_btn_del", QStringLiteral("刪除&D"));
    det_btn_sure = button("det_btn_sure", QStringLiteral("確定&S"));
    det_btn_cls = button("det_btn_cls", QStringLiteral("取消&C"));
    buttonRow->addStretch(1);
    btn_desg = button("btn_desg", QStringLiteral("該學年課規"));
    btn_voerlap = button("btn_voerlap", QStringLiteral("查詢同課同名科目"));
    ColorButton12 = button("ColorButton12", QStringLiteral("從97青嵐課規"));
    ColorButton12->hide();
    detColumn->addWidget(p_btn_det);

    p_bs_det = named<QWidget>("p_bs_det", p_det);
    p_bs_det->setStyleSheet(QStringLiteral("#p_bs_det { background: #d5ecd5; }"));
    auto* grid = new QGridLayout(p_bs_det);
    grid->setContentsMargins(4, 4, 4, 4);
    const auto label = [&](const QString& caption, int row, int col) {
        auto* made = new QLabel(caption, p_bs_det);
        grid->addWidget(made, row, col);
        return made;
    };

    e_subject_sysno = named<QLineEdit>("e_subject_sysno", p_bs_det);
    e_subject_id = named<QLineEdit>("e_subject_id", p_bs_det);
    lab_mp = named<QLabel>("lab_mp", p_bs_det);
    lab_mp->hide();
    e_rel_ident = named<QLineEdit>("e_rel_ident", p_bs_det);
    e_rel_ident->hide();
    e_subj_ident = named<QLineEdit>("e_subj_ident", p_bs_det);
    e_subj_ident->setMaximumWidth(60);
    showWholeKeys({e_subject_sysno});
    label(QStringLiteral("科目系統號"), 0, 0);
    grid->addWidget(e_subject_sysno, 0, 1);
    label(QStringLiteral("科目代碼"), 0, 2);
    grid->addWidget(e_subject_id, 0, 3);
    grid->addWidget(e_subj_ident, 0, 4);
    grid->addWidget(lab_mp, 0, 5);

    e_subject_name = named<QLineEdit>("e_subject_name", p_bs_det);
    label(QStringLiteral("科目名稱"), 1, 0);
    grid->addWidget(e_subject_name, 1, 1, 1, 3);
    auto* hint =
        label(QStringLiteral(
                  "(如科目名稱異動，沿用原科目代碼，請於\"備註\"欄位註記原科目名稱，以利日後查詢)"),
              1, 4);
    hint->setObjectName(QStringLiteral("Label63"));
    // The hint wraps: it must not widen the panel, and with it the window.
    hint->setWordWrap(true);
    grid->addWidget(hint, 1, 4, 1, 4);

    e_subject_engname = named<QLineEdit>("e_subject_engname", p_bs_det);
    label(QStringLiteral("科目英文名稱"), 2, 0);
    grid->addWidget(e_subject_engname, 2, 1, 1, 7);

    e_subject_credit = named<QLineEdit>("e_subject_credit", p_bs_det);
    // Starts at "0", the same value fields.clearTo writes back on each clear, so a fresh panel and
    // a cleared one agree.
    e_subject_credit->setText(QStringLiteral("0"));
    e_subject_level = pickList(
        "e_subject_level", p_bs_det,
        {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")});
    e_subject_seme =
        pickList("e_subject_seme", p_bs_det, {QStringLiteral("上"), QStringLiteral("下")});
    e_subject_must =
        pickList("e_subject_must", p_bs_det, {QStringLiteral("必"), QStringLiteral("選")});
    // Preselects 必, the first item; clearChoosers blanks it again.
    e_subject_must->setCurrentIndex(0);
    label(QStringLiteral("學分數"), 3, 0);
    grid->addWidget(e_subject_credit, 3, 1);
    label(QStringLiteral("年級"), 3, 2);
    grid->addWidget(e_subject_level, 3, 3);
    label(QStringLiteral("學期"), 3, 4);
    grid->addWidget(e_subject_seme, 3, 5);
    label(QStringLiteral("必選修"), 3, 6);
    grid->addWidget(e_subject_must, 3, 7);

    e_subjsel_nm = named<QLineEdit>("e_subjsel_nm", p_bs_det);
    e_subject_agree_count =
        pickList("e_subject_agree_count", p_bs_det,
                 {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                  QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                  QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")});
    // The agree count starts at "1" and locked. Only hooks.editable unlocks it, and only for an
    // administrator; hooks.clear resets it to "1".
    e_subject_agree_count->setCurrentIndex(0);
    e_subject_agree_count->setEnabled(false);
    e_subject_note = named<QLineEdit>("e_subject_note", p_bs_det);
    label(QStringLiteral("科目N選M"), 4, 0);
    grid->addWidget(e_subjsel_nm, 4, 1);
    label(QStringLiteral(" 認列次數"), 4, 2);
    grid->addWidget(e_subject_agree_count, 4, 3);
    label(QStringLiteral("備  註"), 4, 4);
    grid->addWidget(e_subject_note, 4, 5, 1, 3);

    Label51 = label(QStringLiteral("先修科目"), 5, 0);
    Label51->setObjectName(QStringLiteral("Label51"));
    e_pre_name = named<QLineEdit>("e_pre_name", p_bs_det);
    // The prerequisite text is shown but never typed into here; the describers fill it.
    e_pre_name->setEnabled(false);
    grid->addWidget(e_pre_name, 5, 1, 1, 5);
    btn_pre_subj =
        new ColorButton(QStringLiteral("btn_pre_subj"), QStringLiteral("先修科目維護"), p_bs_det);
    btn_pre_subj->hide();
    grid->addWidget(btn_pre_subj, 5, 6);

    panel_subj_eptype = named<QWidget>("panel_subj_eptype", p_bs_det);
    auto* eptypeRow = new QHBoxLayout(panel_subj_eptype);
    eptypeRow->setContentsMargins(0, 0, 0, 0);
    lab_subject_eptype = named<QLabel>("lab_subject_eptype", panel_subj_eptype);
    lab_subject_eptype->setText(QStringLiteral("科目分類"));
    e_subject_eptype = named<QComboBox>("e_subject_eptype", panel_subj_eptype);
    eptypeRow->addWidget(lab_subject_eptype);
    eptypeRow->addWidget(e_subject_eptype, 1);
    grid->addWidget(panel_subj_eptype, 6, 0, 1, 4);

    panel_subj_grp = named<QWidget>("panel_subj_grp", p_bs_det);
    auto* grpRow = new QHBoxLayout(panel_subj_grp);
    grpRow->setContentsMargins(0, 0, 0, 0);
    lab_subject_group_id = named<QLabel>("lab_subject_group_id", panel_subj_grp);
    lab_subject_group_id->setText(QStringLiteral("課群/學群"));
    btn_subject_grp = new ColorButton(QStringLiteral("btn_subject_grp"),
                                      QStringLiteral("課群/學群"), panel_subj_grp);
    btn_subject_grp->hide();
    e_subj_grp = named<QLineEdit>("e_subj_grp", panel_subj_grp);
    e_subj_grp->hide();
    grpRow->addWidget(lab_subject_group_id);
    grpRow->addWidget(btn_subject_grp);
    grpRow->addWidget(e_subj_grp, 1);
    grid->addWidget(panel_subj_grp, 7, 0, 1, 4);

    panel_subj_use = named<QWidget>("panel_subj_use", p_bs_det);
    auto* useRow = new QHBoxLayout(panel_subj_use);
    useRow->setContentsMargins(0, 0, 0, 0);
    lab_subj_use = named<QLabel>("lab_subj_use", panel_subj_use);
    lab_subj_use->setText(QStringLiteral("必修適用系所"));
    lab_subj_use->hide();
    e_subj_use = named<QLineEdit>("e_subj_use", panel_subj_use);
    e_subj_use->hide();
    btn_subject_use = new ColorButton(QStringLiteral("btn_subject_use"),
                                      QStringLiteral("必修適用系所"), panel_subj_use);
    btn_subject_use->hide();
    useRow->addWidget(lab_subj_use);
    useRow->addWidget(e_subj_use, 1);
    useRow->addWidget(btn_subject_use);
    grid->addWidget(panel_subj_use, 7, 4, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);

    detColumn->addWidget(p_bs_det, 1);
    column->addWidget(p_det, 1);
    p_det->hide(); // until a program is chosen

    // The prerequisite lists of the shown subject; the prerequisite sheet
    // reads them, the describers refill them.
    auto* lists = named<QWidget>("p_pre_subj_lists", this);
    list_pre_subj2 = named<QListWidget>("list_pre_subj2", lists);
    list_pre_subj3 = named<QListWidget>("list_pre_subj3", lists);
    lists->hide();

    EnterMovesFocus::install(
        {e_subject_id, e_subject_name, e_subject_engname, e_subject_credit, e_subject_note});

    connectGuarded(det_btn_add, &QPushButton::clicked, this, &SubjectDetailPage::det_btn_addClick);
    connectGuarded(det_btn_upd, &QPushButton::clicked, this, &SubjectDetailPage::det_btn_updClick);
    connectGuarded(det_btn_del, &QPushButton::clicked, this, &SubjectDetailPage::det_btn_delClick);
    connectGuarded(det_btn_sure, &QPushButton::clicked, this,
                   &SubjectDetailPage::det_btn_sureClick);
    connectGuarded(det_btn_cls, &QPushButton::clicked, this, &SubjectDetailPage::det_btn_clsClick);
    connectGuarded(adg_bs_det, &StringGrid::clickCell, this,
                   &SubjectDetailPage::adg_bs_detClickCell);
    connectGuarded(btn_det_up, &QPushButton::clicked, this, &SubjectDetailPage::btn_det_upClick);
    connectGuarded(btn_det_down, &QPushButton::clicked, this,
                   &SubjectDetailPage::btn_det_downClick);
    connectGuarded(btn_det_save, &QPushButton::clicked, this,
                   &SubjectDetailPage::btn_det_saveClick);
    // Only the user's pick loads a program: refilling the list must not.
    connectGuarded(cmb_program_id, &QComboBox::activated, this,
                   &SubjectDetailPage::cmb_program_idChange);
}

void SubjectDetailPage::buildPanelState() {
    // Each list names the widgets one panel step treats alike, and a widget left out of a list
    // keeps its state through that step. This is why e_subject_agree_count, absent from clear, is
    // reset by hooks.clear instead.
    EditPanel::Fields fields;
    fields.clear = {
        e_rel_ident,       e_subj_ident,    e_subject_sysno, e_subject_id,   e_subject_name,
        e_subject_engname, e_subjsel_nm,    e_pre_name,      e_subj_use,     e_subj_grp,
        e_subject_note,    e_subject_level, e_subject_seme,  e_subject_must, e_subject_eptype,
        list_pre_subj2,    list_pre_subj3,  lab_mp};
    fields.clearTo = {{e_subject_credit, QStringLiteral("0")}};
    fields.open = {e_subject_name,  e_subject_engname, e_subject_credit, e_subject_note,
                   e_subject_level, e_subject_seme,    e_subject_must,   e_subject_eptype};
    fields.white = {e_rel_ident,      e_subj_ident,    e_subject_name, e_subject_engname,
                    e_subject_credit, e_subject_level, e_subject_seme, e_subject_must,
                    e_subject_note,   e_subject_eptype};
    fields.readOnly = {e_rel_ident,    e_subj_ident,      e_subject_sysno,  e_subject_id,
                       e_subject_name, e_subject_engname, e_subject_credit, e_subjsel_nm,
                       e_pre_name,     e_subj_use,        e_subj_grp,       e_subject_note};
    fields.disable = {e_subject_level, e_subject_seme, e_subject_must, e_subject_eptype,
                      e_subject_agree_count};
    fields.remember = {e_rel_ident,    e_subj_ident,      e_subject_id,          e_subject_sysno,
                       e_subject_name, e_subject_engname, e_subject_credit,      e_subject_level,
                       e_subject_seme, e_subject_must,    e_subject_agree_count, e_pre_name,
                       e_subj_use,     e_subj_grp,        e_subject_note};
    // mid(2) drops e_rel_ident and e_subj_ident, the first two entries of remember. Reordering
    // remember would change what restore skips.
    fields.restore = fields.remember.mid(2); // not the two keys
    panel = new EditPanel(this, {det_btn_add, det_btn_upd, det_btn_del, det_btn_sure, det_btn_cls},
                          fields);
    panel->hooks.clear = [this] { e_subject_agree_count->setCurrentIndex(0); };
    // Reads the row as stored under det_old_rel_ident, through the one-row form of detailSql.
    panel->storedRow = [this] { return dm.storedRows(detailSql(true, det_old_rel_ident)); };
    // Only an administrator types the course code and the agree count.
    panel->hooks.editable = [this] {
        // The flag is a string: any value other than exactly "true", empty included, counts as not
        // an administrator.
        const bool admin = session.user_is_admin == QLatin1String("true");
        if (admin) {
            EditPanel::open(e_subject_id);
        } else {
            EditPanel::close(e_subject_id);
            // Closing alone is not enough for a non-administrator: the code field is also
            // disabled, the same way hooks.readOnly leaves it at rest.
            e_subject_id->setEnabled(false);
        }
        e_subject_agree_count->setEnabled(admin);
    };
    // At rest the course code is closed both ways, also after an
    // administrator opened it.
    panel->hooks.readOnly = [this] { e_subject_id->setEnabled(false); };
    // Starts the panel in its finished state, the same call closingSteps makes when an edit ends.
    panel->finish();
}

int SubjectDetailPage::det_mode() const {
    return panel->mode;
}
const QString& SubjectDetailPage::det_row_loaded() const {
    // A string, not a bool: det_btn_addClick and the cancel path test it against "true".
    return panel->found;
}
const QString& SubjectDetailPage::det_same_unit() const {
    // "false" here stops a non-administrator from adding in det_btn_addClick.
    return panel->sameUnit;
}

void SubjectDetailPage::clearPanel() {
    panel->clearStep();
}

void SubjectDetailPage::choosePrerequisiteSubject(const QString& sysno) {
    emit prerequisiteSubjectChosen(sysno);
}

// Both choosers get the same entries, so the top bar and the rule browser offer the same programs.
// The grid is emptied because its rows belong to the previous program list.
void SubjectDetailPage::setProgramChoices(const QStringList& entries) {
    replaceChoices(cmb_program_id, entries);
    replaceChoices(cmb_desg_program, entries);
    adg_bs_det->clearCells();
    adg_bs_det->setRowCount(2);
}

void SubjectDetailPage::clearChoosers() {
    // -1 shows no choice. This also blanks the 必 that buildPanel preselected.
    e_subject_level->setCurrentIndex(-1);
    e_subject_seme->setCurrentIndex(-1);
    e_subject_must->setCurrentIndex(-1);
}

TForm1& SubjectDetailPage::form1() {
    QWidget* top = window();
    // Only direct children of the top-level window are searched; a Form1 placed deeper would not
    // be found.
    if (auto* made = top->findChild<TForm1*>(QStringLiteral("Form1"), Qt::FindDirectChildrenOnly))
        return *made;
    // Parented to the top-level window, so Qt deletes it with that window and not with this page.
    return *new TForm1(dm, session, *this, top); // owned by the main window
}

void SubjectDetailPage::det_btn_addClick() {
    // Cleared first, so the label is empty even when the add is refused below.
    lab_mp->clear();
    // With no program text there is nothing to add to; the mode is left untouched.
    if (cmb_program_id->currentText().isEmpty()) {
        prompt().message(QStringLiteral("請點選學程!!"));
        return;
    }
    // The mode is set before the permission check and put back to Idle when the check fails, so a
    // refused add leaves the panel idle.
    panel->mode = EditPanel::Adding;
    picked_from_browser = QStringLiteral("false");
    // A department adds nothing to a program of the college level.
    if (session.user_is_admin != QLatin1String("true") &&
        panel->sameUnit == QLatin1String("false")) {
        prompt().message(QStringLiteral("此筆資料只有『院』才有權限新增!!"));
        panel->mode = EditPanel::Idle;
        return;
    }
    // The shown row is remembered only when one was loaded. An empty value makes cancel fall back
    // to the program's newest row.
    m_shownBeforeAdd = panel->found == QLatin1String("true") ? e_rel_ident->text() : QString();
    panel->startAdd();
    // An empty sysno leaves the prerequisite sheet with no subject key while the new subject has
    // none yet.
    choosePrerequisiteSubject(QString());
    btn_pre_subj->hide();
    btn_subject_use->hide();
    btn_subject_grp->hide();
}

void SubjectDetailPage::det_btn_sureClick() {
    const int mode = panel->mode;
    // Only add and update check the fields; delete and idle go on without checking.
    if ((mode == EditPanel::Adding || mode == EditPanel::Updating) && !checkFields())
        return;
    const QString selector = trim_spaces(cmb_program_id->currentText());
    const qsizetype colon = selector.indexOf(QLatin1Char(':'));
    // For "A01:Math" the id is "A01" and the name "Math". With no colon, the whole trimmed text is
    // the id and the name is empty.
    typed.program_id = colon < 0 ? selector : selector.left(colon);
    typed.program_name = colon < 0 ? QString() : selector.mid(colon + 1);
    switch (mode) {
    case EditPanel::Adding:
        addSubject();
        return;
    case EditPanel::Updating:
        // changedByOthers gets a reload of det_old_rel_ident. When it reports a change, the update
        // is dropped and the panel only closes.
        if (panel->changedByOthers([this] { load_subject_row(det_old_rel_ident); })) {
            closingSteps();
            return;
        }
        updateSubject();
        return;
    case EditPanel::Deleting:
        deleteSubject();
        return;
    default:
        // Any other mode, such as Idle, just returns the panel to rest.
        closingSteps();
    }
}

void SubjectDetailPage::closingSteps() {
    panel->finish();
    picked_from_browser = QStringLiteral("false");
    Label51->show();
    e_pre_name->show();
    btn_pre_subj->show();
    // With cur_program_type "1" and unit kind 院, the use widgets show and the group widgets hide.
    // With "0" (program not found), the use widgets hide and the group widgets show.
    const bool foundation = cur_program_type == QLatin1String("1");
    const bool collegeFoundation = session.cur_unit_kind == QStringLiteral("院") && foundation;
    for (QWidget* use :
         {static_cast<QWidget*>(panel_subj_use), static_cast<QWidget*>(btn_subject_use),
          static_cast<QWidget*>(e_subj_use), static_cast<QWidget*>(lab_subj_use)})
        use->setVisible(collegeFoundation);
    for (QWidget* group :
         {static_cast<QWidget*>(e_subj_grp), static_cast<QWidget*>(lab_subject_group_id),
          static_cast<QWidget*>(panel_subj_grp)})
        group->setVisible(!foundation);
}

void SubjectDetailPage::det_btn_clsClick() {
    // The mode is read before cancel runs, because the abandoned-delete reload below depends on it
    // and the mode is set to Idle at the end.
    const int mode = panel->mode;
    // After an abandoned add the row shown before it comes back; with none,
    // or when it is gone meanwhile, the program's newest row.
    panel->cancel(
        [this] {
            // A row is restored only if it was remembered and still loads, that is, if found is
            // "true" afterwards. Otherwise control falls through to the newest row.
            if (!m_shownBeforeAdd.isEmpty()) {
                load_subject_row(m_shownBeforeAdd);
                if (panel->found == QLatin1String("true"))
                    return;
            }
            const QString selector = trim_spaces(cmb_program_id->currentText());
            // indexOf gives -1 when there is no colon, and left(-1) returns the whole string. So
            // "A01:Math" yields "A01", and "A01" stays "A01".
            query_last_relation_ident(selector.left(selector.indexOf(QLatin1Char(':'))));
            // Moves to the first row query_last_relation_ident left in q_abs_det; its str_ident
            // names the row to load.
            dm.q_abs_det.first();
            load_subject_row(dm.q_abs_det.fieldText(QStringLiteral("str_ident")));
        },
        [this] { load_subject_row(det_old_rel_ident); });
    // An abandoned delete shows again the row it was about to remove.
    if (mode == EditPanel::Deleting)
        load_subject_row(e_rel_ident->text());
    btn_pre_subj->hide();
    btn_subject_use->hide();
    btn_subject_grp->hide();
    picked_from_browser = QStringLiteral("false");
    // Idle is set last, after any reload, so the page always leaves cancel idle whatever the steps
    // above did to the mode.
    panel->mode = EditPanel::Idle;
}

} // namespace kegui
