#pragma once

#include "reportdoc.h"

class QPainter;
class QPrinter;

namespace kegui::report {

// Paints one laid-out page; the painter's device decides the resolution.
void paintPage(QPainter& painter, const Page& page);
// Paints every page onto the printer (or the preview's printer), A4 portrait
// from the paper's corner.
void printDocument(const Document& document, QPrinter& printer);
// Writes the document as a PDF file; false when the file cannot be written.
bool writePdf(const Document& document, const QString& path);

} // namespace kegui::report
