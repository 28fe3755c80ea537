#pragma once

#include "serversettings.h"

#include <QString>
#include <memory>

namespace kegui::server {

// Checks an account's password. verify() may be called from any thread and
// answers false alike for an unknown account and a wrong password.
class Authenticator {
public:
    virtual ~Authenticator() = default;
    virtual bool verify(const QString& account, const QString& password) const = 0;
    // What the log says about a failure that was no refusal (the mail server
    // could not be reached, ...); empty when there was none.
    virtual QString lastProblem() const { return {}; }
};

// local: the Argon2id hashes of logins.db in the database folder; imap: a
// login at the institution's mail server over verified TLS.
std::unique_ptr<Authenticator> makeAuthenticator(const ServerSettings& settings);

// The account and password may reach a login at all: not empty, and no
// control characters that could end a line of a mail protocol.
bool plausibleCredentials(const QString& account, const QString& password);

} // namespace kegui::server
