#include "rulebasicpage.h"

#include "app/colorbutton.h"
#include "app/mainwindow.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "programs/programselpage.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kegui {
namespace {

const QString kDefaultGraduateCredit = QStringLiteral("128");

QPlainTextEdit* newMemo(const QString& name, QGroupBox* box) {
    auto* memo = new QPlainTextEdit(box);
    memo->setObjectName(name);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(memo);
    return memo;
}

} // namespace

RuleBasicPage::RuleBasicPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_bs_mas")) {
    auto* column = new QVBoxLayout(this);

    auto* strip = new QHBoxLayout;
    const auto addEdit = [&](const QString& caption, const QString& name) {
        strip->addWidget(new QLabel(caption, this));
        auto* edit = new QLineEdit(this);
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
    if (window.programSelPage) {
        strip->addWidget(new QLabel(QStringLiteral("專業選修學程"), this));
        QLineEdit* programNm = window.programSelPage->e_program_nm;
        programNm->setMaximumWidth(80);
        strip->addWidget(programNm);
        programNm->show();
    }
    ColorButton17 =
        new ColorButton(QStringLiteral("ColorButton17"), QStringLiteral("儲存&S"), this);
    strip->addWidget(ColorButton17);
    strip->addStretch(1);
    column->addLayout(strip);

    RadioGroup1 = new QGroupBox(QStringLiteral("重要相關事項"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* items = new QHBoxLayout(RadioGroup1);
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
    column->addWidget(GroupBox3, 1);
    column->addWidget(GroupBox14, 1);

    connect(m_radioItems, &QButtonGroup::idClicked, this, &RuleBasicPage::RadioGroup1Click);

    resetDefaults();
    showChineseTexts();
}

int RuleBasicPage::radioGroup1Index() const {
    return m_radioItems->checkedId();
}

void RuleBasicPage::setRadioGroup1Index(int index) {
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
    default:
        break;
    }
}

void RuleBasicPage::showChineseTexts() {
    setRadioGroup1Index(0);
}

void RuleBasicPage::resetDefaults() {
    e_bs_general_credit->setText(QStringLiteral("0"));
    e_graduate_credit->setText(kDefaultGraduateCredit);
    e_bs_must_credit->setText(QStringLiteral("0"));
    e_rule_memo->clear();
    e_rule_engmemo->clear();
    if (window.programSelPage)
        window.programSelPage->e_selmas_id->clear();
}

void RuleBasicPage::load_rule_definition() {
    dm.runQuery(dm.q_title,
                QStringLiteral("select rule_year, dep_id, bs_must_credit, bs_general_credit, "
                               "gc_must_credit, gc_sport_credit, ep_must_credit, ep_sele_credit, "
                               "graduate_credit, convert(varchar(8000),rule_memo) as rule_memo, "
                               "convert(varchar(8000),rule_engmemo) as rule_engmemo,  "
                               "create_date, update_date  from tavo_dbase..rule_basic_definition  "
                               "where rule_year='") +
                    quote_sql_text(trim_spaces(session.cur_rule_year)) +
                    QStringLiteral("' and dep_id='") + quote_sql_text(session.cur_dep_id) +
                    QStringLiteral("' and   depyr_code='") +
                    quote_sql_text(session.cur_depyr_code) + QStringLiteral("'"));
}

QString RuleBasicPage::configuredGraduateCredit() {
    dm.runQuery(dm.q_tmp, QStringLiteral("SELECT * FROM TAVO_DBASE..SUBJSELE_CONFIG  WHERE "
                                         "ITEM_NAME = '學程課規最低畢業學分設定'"));
    if (dm.q_tmp.recordCount() == 0)
        return kDefaultGraduateCredit;
    dm.q_tmp.first();
    const QString value = trim_spaces(dm.q_tmp.fieldText(QStringLiteral("ITEM_VALUE")));
    bool digitsOnly = !value.isEmpty();
    for (const QChar c : value)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    const int credits = digitsOnly ? value.toInt(&ok) : 0;
    return ok && credits > 0 ? QString::number(credits) : kDefaultGraduateCredit;
}

void RuleBasicPage::fetchDefinition() {
    resetDefaults();
    load_rule_definition();
    Dataset& row = dm.q_title;
    if (row.recordCount() == 0) {
        e_graduate_credit->setText(configuredGraduateCredit());
        return;
    }
    row.first();
    e_bs_general_credit->setText(row.fieldText(QStringLiteral("bs_general_credit")));
    e_graduate_credit->setText(row.fieldText(QStringLiteral("graduate_credit")));
    e_rule_memo->setPlainText(row.fieldText(QStringLiteral("rule_memo")));
    e_rule_engmemo->setPlainText(row.fieldText(QStringLiteral("rule_engmemo")));
    e_bs_must_credit->setText(row.fieldText(QStringLiteral("bs_must_credit")));
}

} // namespace kegui
