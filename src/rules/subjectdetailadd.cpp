// The add branch of the subject panel's confirm: checks, the look-up of an
// existing subject, join or new serial number, the dialog for unclear cases
// and the copy to the classes of a college's foundation program.
#include "data/dberror.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "rules/addsubjectdialog.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace kegui {
namespace {

// This is shorthand for quote_sql_text. Every call site places its result between single quotes.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// The dialog's flags are strings, so they are compared against this text rather than tested as
// booleans.
const QString kTrue = QStringLiteral("true");

// The credit goes into statements unquoted: only a plain number may.
bool isNumber(const QString& text) {
    // This is the same pattern the basic rule page uses. "3", "2.5" and ".5" pass, while "" and
    // "3學分" fail.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return number.match(text).hasMatch();
}

// The look-up by code or by name and credits shares its head and tail.
const QString subjectLookupHead = QStringLiteral(
    "select a.* from tavo_dbase..rule_subject as a join academic..tbzt_depyear as b on "
    "a.depyr_code=b.depyr_code join academic..tbzt_depyear as c on b.parent=c.depyr_id where "
    "a.rule_year='");
// The head ends just after an opening quote, so callers append the year, close the quote and add
// their own conditions before this tail. The tail keeps classes of type 'B', plus type 'G' whose
// parent is 'B'.
const QString subjectLookupTail =
    QStringLiteral(" and ((b.D_TYPE='B' ) OR (b.D_TYPE='G' AND C.D_TYPE='B'))");

} // namespace

// Fields are checked in the listed order. The first empty one gets its message and the focus, and
// the method returns false without checking the rest.
bool SubjectDetailPage::checkFields() {
    struct Check {
        QWidget* field;
        QString whenEmpty;
    };
    const Check checks[] = {
        {e_subject_name, QStringLiteral("請填寫『科目名稱』!!")},
        {e_subject_credit, QStringLiteral("請填寫『科目學分數』!!")},
        {e_subject_level, QStringLiteral("請填寫『年級』!!")},
        {e_subject_seme, QStringLiteral("請填寫『學期』!!")},
        {e_subject_must, QStringLiteral("請填寫『必選修』!!")},
        {e_subject_engname, QStringLiteral("請填寫『科目英文名稱』!!")},
    };
    for (const Check& check : checks) {
        const QString text = trim_spaces(EditPanel::text(check.field));
        if (text.isEmpty()) {
            prompt().message(check.whenEmpty);
            check.field->setFocus();
            return false;
        }
        if (check.field == e_subject_credit) {
            // The credit edit is rewritten in place before matching, so it shows the converted
            // text even when the number check then fails.
            e_subject_credit->setText(to_halfwidth_digits(e_subject_credit->text()));
            if (!isNumber(trim_spaces(e_subject_credit->text()))) {
                prompt().message(QStringLiteral("『科目學分數』須為數字!!"));
                e_subject_credit->setFocus();
                return false;
            }
        }
    }
    return true;
}

int SubjectDetailPage::nextSubjectSeq(const QString& depId, const QString& depyrCode,
                                      const QString& programId) {
    // The college's own program and a class's copy name their columns in a
    // different order; both give the largest number plus 10.
    const bool own = depId == session.cur_dep_id && depyrCode == session.cur_depyr_code;
    const QString where =
        own ? QString(QStringLiteral("rule_year='") % q(session.cur_rule_year) %
                      QStringLiteral("' and program_id='") % q(programId) %
                      QStringLiteral("' and dep_id='") % q(depId) %
                      QStringLiteral("' and depyr_code='") % q(depyrCode) % QStringLiteral("'"))
            : QString(QStringLiteral("rule_year='") % q(session.cur_rule_year) %
                      QStringLiteral("' and dep_id='") % q(depId) %
                      QStringLiteral("' and depyr_code='") % q(depyrCode) %
                      QStringLiteral("' and program_id='") % q(programId) % QStringLiteral("'"));
    // The next sequence number is the maximum plus 10. For example, existing numbers 10, 20 and 40
    // give 50.
    dm.runQuery(dm.q_tmp, QStringLiteral("select max(subject_seq) as str_m from "
                                         "tavo_dbase..rule_program_relation where ") %
                              where);
    dm.q_tmp.first();
    return int(dm.q_tmp.fieldInt(QStringLiteral("str_m"))) + 10;
}

void SubjectDetailPage::insertRelation(const QString& depId, const QString& depyrCode,
                                       const QString& subjectSysno, int subjectSeq) {
    // Only the unit, subject and sequence come from the arguments. Program, level, semester,
    // required flag and note come from `typed`, so copies to classes carry the typed placement.
    dm.runCommand(
        dm.q_tmp,
        QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                       "depyr_code, program_id, subject_sysno , subject_level, subject_seme, "
                       "subject_must_sele, subject_note, subject_seq, create_date, update_date) "
                       "values(") %
            trim_spaces(session.cur_rule_year) % QStringLiteral(",'") % q(depId) %
            QStringLiteral("','") % q(depyrCode) % QStringLiteral("','") % q(typed.program_id) %
            QStringLiteral("','") % q(subjectSysno) % QStringLiteral("','") %
            q(typed.subject_level) % QStringLiteral("','") % q(typed.subject_seme) %
            QStringLiteral("','") % q(typed.subject_must_sele) % QStringLiteral("','") %
            typed.subject_note % QStringLiteral("',") % QString::number(subjectSeq) %
            QStringLiteral(", getdate(), getdate())"));
}

// One batch adds both the subject and its relation inside a transaction. The key is year×10000000
// plus the unique key, so year 112 with key 345 gives 1120000345. If either insert fails or
// touches a row count other than one, everything is rolled back. `withCategory` adds
// subject_eptype as a column and a value.
QString SubjectDetailPage::newSubject(bool withCategory) {
    // The sequence number is computed in a separate query before the batch runs, not inside the
    // transaction.
    const int seq = nextSubjectSeq(session.cur_dep_id, session.cur_depyr_code, typed.program_id);
    const QString year = trim_spaces(session.cur_rule_year);
    const QString batch =
        QStringLiteral("BEGIN TRANSACTION declare @pkey int ,@s1 int exec "
                       "ACADEMIC..pGetUniqueKey 700,0, 1, @pkey output select @s1='") %
        q(session.cur_rule_year) %
        QStringLiteral("' select @pkey=@s1*10000000+@pkey insert into tavo_dbase..rule_subject "
                       "(subject_sysno, rule_year, dep_id,depyr_code, subject_id, "
                       "subject_name,subject_engname, subject_credit, ") %
        (withCategory ? QStringLiteral("subject_eptype, ") : QString()) %
        QStringLiteral("create_date, update_date) values( @pkey,") % year % QStringLiteral(",'") %
        q(session.cur_dep_id) % QStringLiteral("','") % q(session.cur_depyr_code) %
        QStringLiteral("','") % q(typed.subject_id) % QStringLiteral("','") %
        q(typed.subject_name) % QStringLiteral("','") % typed.subject_engname %
        QStringLiteral("',") % typed.subject_credit %
        (withCategory
             ? QString(QStringLiteral(",'") % q(typed.subject_eptype) % QStringLiteral("'"))
             : QString()) %
        QStringLiteral(", getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN "
                       "ROLLBACK TRANSACTION RETURN END insert into "
                       "tavo_dbase..rule_program_relation (rule_year, dep_id, "
                       "depyr_code,program_id, subject_sysno , subject_level, subject_seme, "
                       "subject_must_sele, subject_note, subject_seq, create_date, update_date) "
                       "values(") %
        year % QStringLiteral(",'") % q(session.cur_dep_id) % QStringLiteral("','") %
        q(session.cur_depyr_code) % QStringLiteral("','") % q(typed.program_id) %
        QStringLiteral("', @pkey,'") % q(typed.subject_level) % QStringLiteral("','") %
        q(typed.subject_seme) % QStringLiteral("','") % q(typed.subject_must_sele) %
        QStringLiteral("','") % typed.subject_note % QStringLiteral("',") % QString::number(seq) %
        QStringLiteral(", getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN "
                       "ROLLBACK TRANSACTION RETURN END COMMIT TRANSACTION select @pkey as pkey");
    dm.runQuery(dm.q_tmp, batch);
    // A rolled-back batch returns no key: nothing was added.
    if (dm.q_tmp.recordCount() == 0)
        throw DbError(QStringLiteral("新增科目未完成，資料已復原"));
    dm.q_tmp.first();
    return dm.q_tmp.fieldText(QStringLiteral("pkey"));
}

bool SubjectDetailPage::askDialog(int kind, int query, const QString& subjectSysno) {
    // The request snapshots `typed`, except the English name, which is read and trimmed straight
    // from the edit.
    add_request = {typed.program_id,        subjectSysno,
                   session.cur_rule_year,   session.cur_dep_id,
                   session.cur_depyr_code,  typed.subject_id,
                   typed.subject_name,      trim_spaces(e_subject_engname->text()),
                   typed.subject_credit,    typed.subject_eptype,
                   typed.subject_level,     typed.subject_seme,
                   typed.subject_must_sele, typed.subject_note};
    dialog_kind = kind;
    dialog_query = query;
    // The dialog's answer is read back afterwards from fields on form1.
    TForm1& dialog = form1();
    dialog.exec();
    // The cancel flag is set back to "false" so the next exec starts uncancelled. Only a cancel
    // returns false.
    if (dialog.dialog_cancelled == kTrue) {
        dialog.dialog_cancelled = QStringLiteral("false");
        return false;
    }
    return true;
}

void SubjectDetailPage::addSubject() {
    takeTyped();

    Dataset& matches = dm.q_subject;
    const QString year = q(session.cur_rule_year);
    // The look-up is chosen in this order. A typed code with no '@' searches by code. Otherwise a
    // pick from the browser searches by name and credits. Otherwise a hand-typed subject first
    // checks the class for repeats, then searches the department's code-less or '@' subjects.
    if (!typed.subject_id.isEmpty() && !e_subject_id->text().contains(QLatin1Char('@'))) {
        dm.runQuery(matches, subjectLookupHead % year % QStringLiteral("' and a.subject_id='") %
                                 q(typed.subject_id) % QStringLiteral("'") % subjectLookupTail);
    } else if (picked_from_browser != QLatin1String("false")) {
        dm.runQuery(matches, subjectLookupHead % year % QStringLiteral("' and a.subject_name='") %
                                 q(typed.subject_name) %
                                 QStringLiteral("' and a.subject_credit ='") %
                                 q(typed.subject_credit) % QStringLiteral("'") % subjectLookupTail);
    } else {
        // A subject typed by hand must not repeat one of the class.
        dm.runQuery(
            matches,
            programSubjectsHead() % year % QStringLiteral("' and c.depyr_code='") %
                q(session.cur_depyr_code) % QStringLiteral("' and d.subject_name='") %
                q(typed.subject_name) % QStringLiteral("' and d.subject_credit='") %
                q(typed.subject_credit) %
                QStringLiteral("' and ((e.D_TYPE='B' ) OR (e.D_TYPE='G' AND f.D_TYPE='B'))"));
        if (matches.recordCount() > 0) {
            prompt().message(
                QStringLiteral("【") % typed.subject_name % QStringLiteral(",") %
                typed.subject_credit %
                QStringLiteral("學分】已存在本班別,請使用FROM『該學年課規』新增科目!!"));
            return;
        }
        dm.runQuery(matches,
                    subjectLookupHead % year %
                        QStringLiteral("' and ((a.subject_id='') or ( a.subject_id like '%@%')) "
                                       "and a.subject_name='") %
                        q(typed.subject_name) % QStringLiteral("' and a.subject_credit ='") %
                        q(typed.subject_credit) % QStringLiteral("' and a.dep_id='") %
                        q(session.cur_dep_id) % QStringLiteral("'") % subjectLookupTail);
    }

    // With no match, a new subject is made with its category column.
    if (matches.recordCount() == 0) {
        finishAdd(newSubject(true), QString());
        return;
    }
    // A subject of a graduate class is never shared.
    if (lab_mp->text() == QLatin1String("M") || lab_mp->text() == QLatin1String("P")) {
        finishAdd(newSubject(false), QString());
        return;
    }

    matches.first();
    // The first match's number is the default. Several matches open the dialog, whose outcome
    // picks the path. An added number finishes with that number. A chosen number with
    // dialog_inserted set finishes right away. Otherwise the chosen number goes through the checks
    // below.
    QString sysno = matches.fieldText(QStringLiteral("subject_sysno"));
    QString preText;
    if (matches.recordCount() > 1) {
        if (!askDialog(4, 2, sysno))
            return;
        const TForm1& dialog = form1();
        preText = dialog.chosen_pre_text;
        if (!dialog.added_sysno.isEmpty()) {
            finishAdd(dialog.added_sysno, preText);
            return;
        }
        sysno = dialog.chosen_sysno;
        if (dialog.dialog_inserted == kTrue) {
            finishAdd(sysno, preText);
            return;
        }
    }

    // This text stops after the class code value without closing its quote, so each use starts its
    // addition with "'".
    const QString unitWhere = QStringLiteral("select * from tavo_dbase..rule_program_relation "
                                             "where rule_year='") %
                              year % QStringLiteral("' and dep_id='") % q(session.cur_dep_id) %
                              QStringLiteral("' and depyr_code='") % q(session.cur_depyr_code);
    dm.runQuery(dm.q_tmp, unitWhere % QStringLiteral("' and program_id='") % q(typed.program_id) %
                              QStringLiteral("' and subject_sysno='") % q(sysno) %
                              QStringLiteral("'"));
    // The subject is already in this program: the method stops with a message and writes nothing.
    if (dm.q_tmp.recordCount() > 0) {
        prompt().message(session.cur_rule_year % QStringLiteral("年度") % typed.program_name %
                         QStringLiteral("學程") % typed.subject_name %
                         QStringLiteral("科目已維護，請確認!!"));
        return;
    }
    // Another program of the unit uses it already: join without asking.
    dm.runQuery(dm.q_tmp, unitWhere % QStringLiteral("' and subject_sysno='") % q(sysno) %
                              QStringLiteral("'"));
    if (dm.q_tmp.recordCount() > 0) {
        const int seq =
            nextSubjectSeq(session.cur_dep_id, session.cur_depyr_code, typed.program_id);
        insertRelation(session.cur_dep_id, session.cur_depyr_code, sysno, seq);
        finishAdd(sysno, preText);
        return;
    }
    // The subject is not yet used anywhere in the unit, so the user is asked. A cancel here leaves
    // the tables untouched.
    if (!askDialog(1, 1, sysno))
        return;
    const TForm1& dialog = form1();
    // "新增" in the dialog made a subject of the unit's own: the follow-up
    // steps act on that one.
    finishAdd(dialog.added_sysno.isEmpty() ? sysno : dialog.added_sysno, dialog.chosen_pre_text);
}

void SubjectDetailPage::copy_pre_subjects(const QString& subjectSysno,
                                          const QString& chosenPreText) {
    // With no prerequisite name on the panel and no text from the dialog, there is nothing to
    // copy.
    if (e_pre_name->text().isEmpty() && chosenPreText.isEmpty())
        return;
    // The entries belong to the subject just added: a number left from the
    // rule browser may be another subject's.
    emitChained(this, &SubjectDetailPage::prerequisitesToSave, subjectSysno);
}

void SubjectDetailPage::propagateToClasses(const QString& subjectSysno) {
    // Classes whose row count is above zero are skipped. Each other class gets a relation numbered
    // from its own maximum under useProgram.
    forEachClass(subjectSysno,
                 [this, &subjectSysno](const QString& classId, const QString& classDepyr,
                                       const QString& useProgram, int rows) {
                     if (rows > 0)
                         return;
                     insertRelation(classId, classDepyr, subjectSysno,
                                    nextSubjectSeq(classId, classDepyr, useProgram));
                 });
}

void SubjectDetailPage::finishAdd(const QString& subjectSysno, const QString& chosenPreText) {
    // Prerequisites are copied before the copy to the classes, and only then is the panel
    // reloaded.
    panel->stored();
    copy_pre_subjects(subjectSysno, chosenPreText);
    if (session.cur_unit_kind == QStringLiteral("院") && cur_program_type == QLatin1String("1"))
        propagateToClasses(subjectSysno);
    load_subject_details(typed.program_id);
    // The freshly loaded rows are positioned on the last relation, and its str_ident picks the row
    // shown, so the panel ends on the subject just added.
    query_last_relation_ident(typed.program_id);
    dm.q_abs_det.first();
    load_subject_row(dm.q_abs_det.fieldText(QStringLiteral("str_ident")));
    prompt().message(QStringLiteral("新增完成!!"));
    closingSteps();
}

} // namespace kegui
