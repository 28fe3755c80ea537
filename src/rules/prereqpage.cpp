/*
 * Builds the prerequisite and background-subject sheet Tab_bs_pre_subj, which records which
 * subjects a chosen subject needs. The subject-detail sheet supplies the keys: its programShown
 * and prerequisiteSubjectChosen signals fill e_programid and e_subjsysno, and it owns the two
 * chosen lists shown here. 查詢 lists the current unit's subjects of the rule year as
 * "program=number:name". A double-click adds one to the prerequisite (*) or background (#) list
 * picked by the radio group, and Delete removes the selected entry and its stored row. 確定 stores
 * every listed entry not yet in rule_subject_previous, writes a summary into the panel's
 * e_pre_name and returns to the subject sheet.
 */
#include "prereqpage.h"

#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace kegui {
namespace {

template <typename Field> Field* named(const char* name, QWidget* parent) {
    auto* made = new Field(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

QString q(const QString& text) {
    return quote_sql_text(text);
}

const QColor yellow(255, 255, 0);
// These are the pre_type values stored in rule_subject_previous, and also the marks that lead each
// name in the summary text.
const QString kPrerequisite = QStringLiteral("*");
const QString kBackground = QStringLiteral("#");

// An entry is program name "=" subject_sysno ":" subject name; the number
// ends at the first ":" after the "=".
QString sysnoOf(const QString& entry) {
    // For "ProgA=S001:Calculus" the '=' is at 5 and the next ':' at 10, so mid(6, 4) gives "S001".
    // The colon search starts after the '=', so a colon in the program name does not cut the
    // number; without an '=' or a later ':' the result is empty.
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    const qsizetype colon = entry.indexOf(QLatin1Char(':'), equals + 1);
    if (equals < 0 || colon < 0)
        return {};
    return entry.mid(equals + 1, colon - equals - 1);
}

QString nameOf(const QString& entry) {
    // Takes everything after the first ':' of the whole entry: "ProgA=S001:Calculus" gives
    // "Calculus", and no colon gives an empty name.
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : entry.mid(colon + 1);
}

bool holds(const QListWidget* list, const QString& entry) {
    // Compares whole item texts exactly, so the same subject listed under another program name
    // counts as different.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == entry)
            return true;
    return false;
}

} // namespace

PrereqPage::PrereqPage(TDM& dm, Session& session, SubjectDetailPage& subjects)
    : Page(dm, session, QStringLiteral("Tab_bs_pre_subj"))
    , subjects(subjects) {
    buildSheet();
    // The subject sheet pushes its shown program and chosen subject into the two key fields;
    // entryWhere and the insert read them from there.
    connect(&subjects, &SubjectDetailPage::programShown, e_programid, &QLineEdit::setText);
    connect(&subjects, &SubjectDetailPage::prerequisiteSubjectChosen, e_subjsysno,
            &QLineEdit::setText);
    // When the subject sheet asks for a save, the subject number is set first, so both
    // ColorButton1Click's empty-number check and the stored rows use it.
    connectChained(&subjects, &SubjectDetailPage::prerequisitesToSave, this,
                   [this](const QString& sysno) {
                       e_subjsysno->setText(sysno);
                       ColorButton1Click();
                   });
}

void PrereqPage::buildSheet() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 2, 4, 2);
    topRow->addWidget(new QLabel(QStringLiteral("科目名稱"), top));
    Edit2 = named<QLineEdit>("Edit2", top);
    topRow->addWidget(Edit2, 1);
    btn_qpre_subj =
        new ColorButton(QStringLiteral("btn_qpre_subj"), QStringLiteral("查詢"), top, yellow);
    topRow->addWidget(btn_qpre_subj);
    e_programid = named<QLineEdit>("e_programid", top);
    e_subjsysno = named<QLineEdit>("e_subjsysno", top);
    for (QLineEdit* key : {e_programid, e_subjsysno}) {
        key->setStyleSheet(QStringLiteral("background: rgb(166,202,240); color: green;"));
        key->setMaximumWidth(110);
        topRow->addWidget(key);
    }
    cmb_getdep = named<QComboBox>("cmb_getdep", top);
    cmb_getdep->setEditable(true);
    ComboBox1 = named<QComboBox>("ComboBox1", top);
    Label21 = named<QLabel>("Label21", top);
    Label37 = named<QLabel>("Label37", top);
    // These four stay hidden; cmb_getdep still receives the department name in btn_pre_subjClick.
    for (QWidget* unused : {static_cast<QWidget*>(cmb_getdep), static_cast<QWidget*>(ComboBox1),
                            static_cast<QWidget*>(Label21), static_cast<QWidget*>(Label37)}) {
        unused->hide();
        topRow->addWidget(unused);
    }
    column->addWidget(top);

    rg_pre_subj = new QGroupBox(QStringLiteral("先修科目或背景科目"), this);
    rg_pre_subj->setObjectName(QStringLiteral("rg_pre_subj"));
    auto* kindRow = new QHBoxLayout(rg_pre_subj);
    m_kinds = new QButtonGroup(rg_pre_subj);
    const QString captions[] = {QStringLiteral("*：先修科目   "), QStringLiteral("#：背景科目")};
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(captions[i], rg_pre_subj);
        item->setObjectName(QStringLiteral("rg_pre_subj_%1").arg(i));
        // Button ids 0 and 1 are what rg_pre_subjIndex returns: 0 sends picks to the prerequisite
        // list, and 1 sends them to the background list.
        m_kinds->addButton(item, i);
        kindRow->addWidget(item);
    }
    // Prerequisite is the starting choice.
    setRg_pre_subjIndex(0);
    column->addWidget(rg_pre_subj);

    auto* body = new QWidget(this);
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    auto* candidates = new QGroupBox(QStringLiteral("科目名稱"), body);
    auto* candidateColumn = new QVBoxLayout(candidates);
    list_pre_subj = named<QListWidget>("list_pre_subj", candidates);
    candidateColumn->addWidget(list_pre_subj);
    bodyRow->addWidget(candidates, 1);

    // The two lists are made by the subject-detail sheet (created before this
    // one) and shown here.
    auto* chosen = new QWidget(body);
    auto* chosenColumn = new QVBoxLayout(chosen);
    chosenColumn->setContentsMargins(0, 0, 0, 0);
    auto* prerequisites = new QGroupBox(QStringLiteral(" *：先修科目"), chosen);
    auto* prerequisiteColumn = new QVBoxLayout(prerequisites);
    auto* backgrounds = new QGroupBox(QStringLiteral("＃：背景科目"), chosen);
    auto* backgroundColumn = new QVBoxLayout(backgrounds);
    list_pre_subj2 = subjects.list_pre_subj2;
    list_pre_subj3 = subjects.list_pre_subj3;
    // setParent moves the sheet's two lists into these boxes, and addWidget then lays them out
    // here.
    list_pre_subj2->setParent(prerequisites);
    list_pre_subj3->setParent(backgrounds);
    prerequisiteColumn->addWidget(list_pre_subj2);
    backgroundColumn->addWidget(list_pre_subj3);
    chosenColumn->addWidget(prerequisites, 1);
    chosenColumn->addWidget(backgrounds, 1);
    bodyRow->addWidget(chosen, 1);
    column->addWidget(body, 1);

    auto* bottom = new QWidget(this);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->addStretch(1);
    ColorButton1 =
        new ColorButton(QStringLiteral("ColorButton1"), QStringLiteral("確定&S"), bottom, yellow);
    ColorButton2 =
        new ColorButton(QStringLiteral("ColorButton2"), QStringLiteral("離開&X"), bottom, yellow);
    bottomRow->addWidget(ColorButton1);
    bottomRow->addWidget(ColorButton2);
    column->addWidget(bottom);

    subjects.btn_pre_subj->setFaceColor(QColor(128, 0, 128));
    connectGuarded(subjects.btn_pre_subj, &QPushButton::clicked, this,
                   &PrereqPage::btn_pre_subjClick);
    connectGuarded(btn_qpre_subj, &QPushButton::clicked, this, &PrereqPage::btn_qpre_subjClick);
    connectGuarded(list_pre_subj, &QListWidget::itemDoubleClicked, this,
                   &PrereqPage::list_pre_subjDblClick);
    connectGuarded(ColorButton1, &QPushButton::clicked, this, &PrereqPage::ColorButton1Click);
    connectGuarded(ColorButton2, &QPushButton::clicked, this, &PrereqPage::ColorButton2Click);
    // The filters watch key presses on the two chosen lists and return false, so each list still
    // handles every key itself after a Delete is acted on.
    filterGuarded(list_pre_subj2, [this](QEvent* event) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            list_pre_subj2KeyDown(key->key(), key->modifiers());
        }
        return false;
    });
    filterGuarded(list_pre_subj3, [this](QEvent* event) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            list_pre_subj3KeyDown(key->key(), key->modifiers());
        }
        return false;
    });
}

int PrereqPage::rg_pre_subjIndex() const {
    // checkedId gives -1 when no button is checked; list_pre_subjDblClick then treats the pick as
    // a prerequisite.
    return m_kinds->checkedId();
}

void PrereqPage::setRg_pre_subjIndex(int index) {
    // Ids other than 0 and 1 have no button and change nothing.
    if (QAbstractButton* item = m_kinds->button(index))
        item->setChecked(true);
}

void PrereqPage::btn_pre_subjClick() {
    setTabShown(this, true);
    turnTo(this);
    cmb_getdep->setEditText(unitNames().department);
    list_pre_subj->clear();
    const QLineEdit* shown = subjects.e_subject_sysno;
    // The panel's subject number replaces e_subjsysno only when the panel has one; otherwise the
    // number from the last signal stays.
    if (!trim_spaces(shown->text()).isEmpty())
        e_subjsysno->setText(shown->text());
    // The candidate list is filled at once, filtered only if Edit2 still holds text.
    btn_qpre_subjClick();
}

void PrereqPage::btn_qpre_subjClick() {
    setTabShown(this, true);
    list_pre_subj->clear();
    // Subjects related to every program of the session's unit and class in the rule year. Because
    // of the left joins, a program with no subjects still yields a row with an empty number and
    // name when no name filter is set.
    QString sql = QStringLiteral(
        "select a.rule_year,b.program_id,a.dep_id,a.depyr_code,e.short_name, a.program_credit, "
        "b.general_id, b.program_type_id,b.program_name , c.subject_sysno, d.subject_name, "
        "d.subject_credit,b.program_must_sele, b.program_memo,b.program_seq,b.program_note,"
        "b.unit_level from( select rule_year,program_id,dep_id ,depyr_code, program_credit from "
        "tavo_dbase..rule_program_basic union select rule_year,program_id,class_id,depyr_code, "
        "program_credit from tavo_dbase..rule_college_use r) as a left outer join "
        "tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and "
        "a.program_id=b.program_id LEFT JOIN tavo_dbase..rule_program_relation as c on "
        "a.rule_year=c.rule_year and a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and "
        "a.program_id = c.program_id lEFT JOIN tavo_dbase..rule_subject AS d ON "
        "c.rule_year=d.rule_year and c.subject_sysno = d.subject_sysno left join "
        "tavo_dbase..sub_class as e on a.dep_id=e.class_id where a.rule_year='");
    sql += q(session.cur_rule_year) % QStringLiteral("' and a.dep_id='") % q(session.cur_dep_id) %
           QStringLiteral("' and a.depyr_code='") % q(session.cur_depyr_code) % QStringLiteral("'");
    // The filter goes in as typed; only its quotes are doubled.
    if (!Edit2->text().isEmpty())
        sql +=
            QStringLiteral(" and d.subject_name like '%") % q(Edit2->text()) % QStringLiteral("%'");
    sql += QStringLiteral(" order by b.program_id,b.program_seq ,c.subject_seq");
    Dataset& rows = dm.q_tmp;
    dm.runQuery(rows, sql);
    // An empty result gives only a message; the list was already cleared above.
    if (rows.recordCount() == 0) {
        prompt().message(QStringLiteral("目前無科目資料，請先維護科目資料!!"));
        return;
    }
    // Each item is "program=number:name", the shape sysnoOf and nameOf parse.
    for (rows.first(); !rows.eof(); rows.next())
        list_pre_subj->addItem(
            rows.fieldText(QStringLiteral("program_name")) % QStringLiteral("=") %
            rows.fieldText(QStringLiteral("subject_sysno")) % QStringLiteral(":") %
            rows.fieldText(QStringLiteral("subject_name")));
}

void PrereqPage::list_pre_subjDblClick() {
    const QListWidgetItem* picked = list_pre_subj->currentItem();
    if (!picked)
        return;
    const QString entry = picked->text();
    const bool background = rg_pre_subjIndex() == 1;
    QListWidget* target = background ? list_pre_subj3 : list_pre_subj2;
    const QListWidget* other = background ? list_pre_subj2 : list_pre_subj3;
    // An entry may sit in only one of the two lists. The other list is checked first and then the
    // target for a repeat, and either refusal adds nothing.
    if (holds(other, entry)) {
        prompt().message(entry % (background
                                      ? QStringLiteral(" 已列入『先修科目』，重複選項，請確認!!")
                                      : QStringLiteral(" 已列入『背景科目』，重複選項，請確認!!")));
        return;
    }
    if (holds(target, entry)) {
        prompt().message(entry % QStringLiteral(" 重複選項，請確認!!"));
        return;
    }
    target->addItem(entry);
}

void PrereqPage::list_pre_subj2KeyDown(int key, Qt::KeyboardModifiers /*shift*/) {
    // Only the Delete key acts, and only when an entry is selected.
    if (key != Qt::Key_Delete)
        return;
    if (const QListWidgetItem* chosen = list_pre_subj2->currentItem())
        deleteEntry(list_pre_subj2, trim_spaces(chosen->text()), kPrerequisite);
}

void PrereqPage::list_pre_subj3KeyDown(int key, Qt::KeyboardModifiers /*shift*/) {
    if (key != Qt::Key_Delete)
        return;
    if (const QListWidgetItem* chosen = list_pre_subj3->currentItem())
        deleteEntry(list_pre_subj3, chosen->text(), kBackground);
}

// Names one stored row by the session's year, unit and class, the program and subject in the two
// key fields, the kind, and the listed subject's number.
QString PrereqPage::entryWhere(const QString& preType, const QString& preSubjectSysno) const {
    return QStringLiteral(" where rule_year='") % q(session.cur_rule_year) %
           QStringLiteral("' and dep_id='") % q(session.cur_dep_id) %
           QStringLiteral("' and depyr_code='") % q(session.cur_depyr_code) %
           QStringLiteral("' and program_id='") % q(e_programid->text()) %
           QStringLiteral("' and subject_sysno='") % q(e_subjsysno->text()) %
           QStringLiteral("' and pre_type='") % q(preType) %
           QStringLiteral("' and pre_subject_sysno='") % q(preSubjectSysno) % QStringLiteral("'");
}

void PrereqPage::deleteEntry(QListWidget* list, const QString& entry, const QString& preType) {
    const QString preSubjectSysno = sysnoOf(entry);
    // Declining the confirmation leaves both the stored row and the list untouched.
    if (!prompt().question(QStringLiteral("確定刪除『") % entry % QStringLiteral("』之科目?")))
        return;
    const QString where = entryWhere(preType, preSubjectSysno);
    dm.runQuery(dm.q_tmp1,
                QStringLiteral("select * from tavo_dbase..rule_subject_previous") % where);
    // The row is deleted only when the select finds it.
    if (dm.q_tmp1.recordCount() > 0)
        dm.runCommand(dm.q_tmp, QStringLiteral("delete tavo_dbase..rule_subject_previous") % where);
    // An entry never stored leaves the list all the same.
    std::unique_ptr<QListWidgetItem> gone(list->takeItem(list->currentRow()));
    prompt().message(QStringLiteral("刪除成功!"));
}

// Stores each listed entry under the given kind and returns the summary text for the list.
QString PrereqPage::saveEntries(const QListWidget* list, const QString& preType) {
    QString shown;
    for (int i = 0; i < list->count(); ++i) {
        const QString entry = list->item(i)->text();
        const QString preSubjectSysno = sysnoOf(entry);
        const QString where = entryWhere(preType, preSubjectSysno);
        dm.runQuery(dm.q_tmp1,
                    QStringLiteral("select * from tavo_dbase..rule_subject_previous") % where);
        // An entry is inserted only when no row with the same key exists, so saving twice adds no
        // duplicates and stored rows stay unchanged.
        if (dm.q_tmp1.recordCount() == 0)
            dm.runCommand(
                dm.q_tmp,
                QStringLiteral("insert tavo_dbase..rule_subject_previous (rule_year, "
                               "dep_id,depyr_code,program_id, subject_sysno, "
                               "pre_type,pre_subject_sysno, create_date, update_date) values('") %
                    q(session.cur_rule_year) % QStringLiteral("','") % q(session.cur_dep_id) %
                    QStringLiteral("','") % q(session.cur_depyr_code) % QStringLiteral("','") %
                    q(e_programid->text()) % QStringLiteral("','") % q(e_subjsysno->text()) %
                    QStringLiteral("','") % q(preType) % QStringLiteral("','") %
                    q(preSubjectSysno) % QStringLiteral("', getdate(), getdate())"));
        shown += preType % nameOf(entry) % QStringLiteral("/");
    }
    return shown;
}

void PrereqPage::ColorButton1Click() {
    // Rows without a subject would belong to nothing and show nowhere.
    if (trim_spaces(e_subjsysno->text()).isEmpty()) {
        prompt().message(QStringLiteral("請先點選科目!!"));
        return;
    }
    // Prerequisites are saved and listed before backgrounds, so e_pre_name reads, for example,
    // "*Calculus/#Algebra/".
    const QString prerequisites = saveEntries(list_pre_subj2, kPrerequisite);
    const QString backgrounds = saveEntries(list_pre_subj3, kBackground);
    subjects.e_pre_name->setText(prerequisites + backgrounds);
    // backToSubjects reloads the program's subject details before the prerequisite button is
    // hidden.
    backToSubjects();
    subjects.btn_pre_subj->hide();
}

void PrereqPage::ColorButton2Click() {
    backToSubjects();
}

void PrereqPage::backToSubjects() {
    setTabShown(this, false);
    turnTo(&subjects);
    // Reloads by the program in e_programid, so the subject sheet reads its details again after a
    // save.
    subjects.load_subject_details(e_programid->text());
}

} // namespace kegui
