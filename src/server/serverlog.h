#pragma once

#include <QString>

namespace kegui::server {

// One line to stderr (journald under systemd), whole even when sessions log
// at once. Never given a password.
void logLine(const QString& text);

} // namespace kegui::server
