#pragma once

#include "widgets/page.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kegui {

// tab_bs_mas "基本資料維護": the unit's basic rule definition (credits and the
// important matters in Chinese and English).
class RuleBasicPage : public Page {
    Q_OBJECT
public:
    // `programNm`, the program N-choose-M text the program sheet keeps, is
    // shown in the top strip.
    RuleBasicPage(TDM& dm, Session& session, QLineEdit* programNm);

    QLineEdit* e_graduate_credit = nullptr;
    QLineEdit* e_bs_must_credit = nullptr;
    QLineEdit* e_bs_general_credit = nullptr;
    QPushButton* ColorButton17 = nullptr;
    // The top strip: the three credits, the program N-choose-M text and the
    // save button. Only its edits pass the input-safety check.
    QWidget* p_bs_mas_top = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox14 = nullptr;
    QPlainTextEdit* e_rule_memo = nullptr;
    QPlainTextEdit* e_rule_engmemo = nullptr;

    // The rule basic fields back to "0", "128", "0" and empty texts (and the
    // program N-choose-M key emptied).
    void resetDefaults();
    // Item 0 of RadioGroup1: the Chinese rule texts shown, the English hidden.
    void showChineseTexts();

    // The chosen item of RadioGroup1 (0 中文, 1 英文, -1 none). Choosing an
    // item runs RadioGroup1Click, as a click would.
    int radioGroup1Index() const;
    void setRadioGroup1Index(int index);
    void RadioGroup1Click();

    // The unit's definition row into q_title.
    void load_rule_definition();
    // 儲存: updates the unit's row, or adds it when the unit has none yet.
    void ColorButton17Click();
    // The fetch's step: defaults, then the unit's row into the fields; a unit
    // without a row shows the configured lowest graduation credits.
    void fetchDefinition();

signals:
    // The defaults are back: the program N-choose-M key empties with them.
    void defaultsReset();

private:
    QString configuredGraduateCredit();

    QButtonGroup* m_radioItems = nullptr;
};

} // namespace kegui
