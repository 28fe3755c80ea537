#pragma once

#include "reportdoc.h"

#include <QByteArray>

namespace kegui::report {

// The laid-out pages as an HTML document: one A4 box per page, each cell
// placed in millimetres with its frame and font.
QString toHtml(const Document& document);
// The laid-out pages as RTF: each cell a frame placed on its page.
QByteArray toRtf(const Document& document);

// Writes the export to `path`; false when the file cannot be written.
bool writeHtml(const Document& document, const QString& path);
bool writeRtf(const Document& document, const QString& path);

} // namespace kegui::report
