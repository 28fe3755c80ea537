/*
 * Keeps login accounts in their own SQLite file as libsodium Argon2id hash strings. create makes
 * the file with one account table, the constructor opens an existing file, and setPassword inserts
 * or replaces an account's hash. verify always performs exactly one hash check, against a decoy
 * hash when the account is unknown. Every path into libsodium first passes through initSodium.
 */
#include "embeddedlogins.h"

#include "dberror.h"

#include <QFileInfo>
#include <sodium.h>

namespace kegui::embedded {
namespace {

void initSodium() {
    // The static makes sodium_init run only on the first call; a failing result is kept, so every
    // later call throws too.
    static const int state = sodium_init();
    if (state < 0)
        throw DbError(QStringLiteral("libsodium cannot be initialised"));
}

// The UTF-8 bytes of a password, wiped when no longer needed.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text)
        : m_bytes(text.toUtf8()) {}
    // Zeroes the password bytes before the QByteArray releases them; copying is deleted so each
    // instance owns the one buffer it wipes.
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

QByteArray hashPassword(const QString& password) {
    initSodium();
    const SecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES];
    // The output string carries the algorithm, limits and salt, so verify needs nothing besides
    // it.
    if (crypto_pwhash_str_alg(
            hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw DbError(QStringLiteral("not enough memory to hash a password"));
    return QByteArray(hash);
}

// What an unknown account is checked against, so that it answers no faster
// than a known one.
const QByteArray& decoyHash() {
    // Hashed once per process from 24 random bytes in hex, with the same limits as real hashes, so
    // checking against it costs the same time.
    static const QByteArray hash = [] {
        char random[24];
        randombytes_buf(random, sizeof random);
        return hashPassword(QString::fromLatin1(QByteArray(random, sizeof random).toHex()));
    }();
    return hash;
}

} // namespace

void LoginStore::create(const QString& path) {
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("%1 already exists").arg(path));
    SqliteHandle db = openSqliteFile(path, true);
    // NOCASE makes names that differ only in ASCII case the same account.
    exec(db.get(), "CREATE TABLE account (name TEXT PRIMARY KEY COLLATE NOCASE, "
                   "hash TEXT NOT NULL) STRICT");
}

LoginStore::LoginStore(const QString& path)
    : m_db(openExistingDatabase(path)) {}

void LoginStore::setPassword(const QString& account, const QString& password) {
    if (account.isEmpty())
        throw DbError(QStringLiteral("an account needs a name"));
    if (password.isEmpty())
        throw DbError(QStringLiteral("an empty password is not allowed"));
    Statement upsert(m_db.get(), "INSERT INTO account (name, hash) VALUES (?1, ?2) "
                                 "ON CONFLICT (name) DO UPDATE SET hash = excluded.hash");
    // An existing account, whatever the letter case given, keeps its stored name and gets the new
    // hash.
    upsert.run(account, QString::fromLatin1(hashPassword(password)));
}

bool LoginStore::verify(const QString& account, const QString& password) const {
    initSodium();
    const QString stored = storedHash(account);
    const QByteArray hash = stored.isEmpty() ? decoyHash() : stored.toLatin1();
    const SecretBytes secret(password);
    const bool matches =
        crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
    // A match against the decoy never counts, and an empty password is refused even if it
    // verifies.
    return matches && !stored.isEmpty() && !password.isEmpty();
}

QString LoginStore::storedHash(const QString& account) const {
    Statement select(m_db.get(), "SELECT hash FROM account WHERE name = ?1");
    select.bind(1, account);
    return select.step() ? select.text(0) : QString();
}

} // namespace kegui::embedded
