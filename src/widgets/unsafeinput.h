#pragma once

class QWidget;

namespace kegui {

// True when any edit inside `container` (single-line, masked, multi-line or
// rich text, and their subclasses; nested panels searched too) holds text that
// IsUnsafeInput refuses. Combo boxes, lists, grids, spin boxes and all other
// controls are not examined, nor are the edits they hold inside themselves.
bool ContainsUnsafeInput(QWidget* container);

} // namespace kegui
