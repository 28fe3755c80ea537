#pragma once

#include "backend.h"
#include "sitesettings.h"

#include <memory>

namespace kegui {

// The backend the site settings name; DbError when it cannot be made.
std::unique_ptr<Backend> createBackend(const SiteSettings& settings);

} // namespace kegui
