#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace kegui {

class ColorButton;
class StringGrid;
class SubjectDetailPage;
class TDM;
struct Session;

// The subjects of every program and of its class copies, with their unit and
// program columns, up to the value of the rule-year condition.
QString programSubjectsHead();

// The add-subject dialog Form1, created hidden at start-up and shown modally
// while a subject is added. It lists where a matching subject is used, so
// that the user joins that subject ("加入"), gives the unit its own ("新增")
// or picks one of several matches ("確定").
class TForm1 : public QDialog {
    Q_OBJECT
public:
    // The modal result every closing leaves.
    static constexpr int mrNo = 7;

    TForm1(TDM& dm, Session& session, SubjectDetailPage& subjects, QWidget* parent);

    QWidget* add_query = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    StringGrid* adg_subj = nullptr;
    ColorButton* ColorButton23 = nullptr;
    QLineEdit* e_sysno = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* lab_a = nullptr;
    QLabel* lab_b = nullptr;
    QLabel* lab_c = nullptr;
    QLabel* lab_d = nullptr;
    QLabel* lab_e = nullptr;
    ColorButton* btn_add_subj = nullptr;
    ColorButton* btn_insert_subj = nullptr;
    ColorButton* btn_add_cls = nullptr;

    // Answers read by the subject panel after the dialog closes.
    QString chosen_sysno;
    QString dialog_cancelled;
    QString dialog_inserted;
    QString chosen_pre_text;
    // The serial number "新增" created during the last showing; empty otherwise.
    QString added_sysno;

    void FormShow();
    void ColorButton23Click();
    void adg_subjClickCell(int row, int column);
    void btn_insert_subjClick();
    void btn_add_subjClick();
    void btn_add_clsClick();
    void FormClose();

    // Escape and the window's close count as the cancel button.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showJoinOrAddLayout();
    QString gridSql(const QString& conditions) const;
    void fillGrid();
    int nextSubjectSeq();
    void insertRelation(const QString& subjectSysno, int subjectSeq);
    // Closes the dialog from one of its buttons.
    void closeFromButton();

    TDM& dm;
    Session& session;
    SubjectDetailPage& subjects;
    bool m_closing = false;
};

} // namespace kegui
