/*
 * A modal, frameless dialog for the subject page's add step. It lists the existing rule rows that
 * match the requested subject and lets the user pick one. From there it can join a subject to the
 * program by writing a rule_program_relation row that shares its serial, or create a new subject
 * and its relation in one transaction, or cancel. SubjectDetailPage supplies the request and the
 * mode (add_request, dialog_kind, dialog_query, picked_from_browser). The dialog leaves its
 * answers in dialog_cancelled, dialog_inserted, chosen_sysno, chosen_pre_text and added_sysno.
 * Every close ends in done(mrNo), so only those fields tell one outcome from another. All queries
 * run through the shared datasets dm.q_tmp and dm.q_subj.
 */
#include "addsubjectdialog.h"

#include "data/dberror.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/subjectkey.h"
#include "data/textutil.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Each value taken from the request passes through this before it is spliced into SQL text.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// The flags shared with the subject page are compared as the text "true", not as bools.
const QString kTrue = QStringLiteral("true");
// Kept as a constant so showJoinOrAddLayout can restore the title after the kind 4 layout has
// replaced it.
const QString joinCaption = QStringLiteral("顯示已存在線上同課同名資料；系所紅色代表維護單位");
const QColor maroon(128, 0, 0);

} // namespace

TForm1::TForm1(TDM& dm, Session& session, SubjectDetailPage& subjects, QWidget* parent)
    : QDialog(parent)
    , dm(dm)
    , session(session)
    , subjects(subjects) {
    setObjectName(QStringLiteral("Form1"));
    // With no frame there is no title-bar close, so the dialog closes through its buttons or
    // through Escape, which reaches reject.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    resize(619, 453);
    // The widgets are built once here; each showing only relabels, hides and shows them.
    build();
    hide();
}

void TForm1::build() {
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    add_query = new QFrame(this);
    add_query->setObjectName(QStringLiteral("add_query"));
    static_cast<QFrame*>(add_query)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    static_cast<QFrame*>(add_query)->setLineWidth(3);
    add_query->setStyleSheet(QStringLiteral("#add_query { background: #ffffe1; }"));
    whole->addWidget(add_query);
    auto* column = new QVBoxLayout(add_query);

    GroupBox8 = new QGroupBox(joinCaption, add_query);
    GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
    auto* inside = new QVBoxLayout(GroupBox8);
    // Fifteen columns: 0 to 10 are shown, and 11 to 14 hold the key parts that adg_subjClickCell
    // reads back.
    adg_subj = new StringGrid(QStringLiteral("adg_subj"), 15, GroupBox8);
    // Columns 11 to 14 carry the keys of a row without being shown.
    for (int hidden = 11; hidden < 15; ++hidden)
        adg_subj->setColumnHidden(hidden, true);
    inside->addWidget(adg_subj);
    column->addWidget(GroupBox8, 1);

    auto* row = new QHBoxLayout;
    ColorButton23 =
        new ColorButton(QStringLiteral("ColorButton23"), QStringLiteral("overlap科目"), add_query);
    // Hidden, yet its slot is the query step that FormShow calls directly.
    ColorButton23->hide();
    e_sysno = new QLineEdit(add_query);
    e_sysno->setObjectName(QStringLiteral("e_sysno"));
    // Disabled for typing; only a grid click fills it, and showing or cancelling clears it.
    e_sysno->setEnabled(false);
    Edit3 = new QLineEdit(add_query);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->hide();
    row->addWidget(ColorButton23);
    row->addWidget(e_sysno);
    row->addWidget(Edit3);
    row->addStretch(1);
    column->addLayout(row);

    const auto label = [this](const char* name, const QString& caption) {
        auto* made = new QLabel(caption, add_query);
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    lab_a = label("lab_a", QStringLiteral("**以上資料供參考，請選擇  [新增]  或  [加入]"));
    lab_b = label("lab_b",
                  QStringLiteral("**新增:以上資料僅供參考，本系自行開課，會產生新的科目流水號"));
    lab_c =
        label("lab_c",
              QStringLiteral("**加入：由以上挑選要加入的科目，會共用相同的流水號，表示同時認列"));
    column->addWidget(lab_a);
    column->addWidget(lab_b);
    column->addWidget(lab_c);

    auto* buttons = new QHBoxLayout;
    // Puts a button above its hint label, or alone when no label is given.
    const auto stacked = [&](QWidget* top, QWidget* bottom) {
        auto* pair = new QVBoxLayout;
        pair->addWidget(top);
        if (bottom)
            pair->addWidget(bottom);
        buttons->addLayout(pair);
    };
    btn_add_subj =
        new ColorButton(QStringLiteral("btn_add_subj"), QStringLiteral("新增"), add_query, maroon);
    btn_insert_subj = new ColorButton(QStringLiteral("btn_insert_subj"), QStringLiteral("加入"),
                                      add_query, maroon);
    btn_add_cls =
        new ColorButton(QStringLiteral("btn_add_cls"), QStringLiteral("取消"), add_query, maroon);
    lab_d = label("lab_d", QStringLiteral("本系自行開課"));
    lab_e = label("lab_e", QStringLiteral("由他系所或非本班別加入科目"));
    stacked(btn_add_subj, lab_d);
    stacked(btn_insert_subj, lab_e);
    stacked(btn_add_cls, nullptr);
    column->addLayout(buttons);

    connectGuarded(ColorButton23, &QPushButton::clicked, this, &TForm1::ColorButton23Click);
    connectGuarded(adg_subj, &StringGrid::clickCell, this, &TForm1::adg_subjClickCell);
    connectGuarded(btn_insert_subj, &QPushButton::clicked, this, &TForm1::btn_insert_subjClick);
    connectGuarded(btn_add_subj, &QPushButton::clicked, this, &TForm1::btn_add_subjClick);
    connectGuarded(btn_add_cls, &QPushButton::clicked, this, &TForm1::btn_add_clsClick);
    connectGuarded(this, &QDialog::finished, this, &TForm1::FormClose);
}

// Spontaneous shows come from the window system, for example a restore, so the reset and requery
// in FormShow run only when the program itself shows the dialog.
void TForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Starts from the full join-or-add layout each time, because the kind 4 layout and the
// picked-from-browser case each hide different parts.
void TForm1::showJoinOrAddLayout() {
    btn_add_subj->setText(QStringLiteral("新增"));
    btn_insert_subj->setText(QStringLiteral("加入"));
    btn_add_subj->show();
    btn_insert_subj->show();
    btn_add_cls->hide();
    GroupBox8->setTitle(joinCaption);
    for (QLabel* hint : {lab_a, lab_b, lab_c, lab_d, lab_e})
        hint->show();
    // A subject picked from existing rules may only be joined.
    if (subjects.picked_from_browser == kTrue) {
        btn_add_subj->hide();
        btn_add_cls->show();
        lab_a->hide();
        lab_b->hide();
        lab_d->hide();
    }
}

void TForm1::FormShow() {
    // Cleared so that reject treats a later close as a cancel unless a button set it first.
    m_closing = false;
    e_sysno->clear();
    // Answers of an earlier showing must not pass for this one's.
    chosen_pre_text.clear();
    added_sysno.clear();
    const int kind = subjects.dialog_kind;
    // Kind 1 offers both add and join, and kind 4 offers only confirm and cancel. Any other kind
    // keeps the previous layout and only relabels the join button.
    if (kind == 1) {
        showJoinOrAddLayout();
    } else if (kind == 4) {
        btn_add_subj->hide();
        btn_insert_subj->show();
        btn_insert_subj->setText(QStringLiteral("確定"));
        btn_add_cls->show();
        GroupBox8->setTitle(QStringLiteral("顯示同名稱同學分資料"));
        for (QLabel* hint : {lab_a, lab_b, lab_c, lab_d, lab_e})
            hint->hide();
    } else {
        btn_insert_subj->setText(QStringLiteral("加入"));
    }
    ColorButton23Click();
}

// The query head builds "a" as the union of program basic rows and college use rows. It joins that
// to the program, its relations, the subjects and two levels of department year. The text ends
// inside an opened quote for rule_year, so the caller must append the quoted year and the closing
// quote.
QString programSubjectsHead() {
    return QStringLiteral(
        "select a.rule_year,a.depyr_code,a.program_id,a.dep_id,f.dep_name+e.DEP_NAME as "
        "dep_name, a.program_credit, b.general_id, b.program_type_id,b.program_name , "
        "c.ident , c.subject_sysno,c.subject_level,c.subject_seme,c.subject_must_sele, "
        "c.subject_seq,c.subject_note, d.dep_id as priv_dep, d.subject_id, "
        "d.subject_name,d.subject_engname, d.subject_credit,b.program_must_sele, "
        "b.program_memo,b.program_seq,b.program_note,b.unit_level from( select "
        "rule_year,program_id,dep_id ,depyr_code,program_credit from "
        "tavo_dbase..rule_program_basic union select "
        "rule_year,program_id,class_id,depyr_code, program_credit from "
        "tavo_dbase..rule_college_use r ) as a left outer join "
        "tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and "
        "a.program_id=b.program_id LEFT JOIN tavo_dbase..rule_program_relation as c on "
        "a.rule_year=c.rule_year and a.program_id = c.program_id and a.dep_id=c.dep_id "
        "lEFT JOIN tavo_dbase..rule_subject AS d ON c.rule_year=d.rule_year and "
        "c.subject_sysno = d.subject_sysno left join ACADEMIC..tbZT_DEPYEAR e on "
        "a.depyr_code=e.depyr_code left join academic..tbZT_DEPYEAR f on "
        "e.PARENT=f.DEPYR_ID where a.rule_year='");
}

// Example: for the conditions "and c.subject_sysno='X'" this yields "… where a.rule_year='<year>'
// and c.subject_sysno='X' order by e.dep_level, …".
QString TForm1::gridSql(const QString& conditions) const {
    return programSubjectsHead() % q(subjects.add_request.rule_year) % QStringLiteral("' ") %
           conditions %
           QStringLiteral(" order by e.dep_level,a.dep_id, b.program_seq , "
                          "c.subject_seq,c.subject_must_sele");
}

// dialog_inserted is cleared on every query and set only by the fallback branch below. The subject
// filter uses subject_id when the request has one, otherwise name plus credit.
void TForm1::ColorButton23Click() {
    dialog_inserted.clear();
    const AddRequest& request = subjects.add_request;
    const QString bachelor = QStringLiteral("((e.D_TYPE='B' ) OR (e.D_TYPE='G' AND f.D_TYPE='B'))");
    const QString subject =
        request.subject_id.isEmpty()
            ? QString(QStringLiteral(" and d.subject_name='") % q(request.subject_name) %
                      QStringLiteral("' and d.subject_credit='") % q(request.subject_credit) %
                      QStringLiteral("'"))
            : QString(QStringLiteral(" and d.subject_id='") % q(request.subject_id) %
                      QStringLiteral("'"));
    // For query 2, q_tmp first checks the request's own depyr_code. If that finds rows, the same
    // SQL is run again into q_subj for the grid. Otherwise the search widens to every unit meeting
    // the bachelor condition and forces the join-or-add layout, whatever the kind. For any query
    // value other than 1 or 2, q_subj is not requeried and the grid shows what it already holds.
    if (subjects.dialog_query == 2) {
        const QString inClass =
            gridSql(QStringLiteral("and c.depyr_code='") % q(request.depyr_code) %
                    QStringLiteral("' and ") % bachelor % subject);
        dm.runQuery(dm.q_tmp, inClass);
        if (dm.q_tmp.recordCount() > 0) {
            dm.runQuery(dm.q_subj, inClass);
        } else {
            dm.runQuery(dm.q_subj, gridSql(QStringLiteral("and ") % bachelor % subject));
            fillGrid();
            // Matches only outside the class: the confirm writes the row itself.
            dialog_inserted = kTrue;
            showJoinOrAddLayout();
            return;
        }
    } else if (subjects.dialog_query == 1) {
        dm.runQuery(dm.q_subj, gridSql(QStringLiteral("and c.subject_sysno='") %
                                       q(request.subject_sysno) % QStringLiteral("'")));
    }
    fillGrid();
}

// One grid row per q_subj record. The credit uses format 'g' with 15 digits, so 2 shows as "2" and
// 1.5 as "1.5".
void TForm1::fillGrid() {
    Dataset& rows = dm.q_subj;
    adg_subj->fill(
        rows,
        {QStringLiteral("科目系統號"), QStringLiteral("系所"), QStringLiteral("學程"),
         QStringLiteral("科目代碼"), QStringLiteral("科目名稱"), QStringLiteral("學分數"),
         QStringLiteral("年級"), QStringLiteral("學期"), QStringLiteral("必選修"),
         QStringLiteral("先修科目"), QStringLiteral("流水號"), QString(), QString(), QString(),
         QString()},
        [this, &rows] {
            const SubjectKey key = SubjectKey::at(rows);
            return QStringList{
                key.subject_sysno,
                rows.fieldText(QStringLiteral("dep_name")),
                rows.fieldText(QStringLiteral("program_name")),
                rows.fieldText(QStringLiteral("subject_id")),
                rows.fieldText(QStringLiteral("subject_name")),
                QString::number(rows.fieldDouble(QStringLiteral("subject_credit")), 'g', 15),
                rows.fieldText(QStringLiteral("subject_level")),
                rows.fieldText(QStringLiteral("subject_seme")),
                rows.fieldText(QStringLiteral("subject_must_sele")),
                subjects.describe_pre_subjects(key),
                rows.fieldText(QStringLiteral("ident")),
                key.rule_year,
                key.dep_id,
                key.depyr_code,
                key.program_id,
            };
        });
    // The unit that owns the subject shows in red.
    rows.first();
    // Grid row 1 is the first record, since row 0 is the one adg_subjClickCell rejects. The
    // dataset cursor is advanced in step with the row index.
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next())
        if (QTableWidgetItem* unit = adg_subj->item(row, 1))
            unit->setForeground(rows.fieldText(QStringLiteral("dep_id")) ==
                                        rows.fieldText(QStringLiteral("priv_dep"))
                                    ? QColor(255, 0, 0)
                                    : QColor(0, 0, 0));
    adg_subj->fitColumns();
}

// Rebuilds the subject key from hidden columns 11 to 14 and the serial in column 0, in the same
// order fillGrid wrote them, so the prerequisite text matches the picked row.
void TForm1::adg_subjClickCell(int row, int /*column*/) {
    if (row <= 0)
        return;
    e_sysno->setText(adg_subj->cell(0, row));
    chosen_pre_text = subjects.describe_pre_subjects(
        {adg_subj->cell(11, row), adg_subj->cell(12, row), adg_subj->cell(13, row),
         adg_subj->cell(14, row), adg_subj->cell(0, row)});
}

// The new relation goes 10 after the largest subject_seq of this program and unit; for example, a
// maximum of 30 gives 40.
int TForm1::nextSubjectSeq() {
    const AddRequest& request = subjects.add_request;
    dm.runQuery(dm.q_tmp, QStringLiteral("select max(subject_seq) as str_m from "
                                         "tavo_dbase..rule_program_relation where rule_year='") %
                              q(request.rule_year) % QStringLiteral("' and program_id='") %
                              q(request.program_id) % QStringLiteral("' and dep_id='") %
                              q(request.dep_id) % QStringLiteral("' and depyr_code='") %
                              q(request.depyr_code) % QStringLiteral("'"));
    dm.q_tmp.first();
    return int(dm.q_tmp.fieldInt(QStringLiteral("str_m"))) + 10;
}

// Links subjectSysno to the requested program and unit. The rule year comes from
// session.cur_rule_year, while the other values come from the request.
void TForm1::insertRelation(const QString& subjectSysno, int subjectSeq) {
    const AddRequest& request = subjects.add_request;
    // The note arrives escaped already.
    dm.runCommand(
        dm.q_tmp,
        QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, "
                       "dep_id,depyr_code, program_id, subject_sysno, subject_level, "
                       "subject_seme, subject_must_sele, subject_note, subject_seq, create_date, "
                       "update_date) values(") %
            trim_spaces(session.cur_rule_year) % QStringLiteral(",'") % q(request.dep_id) %
            QStringLiteral("','") % q(request.depyr_code) % QStringLiteral("','") %
            q(request.program_id) % QStringLiteral("','") % q(subjectSysno) %
            QStringLiteral("','") % q(request.subject_level) % QStringLiteral("','") %
            q(request.subject_seme) % QStringLiteral("','") % q(request.subject_must_sele) %
            QStringLiteral("','") % request.subject_note % QStringLiteral("',") %
            QString::number(subjectSeq) % QStringLiteral(", getdate(), getdate())"));
}

// Without a pick, the message shows and the dialog stays open. Kind 1 joins the request's own
// subject_sysno rather than the picked serial. Kind 4 keeps the picked serial and writes a
// relation only when the query fell back beyond the class. Other kinds just close.
void TForm1::btn_insert_subjClick() {
    if (trim_spaces(e_sysno->text()).isEmpty()) {
        prompt().message(QStringLiteral("請點選要加入的科目!!"));
        return;
    }
    const int kind = subjects.dialog_kind;
    if (kind == 1) {
        insertRelation(subjects.add_request.subject_sysno, nextSubjectSeq());
    } else if (kind == 4) {
        chosen_sysno = trim_spaces(e_sysno->text());
        if (dialog_inserted == kTrue) {
            subjects.choosePrerequisiteSubject(chosen_sysno);
            insertRelation(chosen_sysno, nextSubjectSeq());
        }
    }
    closeFromButton();
}

// One server batch creates the subject and its relation. The key from pGetUniqueKey is prefixed
// with the rule year: for year 112 and key 345, @pkey = 112 × 10000000 + 345 = 1120000345. If
// either insert fails or touches a row count other than one, the batch rolls back and returns
// before its final select. The sequence number is read before the batch runs.
void TForm1::btn_add_subjClick() {
    const AddRequest& r = subjects.add_request;
    const int seq = nextSubjectSeq();
    const QString batch =
        QStringLiteral("BEGIN TRANSACTION declare @pkey int ,@s1 int exec "
                       "ACADEMIC..pGetUniqueKey 700,0, 1, @pkey output select @s1='") %
        q(r.rule_year) %
        QStringLiteral("' select @pkey=@s1*10000000+@pkey insert into tavo_dbase..rule_subject "
                       "(subject_sysno, rule_year, dep_id, depyr_code, subject_id, "
                       "subject_name,subject_engname, subject_credit,subject_eptype, "
                       "create_date, update_date) values( @pkey,'") %
        q(r.rule_year) % QStringLiteral("','") % q(r.dep_id) % QStringLiteral("','") %
        q(r.depyr_code) % QStringLiteral("','") % q(r.subject_id) % QStringLiteral("','") %
        q(r.subject_name) % QStringLiteral("','") % q(r.subject_engname) % QStringLiteral("','") %
        q(r.subject_credit) % QStringLiteral("','") % q(r.subject_eptype) %
        QStringLiteral("', getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN "
                       "ROLLBACK TRANSACTION RETURN END insert into "
                       "tavo_dbase..rule_program_relation (rule_year, dep_id, depyr_code, "
                       "program_id, subject_sysno , subject_level, subject_seme, "
                       "subject_must_sele, subject_note, subject_seq, create_date, update_date) "
                       "values('") %
        q(r.rule_year) % QStringLiteral("','") % q(r.dep_id) % QStringLiteral("','") %
        q(r.depyr_code) % QStringLiteral("','") % q(r.program_id) % QStringLiteral("', @pkey,'") %
        q(r.subject_level) % QStringLiteral("','") % q(r.subject_seme) % QStringLiteral("','") %
        q(r.subject_must_sele) % QStringLiteral("','") % r.subject_note % QStringLiteral("',") %
        QString::number(seq) %
        QStringLiteral(", getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN "
                       "ROLLBACK TRANSACTION RETURN END COMMIT TRANSACTION select @pkey as pkey");
    // The new serial number comes back so that the subject panel goes on with
    // it; a rolled-back batch returns none and nothing was added.
    dm.runQuery(dm.q_tmp, batch);
    // The dialog closes and marks itself cancelled before throwing, because the throw leaves this
    // slot and nothing after it would run.
    if (dm.q_tmp.recordCount() == 0) {
        closeFromButton();
        dialog_cancelled = kTrue;
        throw DbError(QStringLiteral("新增科目未完成，資料已復原"));
    }
    dm.q_tmp.first();
    added_sysno = dm.q_tmp.fieldText(QStringLiteral("pkey"));
    closeFromButton();
}

// Clearing e_sysno means no earlier pick survives a cancel.
void TForm1::btn_add_clsClick() {
    dialog_cancelled = kTrue;
    e_sysno->clear();
    closeFromButton();
}

void TForm1::closeFromButton() {
    // Set before done so that the close is known to come from a button and not from reject.
    m_closing = true;
    done(mrNo);
}

// Reached through Escape or another close that bypasses the buttons.
void TForm1::reject() {
    // Closed without a button: nothing was written, so the add stops here.
    if (!m_closing) {
        dialog_cancelled = kTrue;
        e_sysno->clear();
    }
    m_closing = true;
    done(mrNo);
}

// Runs on finished and sets the result to mrNo again, matching every other close path.
void TForm1::FormClose() {
    setResult(mrNo);
}

} // namespace kegui
