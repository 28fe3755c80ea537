/*
 * Builds the Backend named by the settings. The name is compared exactly against embedded, odbc
 * and remote, and any other name, an empty one included, raises DbError.
 */
#include "backendfactory.h"

#include "dberror.h"
#include "embeddedbackend.h"
#include "odbcbackend.h"
#include "remotebackend.h"

namespace kegui {

std::unique_ptr<Backend> createBackend(const SiteSettings& settings) {
    // An empty databaseDir falls back to the site default folder.
    if (settings.backend == QLatin1String("embedded"))
        return std::make_unique<EmbeddedBackend>(settings.databaseDir.isEmpty()
                                                     ? SiteSettings::defaultDatabaseDir()
                                                     : settings.databaseDir);
    if (settings.backend == QLatin1String("odbc")) {
        // The odbc backend is refused before it is constructed, so the error names the setting to
        // supply.
        if (settings.odbcConnectionString.isEmpty())
            throw DbError(QStringLiteral("The odbc backend needs an ODBC connection string "
                                         "(setting odbc_connection or option --odbc)."));
        return std::make_unique<OdbcBackend>(settings.odbcConnectionString);
    }
    if (settings.backend == QLatin1String("remote"))
        return std::make_unique<RemoteBackend>(settings.serverCa);
    throw DbError(QStringLiteral("Unknown backend \"%1\": use embedded, odbc or remote.")
                      .arg(settings.backend));
}

} // namespace kegui
