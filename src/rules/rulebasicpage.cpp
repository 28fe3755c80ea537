/*
 * Edits one unit's basic rule definition, keyed by the session's rule year, department and class
 * code. The top strip holds three credit fields and the save button, and a radio group shows
 * either the Chinese or the English memo. fetchDefinition resets the fields, reads the unit's row
 * into dm.q_title and copies it into the fields; when there is no row it falls back to the
 * configured graduation credit. ColorButton17Click validates the strip, reads q_title again to
 * choose between update and insert, and builds the statement from checked numbers and escaped memo
 * text. Every step shares q_title and q_tmp on the data module, so each new query replaces what
 * the last one read.
 */
#include "rulebasicpage.h"

#include "data/dberror.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "data/unitstatements.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/unsafeinput.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kegui {
namespace {

// The box owns both the layout and the memo, so the caller keeps only the returned pointer. The
// scroll bar stays visible even when the text is short.
QPlainTextEdit* newMemo(const QString& name, QGroupBox* box) {
    auto* memo = new QPlainTextEdit(box);
    memo->setObjectName(name);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(memo);
    return memo;
}

// A credit goes into the statement without quotes: only a plain number may
// stand there, so typed text never becomes statement text.
QString checkedCredit(const QString& caption, const QString& typed) {
    // The pattern takes an optional sign and a decimal with digits on at least one side of the
    // point. "12", "-3.", ".5" and "+1.25" pass, while "", ".", "1e3" and "1,5" fail. The text is
    // matched after to_halfwidth_digits, and that converted text is what gets returned and spliced
    // in.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString credit = to_halfwidth_digits(typed);
    if (!number.match(credit).hasMatch())
        throw DbError(caption % QStringLiteral("『") % credit % QStringLiteral("』不是數字"));
    return credit;
}

} // namespace

RuleBasicPage::RuleBasicPage(TDM& dm, Session& session, QLineEdit* programNm)
    : Page(dm, session, QStringLiteral("tab_bs_mas")) {
    auto* column = new QVBoxLayout(this);

    p_bs_mas_top = new QWidget(this);
    p_bs_mas_top->setObjectName(QStringLiteral("p_bs_mas_top"));
    auto* strip = new QHBoxLayout(p_bs_mas_top);
    strip->setContentsMargins(0, 0, 0, 0);
    // Each call adds a caption and a 60-pixel edit to the strip in call order, so the strip reads
    // graduate, required and general credits, then the optional program text, then the button.
    const auto addEdit = [&](const QString& caption, const QString& name) {
        strip->addWidget(new QLabel(caption, p_bs_mas_top));
        auto* edit = new QLineEdit(p_bs_mas_top);
        edit->setObjectName(name);
        edit->setMaximumWidth(60);
        strip->addWidget(edit);
        return edit;
    };
    e_graduate_credit =
        addEdit(QStringLiteral("最低畢業學分"), QStringLiteral("e_graduate_credit"));
    e_bs_must_credit = addEdit(QStringLiteral("必修學分"), QStringLiteral("e_bs_must_credit"));
    e_bs_general_credit =
        addEdit(QStringLiteral("校核心課程"), QStringLiteral("e_bs_general_credit"));
    // e_program_nm belongs to the program N-choose-M sheet, which keeps it up
    // to date; it is read here, in the strip of the rule definition.
    if (programNm) {
        // addWidget reparents the edit into the strip. A reparented widget is hidden by Qt until
        // shown again, which is why show() follows.
        strip->addWidget(new QLabel(QStringLiteral("專業選修學程"), p_bs_mas_top));
        programNm->setMaximumWidth(80);
        strip->addWidget(programNm);
        programNm->show();
    }
    ColorButton17 =
        new ColorButton(QStringLiteral("ColorButton17"), QStringLiteral("儲存&S"), p_bs_mas_top);
    strip->addWidget(ColorButton17);
    strip->addStretch(1);
    column->addWidget(p_bs_mas_top);
    EnterMovesFocus::install({e_graduate_credit, e_bs_must_credit, e_bs_general_credit});

    RadioGroup1 = new QGroupBox(QStringLiteral("重要相關事項"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* items = new QHBoxLayout(RadioGroup1);
    // Button ids equal the caption index, 0 for Chinese and 1 for English, which are the values
    // RadioGroup1Click switches on.
    m_radioItems = new QButtonGroup(RadioGroup1);
    const QStringList captions = {QStringLiteral("中文"), QStringLiteral("英文")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QRadioButton(captions[i], RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        m_radioItems->addButton(item, i);
        items->addWidget(item, 1);
    }
    column->addWidget(RadioGroup1);

    GroupBox3 = new QGroupBox(QStringLiteral("中文"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    e_rule_memo = newMemo(QStringLiteral("e_rule_memo"), GroupBox3);
    GroupBox14 = new QGroupBox(QStringLiteral("英文"), this);
    GroupBox14->setObjectName(QStringLiteral("GroupBox14"));
    e_rule_engmemo = newMemo(QStringLiteral("e_rule_engmemo"), GroupBox14);
    // Both boxes get equal stretch, but only one is visible at a time, so the visible one takes
    // all the space.
    column->addWidget(GroupBox3, 1);
    column->addWidget(GroupBox14, 1);

    connectGuarded(m_radioItems, &QButtonGroup::idClicked, this, &RuleBasicPage::RadioGroup1Click);
    connectGuarded(ColorButton17, &QPushButton::clicked, this, &RuleBasicPage::ColorButton17Click);

    // Without showChineseTexts no button would be checked, checkedId would give -1 and both memo
    // boxes would stay visible.
    resetDefaults();
    showChineseTexts();
}

int RuleBasicPage::radioGroup1Index() const {
    return m_radioItems->checkedId();
}

void RuleBasicPage::setRadioGroup1Index(int index) {
    // An id with no button leaves the check as it was, but RadioGroup1Click still runs and
    // reapplies the visibility for whatever is checked.
    if (QAbstractButton* item = m_radioItems->button(index))
        item->setChecked(true);
    RadioGroup1Click();
}

void RuleBasicPage::RadioGroup1Click() {
    switch (radioGroup1Index()) {
    case 0:
        GroupBox3->show();
        GroupBox14->hide();
        break;
    case 1:
        GroupBox3->hide();
        GroupBox14->show();
        break;
    // With nothing checked (-1), both boxes keep their current visibility.
    default:
        break;
    }
}

void RuleBasicPage::showChineseTexts() {
    setRadioGroup1Index(0);
}

void RuleBasicPage::resetDefaults() {
    e_bs_general_credit->setText(QStringLiteral("0"));
    e_graduate_credit->setText(unitsql::defaultGraduateCredit);
    e_bs_must_credit->setText(QStringLiteral("0"));
    e_rule_memo->clear();
    e_rule_engmemo->clear();
    // This is emitted after the fields are set, so listeners see the reset state.
    emit defaultsReset();
}

void RuleBasicPage::load_rule_definition() {
    // The result lands in q_title, which both fetchDefinition and ColorButton17Click read right
    // after this call.
    dm.runQuery(dm.q_title, unitsql::ruleDefinition(session.cur_rule_year, session.cur_dep_id,
                                                    session.cur_depyr_code));
}

QString RuleBasicPage::configuredGraduateCredit() {
    // This overwrites q_tmp. The helper derives the text from whatever rows the query returned.
    dm.runQuery(dm.q_tmp, unitsql::graduateCreditSetting());
    return unitsql::graduateCreditFrom(dm.q_tmp);
}

void RuleBasicPage::fetchDefinition() {
    // Resetting first clears memo text left from a previous unit, even when the new unit has no
    // row. It also emits defaultsReset on every fetch.
    resetDefaults();
    load_rule_definition();
    Dataset& row = dm.q_title;
    if (row.recordCount() == 0) {
        // Only the graduate credit is replaced here; the required and general credits stay at "0"
        // and the memos stay empty.
        e_graduate_credit->setText(configuredGraduateCredit());
        return;
    }
    // When several rows match, only the first one fills the fields.
    row.first();
    e_bs_general_credit->setText(row.fieldText(QStringLiteral("bs_general_credit")));
    e_graduate_credit->setText(row.fieldText(QStringLiteral("graduate_credit")));
    e_rule_memo->setPlainText(row.fieldText(QStringLiteral("rule_memo")));
    e_rule_engmemo->setPlainText(row.fieldText(QStringLiteral("rule_engmemo")));
    e_bs_must_credit->setText(row.fieldText(QStringLiteral("bs_must_credit")));
}

void RuleBasicPage::ColorButton17Click() {
    // Only the strip's edits are inspected here. The memo texts are escaped at step 294 instead.
    if (ContainsUnsafeInput(p_bs_mas_top)) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    const QString graduate = trim_spaces(e_graduate_credit->text());
    const QString must = trim_spaces(e_bs_must_credit->text());
    const QString general = trim_spaces(e_bs_general_credit->text());
    // A college's definition may leave the credits at 0.
    if (session.cur_unit_kind != QStringLiteral("院")) {
        const auto missing = [](const QString& credit) {
            return credit.isEmpty() || credit == QLatin1String("0");
        };
        // The checks run in strip order and stop at the first failure. "" and exactly "0" count as
        // missing, but "00" and "0.0" pass this test.
        if (missing(graduate)) {
            prompt().message(QStringLiteral("請填寫『最低畢業學分』!!"));
            return;
        }
        if (missing(must)) {
            prompt().message(QStringLiteral("請填寫『必修學分』!!"));
            return;
        }
        if (missing(general)) {
            prompt().message(QStringLiteral("請填寫『通識學分』!!"));
            return;
        }
    }

    // The row is re-read just before saving, so the choice between update and insert follows the
    // table as it is now rather than the last fetch. This also replaces q_title.
    load_rule_definition();
    const bool stored = dm.q_title.recordCount() > 0;

    // A college may skip the emptiness test, so an empty credit reaches this check: for example,
    // an empty general credit throws "校核心課程『』不是數字" before any statement runs.
    const QString generalValue = checkedCredit(QStringLiteral("校核心課程"), general);
    const QString graduateValue = checkedCredit(QStringLiteral("最低畢業學分"), graduate);
    const QString mustValue = checkedCredit(QStringLiteral("必修學分"), must);
    // The memos go inside quotes and are escaped, while the credits go in bare and are
    // pattern-checked above.
    const QString memo = escape_sql_text(trim_spaces(e_rule_memo->toPlainText()));
    const QString engmemo = escape_sql_text(trim_spaces(e_rule_engmemo->toPlainText()));

    if (stored) {
        // The update keys on the same three session values that load_rule_definition filtered by,
        // and update_date comes from the server clock.
        dm.runCommand(
            dm.q_tmp,
            QStringLiteral("update tavo_dbase..rule_basic_definition with (rowlock)  set "
                           "bs_general_credit=") %
                generalValue % QStringLiteral(", graduate_credit=") % graduateValue %
                QStringLiteral(", bs_must_credit=") % mustValue % QStringLiteral(", rule_memo='") %
                memo % QStringLiteral("', rule_engmemo='") % engmemo %
                QStringLiteral("', update_date=getdate() where rule_year='") %
                quote_sql_text(session.cur_rule_year) % QStringLiteral("' and dep_id='") %
                quote_sql_text(session.cur_dep_id) % QStringLiteral("' and depyr_code='") %
                quote_sql_text(session.cur_depyr_code) % QStringLiteral("'"));
        prompt().message(QStringLiteral("修改成功!!"));
        return;
    }
    // The insert stamps both create_date and update_date from the server clock.
    dm.runCommand(dm.q_tmp,
                  QStringLiteral("insert tavo_dbase..rule_basic_definition  (rule_year, "
                                 "dep_id,depyr_code, bs_general_credit,   "
                                 "graduate_credit,bs_must_credit, rule_memo , rule_engmemo , "
                                 "create_date, update_date) values(") %
                      trim_spaces(session.cur_rule_year) % QStringLiteral(",'") %
                      quote_sql_text(session.cur_dep_id) % QStringLiteral("','") %
                      quote_sql_text(session.cur_depyr_code) % QStringLiteral("',") % generalValue %
                      QStringLiteral(",") % graduateValue % QStringLiteral(",") % mustValue %
                      QStringLiteral(",'") % memo % QStringLiteral("','") % engmemo %
                      QStringLiteral("',getdate(),getdate())"));
    prompt().message(QStringLiteral("新增成功!!"));
}

} // namespace kegui
