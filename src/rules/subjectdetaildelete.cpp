// Removing a subject from a program (the subject itself goes with its last
// use in the owning unit), and the order of a program's subjects.
#include "data/dm.h"
#include "data/guardedbatch.h"
#include "data/session.h"
#include "data/textutil.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>

namespace kegui {
namespace {

// Every value spliced into this file's SQL passes through quote_sql_text, and the result is always
// placed between single quotes by the caller.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// The break placed between the three sentences of the dependency message.
const QString lfcr = QStringLiteral("\n\r");

// The refusal of a delete while other data of the program still names the subject.
QString dependencyMessage(const QString& first, const QString& second, const QString& name) {
    // The text is first, the name and a closing phrase, a break, a phrase with the name again, a
    // break, and then second with the name. first and second come from one Check, so each table
    // that still holds the subject gets its own wording.
    return first % name % QStringLiteral("』資料，不可刪除!!") % lfcr %
           QStringLiteral("若想刪除『") % name % QStringLiteral("』，") % lfcr % second % name %
           QStringLiteral("』的相關資料!!");
}

} // namespace

// Runs every refusal before panel->startDelete: the edit lock, the unit permission, then three
// tables that may still refer to the subject. Each refusal after the mode is set to Deleting puts
// it back to Idle.
void SubjectDetailPage::det_btn_delClick() {
    const QString selector = trim_spaces(cmb_program_id->currentText());
    // For "A12:Some program" this gives "A12"; with no colon indexOf returns -1, and left(-1)
    // returns the whole text.
    const QString programId = selector.left(selector.indexOf(QLatin1Char(':')));
    // Returns without touching mode, because the panel has not entered Deleting yet.
    if (panel->refusesDelete())
        return;
    // sameUnit is set by load_subject_row from the row's unit_level. Only the literal "false"
    // refuses a non-admin, so an empty sameUnit lets the delete go on.
    if (session.user_is_admin != QLatin1String("true") &&
        panel->sameUnit == QLatin1String("false")) {
        prompt().message(QStringLiteral("此筆資料只有『院』才有權限修改!!"));
        panel->mode = EditPanel::Idle;
        return;
    }
    panel->mode = EditPanel::Deleting;
    // Kept in members because deleteSubject, which runs later, needs the sysno and the name after
    // this method returns.
    det_old_sysno = loadedField(QStringLiteral("subject_sysno"));
    det_delete_name = loadedField(QStringLiteral("subject_name"));
    // The relation row's depyr_code and the subject's own depyr_code are compared at the end to
    // record whether this unit owns the subject.
    const QString rowDepyr = loadedField(QStringLiteral("depyr_code"));
    const QString subjectDepyr = loadedField(QStringLiteral("subj_depyr_code"));

    struct Check {
        QString sql;
        QString first;
        QString second;
    };
    // Quoted once and reused in all three statements.
    const QString sysno = q(det_old_sysno);
    const QString program = q(programId);
    // The order of the array decides which refusal shows when several tables hold the subject.
    // Only the first query is limited to the session's year, department and depyr. The other two
    // match on subject and program alone.
    const Check checks[] = {
        {QStringLiteral("select * from tavo_dbase..rule_subject_selmas as a left join "
                        "tavo_dbase..rule_subject_seldet as b on "
                        "a.subject_selmas_id=b.subject_selmas_id where b.subject_sysno='") %
             sysno % QStringLiteral("' and a.program_id='") % program %
             QStringLiteral("' and a.rule_year='") % q(session.cur_rule_year) %
             QStringLiteral("' and a.dep_id='") % q(session.cur_dep_id) %
             QStringLiteral("' and a.depyr_code='") % q(session.cur_depyr_code) %
             QStringLiteral("' order by a.program_id, b.subject_sysno"),
         QStringLiteral("科目n選m已維護『"), QStringLiteral("請先刪除科目n選m『")},
        {QStringLiteral("select * from tavo_dbase..rule_program_subject_use as a where "
                        "a.subject_sysno='") %
             sysno % QStringLiteral("' and a.program_id='") % program %
             QStringLiteral("' order by a.program_id, a.subject_sysno"),
         QStringLiteral("基礎科目適用系所科目必修已維護『"),
         QStringLiteral("請先刪除基礎科目適用系所科目必修『")},
        {QStringLiteral("select * from tavo_dbase..rule_program_subject_group as a where "
                        "a.subject_sysno='") %
             sysno % QStringLiteral("' and a.program_id='") % program %
             QStringLiteral("' order by a.program_id, a.subject_sysno"),
         QStringLiteral("課程/學群科目組合已維護『"),
         QStringLiteral("請先刪除課程/學群科目組合『")},
    };
    // The first table with a row stops the loop, so the later checks do not run. Every check
    // reuses q_tmp and overwrites its previous result.
    for (const Check& check : checks) {
        dm.runQuery(dm.q_tmp, check.sql);
        if (dm.q_tmp.recordCount() > 0) {
            prompt().message(dependencyMessage(check.first, check.second, det_delete_name));
            panel->mode = EditPanel::Idle;
            return;
        }
    }
    // deleteSubject reads this flag to decide whether the rule_subject row itself may go along
    // with the relation row.
    session.det_subject_owned =
        rowDepyr == subjectDepyr ? QStringLiteral("true") : QStringLiteral("false");
    // Reached only when none of the three queries returned a row.
    panel->startDelete();
}

// Declining the question restores the idle buttons and mode, and nothing is sent to the database.
void SubjectDetailPage::deleteSubject() {
    if (!prompt().question(QStringLiteral("確定要刪除『") % det_delete_name %
                           QStringLiteral("』資料嗎??"))) {
        panel->idleButtonsStep();
        panel->mode = EditPanel::Idle;
        return;
    }
    const QString relIdent = e_rel_ident->text();
    const QString subjIdent = trim_spaces(e_subj_ident->text());
    // The shared where-fragment for the session's year, department and depyr, used by every delete
    // of the current unit below.
    const QString unit = QStringLiteral("rule_year='") % q(session.cur_rule_year) %
                         QStringLiteral("' and dep_id='") % q(session.cur_dep_id) %
                         QStringLiteral("' and depyr_code='") % q(session.cur_depyr_code) %
                         QStringLiteral("'");
    // The default statement removes only this program's relation row and leaves the rule_subject
    // row in place.
    const QString relationOnly = QStringLiteral("delete tavo_dbase..rule_program_relation where ") %
                                 unit % QStringLiteral(" and program_id='") % q(typed.program_id) %
                                 QStringLiteral("' and subject_sysno='") % q(det_old_sysno) %
                                 QStringLiteral("' and ident='") % q(trim_spaces(relIdent)) %
                                 QStringLiteral("'");

    QString statement = relationOnly;
    bool withSubject = false;
    // Admins, and units that own the subject, ask how many relation rows still use the subject.
    // That query filters on the sysno alone, so it counts every program and unit.
    if (session.user_is_admin != QLatin1String("false") ||
        session.det_subject_owned != QLatin1String("false")) {
        // The subject itself goes only with its last use, in the unit that owns it.
        dm.runQuery(dm.q_tmp,
                    QStringLiteral("select a.dep_Id as rel_dep,a.depyr_code as "
                                   "rel_depyr_code,a.subject_sysno as rel_sysno, b.dep_id as "
                                   "subj_dep, b.depyr_code as subj_depyr_code, b.subject_sysno "
                                   "as subj_sysno from tavo_dbase..rule_program_relation as a "
                                   "left join tavo_dbase..rule_subject as b on "
                                   "a.rule_year=b.rule_year and a.subject_sysno=b.subject_sysno "
                                   "where a.subject_sysno='") %
                        q(det_old_sysno) % QStringLiteral("'"));
        dm.q_tmp.first();
        // The subject row goes only when exactly one relation row is left and its depyr matches
        // the subject's own. For example, a subject used by two programs returns 2 rows, so only
        // the relation row is deleted.
        withSubject = dm.q_tmp.recordCount() == 1 &&
                      dm.q_tmp.fieldText(QStringLiteral("rel_depyr_code")) ==
                          dm.q_tmp.fieldText(QStringLiteral("subj_depyr_code"));
    }
    if (withSubject) {
        // Appended after each delete. Any error, or a row count other than 1, rolls back both
        // deletes and ends the batch, so the subject row and the relation row go together or not
        // at all.
        const QString guard = QStringLiteral(
            " IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN END ");
        // Both deletes also match the idents shown in the panel, so a row whose ident no longer
        // matches deletes 0 rows and trips the guard.
        statement = QStringLiteral("BEGIN TRANSACTION delete TAVO_DBASE..rule_subject where ") %
                    unit % QStringLiteral(" and subject_sysno='") % q(det_old_sysno) %
                    QStringLiteral("' and ident='") % q(subjIdent) % QStringLiteral("'") % guard %
                    QStringLiteral("delete tavo_dbase..rule_program_relation where ") % unit %
                    QStringLiteral(" and program_id='") % q(typed.program_id) %
                    QStringLiteral("' and subject_sysno='") % q(det_old_sysno) %
                    QStringLiteral("' and ident='") % q(relIdent) % QStringLiteral("'") % guard %
                    QStringLiteral("COMMIT TRANSACTION");
    }
    // A rollback inside the batch is not reported through runCommand, which is why the relation
    // row is looked up again afterwards.
    dm.runCommand(dm.q_tmp, statement);
    panel->stored();

    if (withSubject) {
        // The batch rolls back quietly when a row changed behind the panel:
        // then nothing was removed and the classes keep the subject too.
        dm.runQuery(dm.q_tmp, QStringLiteral("select ident from tavo_dbase..rule_program_relation "
                                             "where ident='") %
                                  q(relIdent) % QStringLiteral("'"));
        // The relation row still exists, so the batch rolled back. The grid and the panel are
        // reloaded, and the method stops before the classes' copies are touched.
        if (dm.q_tmp.recordCount() > 0) {
            prompt().warning(
                QStringLiteral("刪除失敗!!此科目的資料已被變更，請重新點選科目後再刪除!!"));
            load_subject_details(typed.program_id);
            load_subject_row(relIdent);
            closingSteps();
            return;
        }
    }

    // For a college's foundation program, each class that uses the program loses its own relation
    // row for the subject. The callback deletes only when rows is 1, and for any other count that
    // class keeps the row. The delete matches class, depyr, program and sysno, not an ident.
    if (session.cur_unit_kind == QStringLiteral("院") && cur_program_type == QLatin1String("1"))
        forEachClass(det_old_sysno, [this](const QString& classId, const QString& classDepyr,
                                           const QString& useProgram, int rows) {
            if (rows != 1)
                return;
            dm.runCommand(dm.q_tmp, QStringLiteral("delete tavo_dbase..rule_program_relation where "
                                                   "rule_year='") %
                                        q(session.cur_rule_year) %
                                        QStringLiteral("' and dep_id='") % q(classId) %
                                        QStringLiteral("' and depyr_code='") % q(classDepyr) %
                                        QStringLiteral("' and program_id='") % q(useProgram) %
                                        QStringLiteral("' and subject_sysno='") % q(det_old_sysno) %
                                        QStringLiteral("'"));
        });

    prompt().info(QStringLiteral("刪除完成!!"));
    // After a delete, the panel moves to the program's newest relation row.
    load_subject_details(typed.program_id);
    query_last_relation_ident(typed.program_id);
    // str_ident is read before load_subject_row runs, because that call replaces q_abs_det with
    // the detail row. When the program has no rows left, max(ident) is null, so the text is empty
    // and load_subject_row marks the panel as not found.
    dm.q_abs_det.first();
    load_subject_row(dm.q_abs_det.fieldText(QStringLiteral("str_ident")));
    closingSteps();
}

// Row 0 of the grid is the header, so row 1 is the first subject and cannot move up.
void SubjectDetailPage::btn_det_upClick() {
    if (panel->found == QLatin1String("false")) {
        prompt().message(QStringLiteral("目前無移動科目!!"));
        return;
    }
    const int row = adg_bs_det->currentGridRow();
    if (row <= 1)
        return;
    // The sequence numbers of column 0 stay in place until the order is saved.
    adg_bs_det->swapRows(row, row - 1, 1);
    adg_bs_det->setCurrentGridRow(row - 1);
}

void SubjectDetailPage::btn_det_downClick() {
    if (panel->found == QLatin1String("false")) {
        prompt().message(QStringLiteral("目前無移動科目!!"));
        return;
    }
    const int row = adg_bs_det->currentGridRow();
    // Does nothing on the header row and on the last row, which has nothing below it.
    if (row <= 0 || row >= adg_bs_det->rowCount() - 1)
        return;
    adg_bs_det->swapRows(row, row + 1, 1);
    adg_bs_det->setCurrentGridRow(row + 1);
}

// Writes the grid's current order to the database as subject_seq 10, 20, 30 and so on. The gaps of
// 10 come from row * 10: rows 1, 2 and 3 get 10, 20 and 30.
void SubjectDetailPage::btn_det_saveClick() {
    if (panel->found == QLatin1String("false")) {
        prompt().message(QStringLiteral("目前無移動科目!!"));
        return;
    }
    const QString selector = cmb_program_id->currentText();
    const QString programId = selector.left(selector.indexOf(QLatin1Char(':')));
    // All numbers or none, the classes' copies included: one batch, so no
    // pause between its statements.
    GuardedBatch batch;
    // Row 0 is the header. Each data row's own relation row is found by the ident in column 14.
    for (int row = 1; row < adg_bs_det->rowCount(); ++row)
        batch.one(QStringLiteral("update tavo_dbase..rule_program_relation with (rowlock) set "
                                 "subject_seq='") %
                  QString::number(row * 10) % QStringLiteral("' where ident='") %
                  q(adg_bs_det->cell(14, row)) % QStringLiteral("'"));
    // The classes of a college's foundation program take the college's order.
    if (session.cur_unit_kind == QStringLiteral("院") && cur_program_type == QLatin1String("1"))
        for (int row = 1; row < adg_bs_det->rowCount(); ++row)
            batch.any(QStringLiteral("update tavo_dbase..rule_program_relation with (rowlock) set "
                                     "subject_seq='") %
                      QString::number(row * 10) %
                      QStringLiteral("' where ident in ( SELECT b.ident FROM "
                                     "tavo_dbase..rule_college_use as a join "
                                     "TAVO_DBASE..rule_program_relation as b on "
                                     "a.program_id=b.program_id and a.depyr_code=b.depyr_code "
                                     "where a.rule_year='") %
                      q(session.cur_rule_year) % QStringLiteral("' and a.program_id='") %
                      q(programId) % QStringLiteral("' and b.subject_sysno='") %
                      q(adg_bs_det->cell(16, row)) % QStringLiteral("')"));
    // The grid is reloaded whether the batch succeeded or not, so it always shows the stored
    // order. On failure the message is EditPanel::msg_changed.
    const bool saved = batch.run(dm, dm.q_tmp);
    load_subject_details(programId);
    prompt().message(saved ? QStringLiteral("存檔成功!!") : EditPanel::msg_changed);
}

} // namespace kegui
