// The update of the subject panel: which subject fields the user may change,
// the subject, relation and change-log statements, and the copy of the
// relation attributes to a foundation program's classes.
#include "data/dm.h"
#include "data/guardedbatch.h"
#include "data/session.h"
#include "data/textutil.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/prompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace kegui {
namespace {

// Wraps quote_sql_text so each value quoted below is escaped the same way; the statements supply
// the surrounding single quotes themselves.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// Positions of the subject-level values in the panel's snapshot.
enum Snapshot { SnapId = 2, SnapName = 4, SnapEngname = 5, SnapCredit = 6 };

// Closes a field and gives it the read-only look; unlock reverses both steps, and
// lockSubjectFields pairs the two field by field.
void lock(QWidget* field) {
    EditPanel::close(field);
    EditPanel::setReadOnlyLook(field);
}

void unlock(QWidget* field) {
    EditPanel::open(field);
    EditPanel::setEditableLook(field);
}

// "old->new" when the value changed, else empty.
QString change(const QString& before, const QString& after) {
    // Example: before "3" and after "4" give "3->4", while equal values give an empty string, so
    // an unchanged field leaves its change-log column empty.
    return before == after ? QString() : before % QStringLiteral("->") % after;
}

} // namespace

// Refuses when the panel refuses or when the row belongs to the college, resetting the mode to
// Idle in the second case. Otherwise it keeps the relation ident and subject sysno now shown as
// the keys that updateSubject's statements and reloads use, opens the panel, and lets
// lockSubjectFields decide field by field.
void SubjectDetailPage::det_btn_updClick() {
    if (panel->refusesUpdate())
        return;
    // Administrators too: a department does not change the college's rows.
    if (panel->sameUnit == QLatin1String("false")) {
        prompt().message(QStringLiteral("此筆資料只有『院』才有權限修改!!"));
        panel->mode = EditPanel::Idle;
        return;
    }
    // Taken before the panel enters update mode, from the row now shown; later edits to the fields
    // do not move these keys.
    det_old_rel_ident = e_rel_ident->text();
    det_old_sysno = e_subject_sysno->text();
    panel->editKey = e_subj_ident->text();
    panel->startUpdate();

    Label51->show();
    e_pre_name->show();
    btn_pre_subj->show();
    btn_subject_grp->show();
    // Only a college unit on program type "1" sees this button; the same test makes updateSubject
    // copy the relation fields to the classes.
    btn_subject_use->setVisible(session.cur_unit_kind == QStringLiteral("院") &&
                                cur_program_type == QLatin1String("1"));
    // Runs after startUpdate, so these per-field locks are the last ones applied.
    lockSubjectFields();
}

// Decides which subject fields may be edited and records ownership in session.det_subject_owned,
// which updateSubject reads to decide whether the subject row is written. Any user_is_admin value
// other than "false" counts as administrator. For others, a filled course code locks code and
// credit. An empty one opens name, English name and credit, then locks code, name and credit again
// when another unit owns the subject.
void SubjectDetailPage::lockSubjectFields() {
    const bool ordinary = session.user_is_admin == QLatin1String("false");
    // Administrators return without setting det_subject_owned; updateSubject writes the subject
    // row for them whatever it holds.
    if (!ordinary) {
        for (QWidget* field : {e_subject_id, e_subject_name, e_subject_engname, e_subject_credit})
            unlock(field);
        e_subject_engname->setFocus();
        return;
    }
    // The loaded row tells whether the unit owns the subject.
    const QString subjectDepyr = loadedField(QStringLiteral("subj_depyr_code"));
    // Owned means the unit's depyr code equals the subject's; with no loaded row both reads are
    // empty, so the subject counts as owned.
    const bool owned = loadedField(QStringLiteral("depyr_code")) == subjectDepyr;
    if (!e_subject_id->text().isEmpty()) {
        prompt().message(
            QStringLiteral("此科目已開過課，科目代碼、學分欄位不得修改，若要修改，請洽課務組!!") %
            QStringLiteral("\n\r") % QStringLiteral("其餘欄位可自行修改!!"));
        lock(e_subject_id);
        lock(e_subject_credit);
        unlock(e_subject_name);
        unlock(e_subject_engname);
        session.det_subject_owned = owned ? QStringLiteral("true") : QStringLiteral("false");
        return;
    }
    for (QWidget* field : {e_subject_name, e_subject_engname, e_subject_credit})
        unlock(field);
    if (!owned) {
        session.det_subject_owned = QStringLiteral("false");
        prompt().message(
            QStringLiteral("此科目有多系所共同使用(overlap)，科目代碼、科目名稱、學分三欄位由『") %
            get_depyr_full_name(subjectDepyr) %
            QStringLiteral(
                "』有維護權，其餘欄位皆可自行修改，有任何問題，請參考overlap資料或洽課務組"
                "!!"));
        lock(e_subject_id);
        lock(e_subject_name);
        lock(e_subject_credit);
        return;
    }
    session.det_subject_owned = QStringLiteral("true");
    // Without a course code the unit still may not type one.
    EditPanel::setEditableLook(e_subject_id);
}

// Moves dm.q_abs_det to its first row and reads one column there; an empty dataset gives an empty
// string.
QString SubjectDetailPage::loadedField(const QString& name) {
    Dataset& row = dm.q_abs_det;
    if (row.recordCount() == 0)
        return {};
    row.first();
    return row.fieldText(name);
}

// Copies the panel into typed with outer spaces trimmed. The English name and note are SQL-escaped
// here and go into the statements as they are, while the other values pass through q when the
// statements are built, so each value is escaped once.
void SubjectDetailPage::takeTyped() {
    typed.subject_id = trim_spaces(e_subject_id->text());
    typed.subject_name = trim_spaces(e_subject_name->text());
    typed.subject_engname = trim_spaces(escape_sql_text(e_subject_engname->text()));
    typed.subject_credit = trim_spaces(e_subject_credit->text());
    typed.subject_level = trim_spaces(e_subject_level->currentText());
    typed.subject_seme = trim_spaces(e_subject_seme->currentText());
    typed.subject_must_sele = trim_spaces(e_subject_must->currentText());
    typed.subject_note = escape_sql_text(trim_spaces(e_subject_note->text()));
    typed.subject_eptype = trim_spaces(e_subject_eptype->currentText());
}

// Lists the rule_college_use rows for the current year, college, college depyr code and
// typed.program_id, ordered by class and then depyr code. For each row it counts that class
// program's rule_program_relation rows holding subjectSysno and hands class id, depyr code,
// program id and count to visit. The loop walks dm.q_tmp2 and overwrites dm.q_tmp1 on each pass,
// so visit must leave dm.q_tmp2 alone.
void SubjectDetailPage::forEachClass(
    const QString& subjectSysno,
    const std::function<void(const QString&, const QString&, const QString&, int)>& visit) {
    Dataset& classes = dm.q_tmp2;
    dm.runQuery(classes,
                QStringLiteral("select * from tavo_dbase..rule_college_use where rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and college_id='") %
                    q(session.cur_dep_id) % QStringLiteral("' and college_depyr_code='") %
                    q(session.cur_depyr_code) % QStringLiteral("' and program_id='") %
                    q(typed.program_id) % QStringLiteral("' order by class_id ,depyr_code"));
    for (classes.first(); !classes.eof(); classes.next()) {
        const QString classId = classes.fieldText(QStringLiteral("class_id"));
        const QString classDepyr = classes.fieldText(QStringLiteral("depyr_code"));
        const QString useProgram = classes.fieldText(QStringLiteral("program_id"));
        dm.runQuery(dm.q_tmp1,
                    QStringLiteral("select * from tavo_dbase..rule_program_relation where "
                                   "rule_year='") %
                        q(session.cur_rule_year) % QStringLiteral("' and dep_id='") % q(classId) %
                        QStringLiteral("' and depyr_code='") % q(classDepyr) %
                        QStringLiteral("' and program_id='") % q(useProgram) %
                        QStringLiteral("' and subject_sysno='") % q(subjectSysno) %
                        QStringLiteral("' order by subject_seq"));
        visit(classId, classDepyr, useProgram, dm.q_tmp1.recordCount());
    }
}

// Builds up to three statements: the subject row, only for an administrator or an owning unit; the
// program relation row keyed by det_old_rel_ident; and a change-log row. They run as one batch. On
// success it copies the relation fields to the classes of a college's foundation program, then
// reloads and reports.
void SubjectDetailPage::updateSubject() {
    takeTyped();
    const bool ordinary = session.user_is_admin == QLatin1String("false");
    const QString year = trim_spaces(session.cur_rule_year);
    const QString subjIdent = trim_spaces(e_subj_ident->text());
    const QString unit = QStringLiteral(" and dep_id='") % q(session.cur_dep_id) %
                         QStringLiteral("' and depyr_code='") % q(session.cur_depyr_code) %
                         QStringLiteral("'");

    // A unit changes a shared subject only where it owns it; an administrator
    // also changes the course code.
    QString subjectStatement;
    if (!ordinary || session.det_subject_owned == QLatin1String("true")) {
        // An administrator's statement matches sysno, year and ident in any unit and also sets
        // subject_id. An ordinary user's statement adds the unit's dep_id and depyr_code, so it
        // reaches only that unit's row.
        subjectStatement = QStringLiteral("update tavo_dbase..rule_subject with (rowlock) set ") %
                           (ordinary ? QString()
                                     : QString(QStringLiteral("subject_id='") %
                                               q(typed.subject_id) % QStringLiteral("', "))) %
                           QStringLiteral("subject_name='") % q(typed.subject_name) %
                           QStringLiteral("', subject_engname='") % typed.subject_engname %
                           QStringLiteral("', subject_credit=") % typed.subject_credit %
                           QStringLiteral(", subject_eptype='") % q(typed.subject_eptype) %
                           QStringLiteral("', update_date=getdate() where subject_sysno='") %
                           q(det_old_sysno) % QStringLiteral("' and rule_year=") % year %
                           (ordinary ? unit : QString()) % QStringLiteral(" and ident='") %
                           q(subjIdent) % QStringLiteral("'");
    }

    const QStringList& before = panel->snapshot();
    // Positions past the snapshot's end read as empty, and then change("", "Math") gives "->Math",
    // so the whole new value is logged.
    const auto old = [&before](int at) { return at < before.size() ? before.at(at) : QString(); };
    const QString idChange = change(old(SnapId), typed.subject_id);
    const QString nameChange = change(old(SnapName), typed.subject_name);
    const QString engname = trim_spaces(e_subject_engname->text());
    // The comparison uses the plain trimmed text. The logged old value is escaped like
    // typed.subject_engname because engnameChange goes into the statement without q.
    const QString engnameChange = engname == old(SnapEngname)
                                      ? QString()
                                      : trim_spaces(escape_sql_text(old(SnapEngname))) %
                                            QStringLiteral("->") % typed.subject_engname;
    const QString creditChange = change(old(SnapCredit), typed.subject_credit);
    const QString logStatement =
        QStringLiteral("insert tavo_dbase..rule_subject_log (rule_year,subject_sysno,pre_user, "
                       "pre_action,pre_subject_id, pre_name,pre_engname, pre_credit, "
                       "create_date) values('") %
        q(session.cur_rule_year) % QStringLiteral("','") % q(det_old_sysno) %
        QStringLiteral("','") % q(trim_spaces(loginAccount())) % QStringLiteral("','upd','") %
        q(idChange) % QStringLiteral("','") % q(nameChange) % QStringLiteral("','") %
        engnameChange % QStringLiteral("','") % q(creditChange) % QStringLiteral("',getdate())");

    // The count shown or chosen is stored; a count the row never had (the
    // box shows none) stays as it is rather than becoming 0.
    const QString agreeCount = trim_spaces(e_subject_agree_count->currentText());
    const QString relationStatement =
        QStringLiteral("update tavo_dbase..rule_program_relation with (rowlock) set "
                       "subject_level='") %
        q(typed.subject_level) % QStringLiteral("', subject_seme='") % q(typed.subject_seme) %
        QStringLiteral("', subject_must_sele='") % q(typed.subject_must_sele) %
        (ordinary || agreeCount.isEmpty()
             ? QString()
             : QString(QStringLiteral("', subject_agree_count='") % q(agreeCount))) %
        QStringLiteral("', subject_note='") % typed.subject_note %
        QStringLiteral("', update_date=getdate(), updater=") % session.user_ident %
        QStringLiteral(" where rule_year=") % year % unit % QStringLiteral(" and program_id='") %
        q(typed.program_id) % QStringLiteral("' and ident ='") % q(det_old_rel_ident) %
        QStringLiteral("'");

    // The subject, its program row and the log row are kept together or not
    // at all.
    GuardedBatch batch;
    if (!subjectStatement.isEmpty())
        batch.one(subjectStatement);
    batch.one(relationStatement).one(logStatement);
    const bool stored = batch.run(dm, dm.q_tmp);
    panel->stored();
    // After a failed batch the details and the row are reloaded, so the panel shows what is stored
    // before it closes.
    if (!stored) {
        prompt().message(EditPanel::msg_changed);
        load_subject_details(typed.program_id);
        load_subject_row(det_old_rel_ident);
        closingSteps();
        return;
    }

    // A college's foundation program: its classes follow, without the agree
    // count or the updater.
    if (session.cur_unit_kind == QStringLiteral("院") && cur_program_type == QLatin1String("1"))
        forEachClass(det_old_sysno, [this](const QString& classId, const QString& classDepyr,
                                           const QString&, int rows) {
            // Only a class with exactly one relation row for this subject is changed; zero or
            // several rows leave that class as it was.
            if (rows != 1)
                return;
            // Runs after the batch is stored, one class at a time, matched by class id, depyr code
            // and the old sysno rather than by relation ident.
            dm.runCommand(
                dm.q_tmp,
                QStringLiteral("update tavo_dbase..rule_program_relation with (rowlock) set "
                               "subject_level='") %
                    q(typed.subject_level) % QStringLiteral("', subject_seme='") %
                    q(typed.subject_seme) % QStringLiteral("', subject_must_sele='") %
                    q(typed.subject_must_sele) % QStringLiteral("', subject_note='") %
                    typed.subject_note %
                    QStringLiteral("', update_date=getdate() where rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and program_id='") %
                    q(typed.program_id) % QStringLiteral("' and dep_id='") % q(classId) %
                    QStringLiteral("' and depyr_code='") % q(classDepyr) %
                    QStringLiteral("' and subject_sysno='") % q(det_old_sysno) %
                    QStringLiteral("'"));
        });

    load_subject_details(typed.program_id);
    load_subject_row(det_old_rel_ident);
    prompt().message(QStringLiteral("修改完成!!"));
    closingSteps();
}

} // namespace kegui
