#pragma once

#include "embeddedsqlite.h"

#include <QString>

// The login accounts of an embedded database: account name → Argon2id hash
// (libsodium, interactive limits). The file is opened only here, never on the
// connection the client's T-SQL runs on.
namespace kegui::embedded {

class LoginStore {
public:
    // Makes a new, empty store. DbError.
    static void create(const QString& path);
    // Opens an existing store. DbError.
    explicit LoginStore(const QString& path);

    // Account names compare without regard to ASCII case.
    void setPassword(const QString& account, const QString& password);
    // False for an unknown account or a wrong password; an unknown account
    // costs as much time as a known one.
    bool verify(const QString& account, const QString& password) const;
    // The stored hash, for inspection (tests). Empty when unknown.
    QString storedHash(const QString& account) const;

private:
    SqliteHandle m_db;
};

} // namespace kegui::embedded
