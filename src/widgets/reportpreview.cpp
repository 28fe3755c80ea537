/*
 * Shows a report document in Qt's modal print preview and adds PDF, HTML and RTF export buttons to
 * the preview's tool bar. showPreview makes a high-resolution printer and connects the dialog's
 * paintRequested to printDocument, so the pages are laid out again on whatever printer the dialog
 * hands over. Each export button calls its exporter, and every exporter goes through exportWith.
 * exportWith asks the process prompt for a file name, proposes the document title with the
 * format's suffix, passes the chosen path to the matching writer, and warns when that writer
 * fails.
 */
#include "reportpreview.h"

#include "reportexport.h"
#include "reportpainter.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace kegui::report {

namespace {

using Writer = bool (*)(const Document&, const QString&);

// False in two cases: the user cancels, which gives an empty path, or the writer fails, and only
// the second case shows a warning. For example, a title of 課規年度比較 with suffix pdf proposes
// 課規年度比較.pdf.
bool exportWith(const Document& document, const QString& caption, const QString& suffix,
                const QString& filter, Writer write) {
    const QString path =
        prompt().saveFileName(caption, document.title + QLatin1Char('.') + suffix, filter);
    if (path.isEmpty())
        return false;
    if (!write(document, path)) {
        prompt().warning(QStringLiteral("無法寫入檔案：") + path);
        return false;
    }
    return true;
}

} // namespace

bool exportPdf(const Document& document, QWidget*) {
    return exportWith(document, QStringLiteral("匯出 PDF"), QStringLiteral("pdf"),
                      QStringLiteral("PDF (*.pdf)"), &writePdf);
}

bool exportHtml(const Document& document, QWidget*) {
    return exportWith(document, QStringLiteral("匯出 HTML"), QStringLiteral("html"),
                      QStringLiteral("HTML (*.html *.htm)"), &writeHtml);
}

bool exportRtf(const Document& document, QWidget*) {
    return exportWith(document, QStringLiteral("匯出 RTF"), QStringLiteral("rtf"),
                      QStringLiteral("RTF (*.rtf)"), &writeRtf);
}

void addExportActions(QPrintPreviewDialog& dialog, const Document& document) {
    // The actions go onto the first tool bar found among the dialog's children; with no tool bar
    // the preview opens without export buttons.
    QToolBar* bar = dialog.findChild<QToolBar*>();
    if (!bar)
        return;
    bar->addSeparator();
    const struct {
        const char* name;
        QString caption;
        bool (*run)(const Document&, QWidget*);
    } exports[] = {{"exportPdf", QStringLiteral("PDF"), &exportPdf},
                   {"exportHtml", QStringLiteral("HTML"), &exportHtml},
                   {"exportRtf", QStringLiteral("RTF"), &exportRtf}};
    for (const auto& entry : exports) {
        QAction* action = bar->addAction(entry.caption);
        // The object name is fixed per format (exportPdf, exportHtml, exportRtf), whatever the
        // caption says.
        action->setObjectName(QString::fromLatin1(entry.name));
        auto run = entry.run;
        // The dialog is the connection's context, so the connection is dropped with the dialog;
        // the captured document reference must outlive the dialog.
        QObject::connect(action, &QAction::triggered, &dialog,
                         [run, &document, &dialog] { run(document, &dialog); });
    }
}

void showPreview(const Document& document, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(document.title);
    // The lambda holds the document by reference; that holds here because exec below blocks until
    // the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* target) { printDocument(document, *target); });
    addExportActions(dialog, document);
    dialog.exec();
}

} // namespace kegui::report
