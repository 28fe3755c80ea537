#pragma once

#include "reportdoc.h"

class QPrintPreviewDialog;
class QWidget;

namespace kegui::report {

// The export actions of the preview: each asks for a file name through the
// Prompt and writes the laid-out pages. False when nothing was written.
bool exportPdf(const Document& document, QWidget* parent);
bool exportHtml(const Document& document, QWidget* parent);
bool exportRtf(const Document& document, QWidget* parent);

// Adds the PDF, HTML and RTF export actions to a preview dialog's tool bar.
void addExportActions(QPrintPreviewDialog& dialog, const Document& document);

// Shows the pages in the print preview (modal), from which the user prints
// on the default printer or exports.
void showPreview(const Document& document, QWidget* parent);

} // namespace kegui::report
