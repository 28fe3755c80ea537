#pragma once

#include "data/backend.h"

#include <memory>

namespace kegui::test {

// Passes everything to another backend: the base of tests and benchmarks that
// watch or change one part of the traffic.
class ForwardingBackend : public Backend {
public:
    explicit ForwardingBackend(std::unique_ptr<Backend> inner)
        : m_inner(std::move(inner)) {
        connect(m_inner.get(), &Backend::loginAttempt, this, &Backend::loginAttempt);
        connect(m_inner.get(), &Backend::codedMessage, this, &Backend::codedMessage);
    }
    void open(const ConnectionSettings& settings) override { m_inner->open(settings); }
    void close() override { m_inner->close(); }
    bool isConnected() const override { return m_inner->isConnected(); }
    ResultSet query(const QString& tsql) override { return m_inner->query(tsql); }
    void command(const QString& tsql) override { m_inner->command(tsql); }
    BatchResult queryMany(const QStringList& texts) override { return m_inner->queryMany(texts); }

private:
    std::unique_ptr<Backend> m_inner;
};

} // namespace kegui::test
