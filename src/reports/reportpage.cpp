/*
 * Builds the report page, which has a strip for printing one program's detail sheet or the unit's
 * summary, a strip for batch printing, a notice line and a hidden log. Single prints take the unit
 * from the session through shownUnit, let the ReportMaker compose the document and pass it to
 * preview. The log records the detail statement or the summary text. The maker's subject
 * describers are routed to the page's own. A batch print plans its reports first, makes them one
 * at a time under a modal progress dialog, then reports what was made and what failed.
 */
#include "reportpage.h"

#include "batchprint.h"
#include "data/dm.h"
#include "data/subjectkey.h"
#include "data/textutil.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/reportpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QVBoxLayout>

namespace kegui {

ReportPage::ReportPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("Tab_prt"))
    , maker(dm) {
    auto* column = new QVBoxLayout(this);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("p_prt"));
    // A plain QWidget paints its style-sheet background only with WA_StyledBackground set, so the
    // olive colour needs this attribute.
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#p_prt { background: olive; }"));
    auto* row = new QHBoxLayout(strip);
    Label31 = new QLabel(QStringLiteral("學程明細"), strip);
    Label31->setObjectName(QStringLiteral("Label31"));
    row->addWidget(Label31);
    cmb_bs_prt = new QComboBox(strip);
    cmb_bs_prt->setObjectName(QStringLiteral("cmb_bs_prt"));
    // Editable with NoInsert, so typed text stays the current text without being added to the
    // list.
    cmb_bs_prt->setEditable(true);
    cmb_bs_prt->setInsertPolicy(QComboBox::NoInsert);
    cmb_bs_prt->setMinimumWidth(260);
    row->addWidget(cmb_bs_prt);
    const QColor aqua(0x00, 0xFF, 0xFF);
    ColorButton18 = new ColorButton(QStringLiteral("ColorButton18"), QStringLiteral("列印學程明細"),
                                    strip, aqua);
    row->addWidget(ColorButton18);
    ColorButton19 = new ColorButton(QStringLiteral("ColorButton19"), QStringLiteral("列印學程總表"),
                                    strip, aqua);
    row->addWidget(ColorButton19);
    Label39 = new QLabel(QStringLiteral("學程報表查詢"), strip);
    Label39->setObjectName(QStringLiteral("Label39"));
    Label39->hide();
    row->addWidget(Label39);
    cmb_prt_type = new QComboBox(strip);
    cmb_prt_type->setObjectName(QStringLiteral("cmb_prt_type"));
    cmb_prt_type->addItems({QStringLiteral("學程總表"), QStringLiteral("學程明細表")});
    cmb_prt_type->hide();
    row->addWidget(cmb_prt_type);
    row->addStretch(1);
    column->addWidget(strip);

    auto* batchStrip = new QWidget(this);
    batchStrip->setObjectName(QStringLiteral("p_batch_prt"));
    auto* batchRow = new QHBoxLayout(batchStrip);
    batchRow->setContentsMargins(0, 0, 0, 0);
    cmb_batch_scope = new QComboBox(batchStrip);
    cmb_batch_scope->setObjectName(QStringLiteral("cmb_batch_scope"));
    // The index of these items is cast to BatchScope for the batch print, so their order has to
    // match that enum.
    cmb_batch_scope->addItems({QStringLiteral("本單位"), QStringLiteral("本學院各單位"),
                               QStringLiteral("本學年全部單位")});
    batchRow->addWidget(cmb_batch_scope);
    chk_batch_detail = new QCheckBox(QStringLiteral("學程明細"), batchStrip);
    chk_batch_detail->setObjectName(QStringLiteral("chk_batch_detail"));
    chk_batch_detail->setChecked(true);
    batchRow->addWidget(chk_batch_detail);
    chk_batch_summary = new QCheckBox(QStringLiteral("學程總表"), batchStrip);
    chk_batch_summary->setObjectName(QStringLiteral("chk_batch_summary"));
    chk_batch_summary->setChecked(true);
    batchRow->addWidget(chk_batch_summary);
    btn_batch_prt = new ColorButton(QStringLiteral("btn_batch_prt"), QStringLiteral("整批列印"),
                                    batchStrip, aqua);
    batchRow->addWidget(btn_batch_prt);
    batchRow->addStretch(1);
    column->addWidget(batchStrip);

    // The notice that maintenance is closed; shown only while it applies.
    show1 = new QLineEdit(this);
    show1->setObjectName(QStringLiteral("show1"));
    show1->setReadOnly(true);
    show1->hide();
    column->addWidget(show1);

    // A log of the report statements and the composed summary text.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();
    column->addWidget(Memo1);
    column->addStretch(1);

    // Previews go through this replaceable function rather than calling showPreview in each
    // handler.
    preview = [this](const report::Document& document) { report::showPreview(document, this); };

    connectGuarded(ColorButton18, &QPushButton::clicked, this, &ReportPage::ColorButton18Click);
    connectGuarded(ColorButton19, &QPushButton::clicked, this, &ReportPage::ColorButton19Click);
    connectGuarded(btn_batch_prt, &QPushButton::clicked, this, &ReportPage::btn_batch_prtClick);
    connectGuarded(cmb_bs_prt, &QComboBox::currentTextChanged, this, &ReportPage::cmb_bs_prtChange);
    connectGuarded(cmb_prt_type, &QComboBox::currentIndexChanged, this,
                   &ReportPage::cmb_prt_typeChange);
    // Replaces the maker's default describers, so the texts on each detail row come from this
    // page's methods.
    maker.describePrerequisites = [this](const SubjectKey& key) {
        return describePrerequisites(key);
    };
    maker.describeGroups = [this](const SubjectKey& key) { return describeGroups(key); };
}

void ReportPage::showNotice(const QString& text) {
    show1->setText(text);
    // Empty text hides the notice.
    show1->setVisible(!text.isEmpty());
}

ReportUnit ReportPage::shownUnit() const {
    // The values follow the field order of ReportUnit: year, department, planning code, unit kind,
    // class letter, names and basics.
    return {session.cur_rule_year, session.cur_dep_id,   session.cur_depyr_code,
            session.cur_unit_kind, session.cur_s1_class, unitNames(),
            ruleBasics()};
}

void ReportPage::ColorButton18Click() {
    // The date is read before the empty check, so a refused print still queries the server.
    maker.detailDate();
    if (cmb_bs_prt->currentText().isEmpty()) {
        prompt().message(QStringLiteral("請點選欲列印之學程!!"));
        return;
    }
    QString statement;
    const report::Document document =
        maker.detail(shownUnit(), cmb_bs_prt->currentText(), &statement);
    // Appended rather than replaced, so the log collects the statements of successive detail
    // prints until a summary clears it.
    Memo1->appendPlainText(statement);
    preview(document);
}

void ReportPage::ColorButton19Click() {
    // The log shows the summary, one composed line per row, before that same text is stored and
    // laid out.
    Memo1->clear();
    const QStringList text = maker.summaryText(shownUnit());
    Memo1->setPlainText(text.join(QLatin1Char('\n')));
    preview(maker.summaryDocument(text));
}

namespace {

// A batch item without a program id is the unit's summary.
QString reportName(const BatchItem& item) {
    return item.programId.isEmpty() ? QStringLiteral("學程總表") : item.programName;
}

// The progress text: the report under way, the counts and the time left.
QString progressText(const BatchItem& item, int done, int total, qint64 elapsedMs) {
    QString text = item.unitName + QLatin1Char('\n') + reportName(item) + QLatin1Char('\n') +
                   QStringLiteral("已完成 %1 / %2").arg(done).arg(total);
    if (done > 0) {
        // Extrapolates from the average time per report and rounds up to whole seconds. With 30000
        // ms spent on 3 of 10 reports, 30000*7/3 = 70000 ms gives 70 s, shown as 1:10.
        const qint64 left = (elapsedMs * (total - done) / done + 999) / 1000;
        text +=
            QStringLiteral("，約剩 %1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

} // namespace

void ReportPage::btn_batch_prtClick() {
    const int scope = cmb_batch_scope->currentIndex();
    if (!chk_batch_detail->isChecked() && !chk_batch_summary->isChecked()) {
        prompt().message(QStringLiteral("請勾選要列印的報表!!"));
        return;
    }
    // Every scope needs a rule year; only the whole-year scope can run without a planning code.
    if (session.cur_rule_year.isEmpty() ||
        (scope != int(BatchScope::Year) && session.cur_depyr_code.isEmpty())) {
        prompt().message(QStringLiteral("請先點選單位!!"));
        return;
    }
    const QString folder =
        prompt().directory(QStringLiteral("整批列印：選擇存放資料夾"), QString());
    // An empty folder means the chooser was dismissed.
    if (folder.isEmpty())
        return;

    BatchRequest request;
    request.year = session.cur_rule_year;
    request.scope = BatchScope(scope);
    request.depyrCode = session.cur_depyr_code;
    request.userIsAdmin = session.user_is_admin;
    request.userIdent = session.user_ident;
    request.details = chk_batch_detail->isChecked();
    request.summaries = chk_batch_summary->isChecked();
    request.folder = folder;
    BatchPrint batch(dm, request);
    // plan fills the item list before anything is made; if it finds none, the print stops here.
    batch.plan();
    const int total = int(batch.items().size());
    if (total == 0) {
        prompt().message(QStringLiteral("沒有可列印的報表!!"));
        return;
    }

    // One report a step; between steps the window repaints and the dialog
    // takes a cancel, so a cancel leaves only whole files.
    QProgressDialog progress(QString(), QStringLiteral("取消"), 0, total, this);
    progress.setObjectName(QStringLiteral("batchProgress"));
    progress.setWindowTitle(QStringLiteral("整批列印"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QElapsedTimer clock;
    clock.start();
    // next() is both the index of the item to make and the count already made. On the fourth of
    // ten reports, the label shows that item with 3 / 10.
    while (!batch.finished() && !progress.wasCanceled()) {
        progress.setLabelText(
            progressText(batch.items().at(batch.next()), batch.next(), total, clock.elapsed()));
        // Lets the dialog repaint and register a cancel. The check right after stops before the
        // next report starts, so no file is left half made.
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            break;
        batch.makeNext();
        progress.setValue(batch.next());
        // Tells listeners the count made after each step.
        emit batchStepped(batch.next(), total);
    }
    // If the batch is not finished, the loop was left through a cancel.
    const bool canceled = !batch.finished();
    progress.close();

    // The index is written whether or not the print was canceled.
    const QString indexFailure = batch.writeIndex();
    QString text = (canceled ? QStringLiteral("整批列印已取消，已完成 %1 份報表，存於：")
                             : QStringLiteral("整批列印完成，共 %1 份報表，存於："))
                       .arg(batch.madeCount()) +
                   folder;
    const QList<BatchItem> failed = batch.failures();
    if (!failed.isEmpty()) {
        text += QStringLiteral("\n\r下列報表未能完成：");
        for (const BatchItem& item : failed)
            text += QStringLiteral("\n\r") + item.unitName + QLatin1Char(' ') + reportName(item) +
                    QStringLiteral("：") + item.failure;
    }
    if (!indexFailure.isEmpty())
        text += QStringLiteral("\n\r無法寫入檔案：") + BatchPrint::indexName() + QLatin1Char(' ') +
                indexFailure;
    // Any failed item, or a failure to write the index, turns the closing message into a warning.
    if (failed.isEmpty() && indexFailure.isEmpty())
        prompt().message(text);
    else
        prompt().warning(text);
}

} // namespace kegui
