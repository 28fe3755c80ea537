#include "backendfactory.h"

#include "dberror.h"

namespace kegui {
namespace {

// Until the embedded database is wired: a server that never answers.
class UnreachableBackend final : public Backend {
public:
    void open(const ConnectionSettings&) override {}
    void close() override {}
    bool isConnected() const override { return false; }
    ResultSet query(const QString&) override { throw DbError(QStringLiteral("Not connected")); }
    void command(const QString&) override { throw DbError(QStringLiteral("Not connected")); }
};

} // namespace

std::unique_ptr<Backend> createBackend(const SiteSettings&) {
    return std::make_unique<UnreachableBackend>();
}

} // namespace kegui
