#pragma once

#include "data/yearcompare.h"
#include "widgets/reportdoc.h"

namespace kegui {

// The comparison of two years as a printable document: a title with the
// unit, the years and the counts, then one boxed row per change.
report::Document compareReport(const YearComparison& comparison, const QString& unitTitle);

} // namespace kegui
