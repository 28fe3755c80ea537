/*
 * Maintains one unit's N-choose-M group of elective foundation programs, where the unit is the
 * session's rule year, department and department-year code. btn_getprgselClick fills List_sele
 * with the unit's elective programs and List_sele_nm with the group's members, each entry written
 * as "id:name", and puts the group's key in e_selmas_id. Double-clicking an elective adds it to
 * the members. Pressing Delete on a member removes it and deletes its detail row at once. Both add
 * and remove reset e_prgsel_n to the member count. Saving checks M against N, then updates or
 * inserts the rule_program_selmas row, adds any missing rule_program_seldet rows, refreshes
 * e_program_nm and emits programsChanged.
 */
#include "programselpage.h"

#include "data/dberror.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "widgets/colorbutton.h"
#include "widgets/entrytext.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/unsafeinput.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <memory>

namespace kegui {
namespace {

// Escapes text for use between the single quotes that every SQL string on this page wraps around
// it.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// Builds the short number fields for N and M, capped at 40 pixels wide.
QLineEdit* narrowEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(40);
    return edit;
}

} // namespace

ProgramSelPage::ProgramSelPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("Tab_prgsel")) {
    auto* column = new QVBoxLayout(this);

    Panel15 = new QWidget(this);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    Panel15->setAutoFillBackground(true);
    Panel15->setStyleSheet(QStringLiteral("#Panel15 { background: green; }"));
    auto* bar = new QHBoxLayout(Panel15);
    btn_getprgsel = new ColorButton(QStringLiteral("btn_getprgsel"),
                                    QStringLiteral("取出專業選修資料"), Panel15);
    // The loader stays hidden, so another part of the window must trigger it through its click.
    btn_getprgsel->hide();
    auto* label44 = new QLabel(QStringLiteral("學程N選M序號"), Panel15);
    label44->setObjectName(QStringLiteral("Label44"));
    label44->hide();
    e_selmas_id = new QLineEdit(Panel15);
    e_selmas_id->setObjectName(QStringLiteral("e_selmas_id"));
    e_selmas_id->setReadOnly(true);
    e_selmas_id->hide();
    auto* label53 = new QLabel(QStringLiteral("專業選修學程"), Panel15);
    label53->setObjectName(QStringLiteral("Label53"));
    e_prgsel_n = narrowEdit("e_prgsel_n", Panel15);
    e_prgsel_n->setReadOnly(true);
    // N is never typed in. It is either read from the group row or recounted from List_sele_nm.
    e_prgsel_n->setEnabled(false);
    auto* label32 = new QLabel(QStringLiteral("選M"), Panel15);
    label32->setObjectName(QStringLiteral("Label32"));
    e_prgsel_m = narrowEdit("e_prgsel_m", Panel15);
    btn_prgsel_save =
        new ColorButton(QStringLiteral("btn_prgsel_save"), QStringLiteral("確定&S"), Panel15);
    bar->addWidget(btn_getprgsel);
    bar->addWidget(label44);
    bar->addWidget(e_selmas_id);
    bar->addWidget(label53);
    bar->addWidget(e_prgsel_n);
    bar->addWidget(label32);
    bar->addWidget(e_prgsel_m);
    bar->addWidget(btn_prgsel_save);
    bar->addStretch(1);
    column->addWidget(Panel15);

    auto* lists = new QHBoxLayout;
    auto* electives = new QGroupBox(QStringLiteral("專業選修學程"), this);
    auto* electivesColumn = new QVBoxLayout(electives);
    List_sele = new QListWidget(electives);
    List_sele->setObjectName(QStringLiteral("List_sele"));
    electivesColumn->addWidget(List_sele);
    auto* members = new QGroupBox(QStringLiteral("選修學程N選M"), this);
    auto* membersColumn = new QVBoxLayout(members);
    List_sele_nm = new QListWidget(members);
    List_sele_nm->setObjectName(QStringLiteral("List_sele_nm"));
    membersColumn->addWidget(List_sele_nm);
    lists->addWidget(electives);
    lists->addWidget(members, 1);
    column->addLayout(lists, 1);

    // Placed by the rule definition page in its top strip.
    e_program_nm = new QLineEdit(this);
    e_program_nm->setObjectName(QStringLiteral("e_program_nm"));
    e_program_nm->setEnabled(false);
    e_program_nm->hide();

    // Only Delete is acted on, in List_sele_nmKeyDown. Returning false lets the list still receive
    // every key.
    filterGuarded(List_sele_nm, [this](QEvent* event) {
        if (event->type() == QEvent::KeyPress)
            List_sele_nmKeyDown(static_cast<QKeyEvent*>(event)->key());
        return false;
    });
    connectGuarded(btn_getprgsel, &QPushButton::clicked, this, &ProgramSelPage::btn_getprgselClick);
    connectGuarded(List_sele, &QListWidget::itemDoubleClicked, this,
                   &ProgramSelPage::List_seleDblClick);
    connectGuarded(btn_prgsel_save, &QPushButton::clicked, this,
                   &ProgramSelPage::btn_prgsel_saveClick);
}

// The unit filter shared by the rule_program_selmas and rule_program_basic queries.
// btn_getprgselClick builds its own a.-prefixed copy because its join has several tables with
// these columns.
QString ProgramSelPage::unitCondition() const {
    return QStringLiteral("rule_year='") % q(session.cur_rule_year) %
           QStringLiteral("' and dep_id='") % q(session.cur_dep_id) %
           QStringLiteral("' and depyr_code='") % q(session.cur_depyr_code) % QStringLiteral("'");
}

// Reads only the first group row of the unit. Without one it clears e_program_nm but leaves
// e_selmas_id as it was.
void ProgramSelPage::loadUnitGroup() {
    dm.runQuery(dm.q_tmp, QStringLiteral("select * from tavo_dbase..rule_program_selmas  where ") %
                              unitCondition());
    if (dm.q_tmp.recordCount() > 0) {
        dm.q_tmp.first();
        e_selmas_id->setText(dm.q_tmp.fieldText(QStringLiteral("program_selmas_id")));
        e_program_nm->setText(
            number_to_chinese(double(dm.q_tmp.fieldInt(QStringLiteral("program_n")))) +
            QStringLiteral("選") +
            number_to_chinese(double(dm.q_tmp.fieldInt(QStringLiteral("program_m")))));
    } else {
        e_program_nm->clear();
    }
}

// Run after every add or remove, so N equals the number of members listed. For example, three
// members give "3".
void ProgramSelPage::showMemberCount() {
    e_prgsel_n->setText(QString::number(List_sele_nm->count()));
}

// Clears all five fields first so nothing from an earlier unit survives when a query returns no
// rows.
void ProgramSelPage::btn_getprgselClick() {
    List_sele->clear();
    List_sele_nm->clear();
    e_selmas_id->clear();
    e_prgsel_n->clear();
    e_prgsel_m->clear();

    // Only programs marked '選' are offered as choices. They are sorted by program_id.
    dm.runQuery(dm.q_tmp, QStringLiteral("select * from  tavo_dbase..rule_program_basic   where ") %
                              unitCondition() %
                              QStringLiteral(" and program_must_sele='選' order by program_id"));
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        List_sele->addItem(dm.q_tmp.fieldText(QStringLiteral("program_id")) % QLatin1Char(':') %
                           dm.q_tmp.fieldText(QStringLiteral("program_name")));

    // Takes the group key from the first matching row. The key stays empty when the unit has no
    // group yet, and the save then takes the insert path.
    dm.runQuery(dm.q_tmp, QStringLiteral("select * from tavo_dbase..rule_program_selmas  where ") %
                              unitCondition());
    if (dm.q_tmp.recordCount() > 0) {
        dm.q_tmp.first();
        e_selmas_id->setText(dm.q_tmp.fieldText(QStringLiteral("program_selmas_id")));
    }

    const QString unit = QStringLiteral("a.rule_year='") % q(session.cur_rule_year) %
                         QStringLiteral("' and a.dep_id='") % q(session.cur_dep_id) %
                         QStringLiteral("' and a.depyr_code='") % q(session.cur_depyr_code) %
                         QStringLiteral("'");
    // Members are the detail rows of this unit's group, joined back to rule_program_basic on rule
    // year and program_id to get their names.
    dm.runQuery(dm.q_tmp,
                QStringLiteral("select *  from tavo_dbase..rule_program_selmas as a  join "
                               "tavo_dbase..rule_program_seldet as b  on a.rule_year=b.rule_year "
                               "and a.program_selmas_id=b.program_selmas_id  join  "
                               "tavo_dbase..rule_program_basic as c  on b.rule_year=c.rule_year   "
                               "and b.program_id=c.program_id  where ") %
                    unit % QStringLiteral(" order by b.program_id"));
    // N and M come from the last member row; without members both stay empty.
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next()) {
        List_sele_nm->addItem(dm.q_tmp.fieldText(QStringLiteral("program_id")) % QLatin1Char(':') %
                              dm.q_tmp.fieldText(QStringLiteral("program_name")));
        e_prgsel_n->setText(dm.q_tmp.fieldText(QStringLiteral("program_n")));
        e_prgsel_m->setText(dm.q_tmp.fieldText(QStringLiteral("program_m")));
    }
}

// Copies the current elective into the member list. The change is kept in memory and reaches the
// database only on save.
void ProgramSelPage::List_seleDblClick() {
    // A double click beside the items chooses nothing.
    const QListWidgetItem* chosen = List_sele->currentItem();
    if (!chosen)
        return;
    const QString text = chosen->text();
    // Duplicates are found by comparing the whole "id:name" text, so the same program cannot be
    // listed twice.
    for (int i = 0; i < List_sele_nm->count(); ++i) {
        if (List_sele_nm->item(i)->text() == text) {
            prompt().message(text %
                             QStringLiteral(" 已列入『專業選修N選M學程』，重複選項，請確認!!"));
            return;
        }
    }
    List_sele_nm->addItem(text);
    showMemberCount();
}

// Unlike adding, removal changes the database immediately, before any save, once the user
// confirms.
void ProgramSelPage::List_sele_nmKeyDown(int key) {
    if (key != Qt::Key_Delete)
        return;
    QListWidgetItem* chosen = List_sele_nm->currentItem();
    if (!chosen)
        return;
    const QString text = chosen->text();
    if (!prompt().question(QStringLiteral("確定取消『") % text %
                           QStringLiteral("』之學程N選M設定?")))
        return;

    // The detail row is matched by the loaded group key and the entryCode of the entry. If nothing
    // matches, for instance a member added but not yet saved, no delete is sent.
    const QString member = QStringLiteral("program_selmas_id='") % q(e_selmas_id->text()) %
                           QStringLiteral("' and program_id='") % q(entryCode(text)) %
                           QStringLiteral("'");
    dm.runQuery(dm.q_prgsel,
                QStringLiteral("select * from tavo_dbase..rule_program_seldet  where ") % member);
    if (dm.q_prgsel.recordCount() > 0)
        dm.runCommand(dm.q_tmp, QStringLiteral("delete tavo_dbase..rule_program_seldet where  "
                                               "program_selmas_id='") %
                                    q(e_selmas_id->text()) %
                                    QStringLiteral("' and    program_id='") % q(entryCode(text)) %
                                    QStringLiteral("'"));

    // takeItem hands the item over to the caller, and the unique_ptr frees it when the handler
    // returns. chosen is not used after this line.
    std::unique_ptr<QListWidgetItem> removed(List_sele_nm->takeItem(List_sele_nm->row(chosen)));
    showMemberCount();
    // With no members left, N reads "0" and M is set to "0" to match.
    if (List_sele_nm->count() == 0)
        e_prgsel_m->setText(QStringLiteral("0"));
}

// Order of checks: unsafe input in the strip, then N. N of "0" forces M to 0. Otherwise M is
// required and may not exceed N. For example, N=3 with M=4 is refused, while N=3 with M=2 passes.
void ProgramSelPage::btn_prgsel_saveClick() {
    if (ContainsUnsafeInput(Panel15)) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    if (e_prgsel_n->text() == QLatin1String("0")) {
        e_prgsel_m->setText(QStringLiteral("0"));
    } else if (e_prgsel_m->text().isEmpty()) {
        prompt().message(QStringLiteral("請填寫『選M』!!"));
        return;
    } else {
        const int m = wholeNumber(e_prgsel_m->text());
        const int n = wholeNumber(e_prgsel_n->text());
        if (m > n) {
            prompt().message(QStringLiteral("選M不可大於科目N選!!"));
            return;
        }
    }

    // Whether a group row already exists for the unit decides between updating it and creating it.
    dm.runQuery(dm.q_prgsel,
                QStringLiteral("select * from tavo_dbase..rule_program_selmas  where ") %
                    unitCondition());
    if (dm.q_prgsel.recordCount() > 0)
        updateGroup();
    else
        insertGroup();

    // The hidden summary shown by the rule definition page is rebuilt from the saved N and M, so
    // it needs no reload.
    e_program_nm->setText(number_to_chinese(wholeNumber(e_prgsel_n->text())) %
                          QStringLiteral("選") %
                          number_to_chinese(wholeNumber(e_prgsel_m->text())));
    emitChained(this, &ProgramSelPage::programsChanged);
}

// Writes N and M into the unit's group row. It then inserts a detail row for each listed member
// that lacks one. Rows are never removed here, because the Delete key already removed them.
void ProgramSelPage::updateGroup() {
    dm.runCommand(dm.q_prgsel,
                  QStringLiteral("update tavo_dbase..rule_program_selmas with (rowlock)  set "
                                 "program_n=") %
                      trim_spaces(e_prgsel_n->text()) % QStringLiteral(", program_m=") %
                      trim_spaces(e_prgsel_m->text()) % QStringLiteral(" where ") %
                      unitCondition());
    const QString selmasId = e_selmas_id->text();
    for (int i = 0; i < List_sele_nm->count(); ++i) {
        const QString text = List_sele_nm->item(i)->text();
        // Entries without a colon carry no program id and are skipped.
        if (!text.contains(QLatin1Char(':')))
            continue;
        const QString programId = entryCode(text);
        dm.runQuery(dm.q_prgsel,
                    QStringLiteral("select * from tavo_dbase..rule_program_seldet  where "
                                   "program_selmas_id='") %
                        q(selmasId) % QStringLiteral("' and program_id='") % q(programId) %
                        QStringLiteral("'"));
        if (dm.q_prgsel.recordCount() == 0)
            dm.runCommand(dm.q_prgseldet,
                          QStringLiteral("insert tavo_dbase..rule_program_seldet   "
                                         "(rule_year,program_selmas_id,program_id,create_date,"
                                         "update_date)  values('") %
                              q(session.cur_rule_year) % QStringLiteral("','") % q(selmasId) %
                              QStringLiteral("','") % q(programId) %
                              QStringLiteral("',getdate(),getdate())"));
    }
    prompt().message(QStringLiteral("修改完成!!"));
}

void ProgramSelPage::insertGroup() {
    // Runs as one batch. It fetches a new key and prefixes it with the rule year, then inserts the
    // group row and selects the key back. For example, rule year 113 and key 42 give 1130000042.
    dm.runQuery(dm.q_tmp,
                QStringLiteral("declare @pkey int, @s1 int  exec ACADEMIC..pGetUniqueKey 710,6, "
                               "1, @pkey output  select @s1='") %
                    q(session.cur_rule_year) %
                    QStringLiteral("' select @pkey=@s1*10000000+@pkey insert "
                                   "tavo_dbase..rule_program_selmas (program_selmas_id, "
                                   "rule_year, dep_id, depyr_code,  program_n, program_m "
                                   ",create_date, update_date) values(@pkey,'") %
                    q(session.cur_rule_year) % QStringLiteral("','") % q(session.cur_dep_id) %
                    QStringLiteral("','") % q(session.cur_depyr_code) % QStringLiteral("',") %
                    to_halfwidth_digits(e_prgsel_n->text()) % QLatin1Char(',') %
                    to_halfwidth_digits(e_prgsel_m->text()) %
                    QStringLiteral(",getdate(),getdate()) select  pkey=@pkey"));
    // The batch's final select yields the key as column pkey. Each member's detail row is then
    // filed under it.
    dm.q_tmp.first();
    const QString pkey = dm.q_tmp.fieldText(QStringLiteral("pkey"));
    for (int i = 0; i < List_sele_nm->count(); ++i) {
        const QString text = List_sele_nm->item(i)->text();
        if (!text.contains(QLatin1Char(':')))
            continue;
        dm.runCommand(dm.q_prgseldet,
                      QStringLiteral("insert tavo_dbase..rule_program_seldet   "
                                     "(rule_year,program_selmas_id, program_id, create_date, "
                                     "update_date)  values('") %
                          q(session.cur_rule_year) % QStringLiteral("','") % q(pkey) %
                          QStringLiteral("','") % q(entryCode(text)) %
                          QStringLiteral("',getdate(),getdate())"));
    }
    prompt().message(QStringLiteral("新增完成!!"));
    // Storing the new key means a later Delete or save in the same session works against the row
    // just created, and that save takes the update path.
    e_selmas_id->setText(pkey);
}

} // namespace kegui
