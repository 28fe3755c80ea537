#include "lineagepage.h"

#include "app/colorbutton.h"
#include "app/stringgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kegui {
namespace {

QWidget* newStrip(const QString& name, const QString& colour, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(name);
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(name, colour));
    return strip;
}

} // namespace

LineagePage::LineagePage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("TabSheet1")) {
    auto* column = new QVBoxLayout(this);

    Panel30 = newStrip(QStringLiteral("Panel30"), QStringLiteral("olive"), this);
    auto* query = new QHBoxLayout(Panel30);
    btn_dna = new ColorButton(QStringLiteral("btn_dna"), QStringLiteral("查詢"), Panel30);
    query->addWidget(btn_dna);
    query->addStretch(1);
    column->addWidget(Panel30);

    Panel31 = newStrip(QStringLiteral("Panel31"), QStringLiteral("green"), this);
    auto* fields = new QGridLayout(Panel31);
    const auto addField = [&](int row, int col, const QString& label, const QString& caption,
                              const QString& name) {
        auto* text = new QLabel(caption, Panel31);
        text->setObjectName(label);
        fields->addWidget(text, row, col);
        auto* edit = new QLineEdit(Panel31);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        fields->addWidget(edit, row, col + 1);
        return edit;
    };
    prg_id = addField(0, 0, QStringLiteral("Label58"), QStringLiteral("學程代號"),
                      QStringLiteral("prg_id"));
    prg_name = addField(0, 2, QStringLiteral("Label59"), QStringLiteral("學程名稱"),
                        QStringLiteral("prg_name"));
    prg_dna = addField(1, 0, QStringLiteral("Label60"), QStringLiteral("繼承學程代號"),
                       QStringLiteral("prg_dna"));
    prg_dnaname = addField(1, 2, QStringLiteral("Label61"), QStringLiteral("繼承學程名稱"),
                           QStringLiteral("prg_dnaname"));
    Edtident = new QLineEdit(Panel31);
    Edtident->setObjectName(QStringLiteral("Edtident"));
    Edtident->setReadOnly(true);
    fields->addWidget(Edtident, 2, 1);
    auto* label62 = new QLabel(QStringLiteral("更正後繼承學程代號"), Panel31);
    label62->setObjectName(QStringLiteral("Label62"));
    fields->addWidget(label62, 2, 2);
    CmdDna = new QComboBox(Panel31);
    CmdDna->setObjectName(QStringLiteral("CmdDna"));
    CmdDna->setEditable(true);
    CmdDna->setInsertPolicy(QComboBox::NoInsert);
    fields->addWidget(CmdDna, 2, 3);
    Button2 = new ColorButton(QStringLiteral("Button2"), QStringLiteral("修改"), Panel31);
    fields->addWidget(Button2, 2, 4);
    column->addWidget(Panel31);

    adg_dna = new StringGrid(QStringLiteral("adg_dna"), 8, this);
    adg_dna->setHeaders({QStringLiteral("學年"), QStringLiteral("系班別"),
                         QStringLiteral("學程代號"), QStringLiteral("學程名稱"),
                         QStringLiteral("學程學分"), QStringLiteral("繼承學程號"),
                         QStringLiteral("繼承學程名稱"), QStringLiteral("序號")});
    column->addWidget(adg_dna, 1);
}

void LineagePage::clear_lineage_sheet() {
    for (QLineEdit* edit : {prg_id, prg_name, prg_dna, prg_dnaname, Edtident})
        edit->clear();
    CmdDna->clear();
    CmdDna->setEditText(QString());
    adg_dna->clearCells();
}

} // namespace kegui
