/*
 * Creates, opens and checks the embedded database folder: three SQLite data files attached to an
 * empty main file, plus a separate logins file. openDataConnection attaches the data files with a
 * rollback journal and full sync, and caps attachments so statements cannot add more.
 * createDatabase works only in a new or empty folder and builds the schema and the chosen content
 * in one transaction. It then writes the login passwords, and removes the files it made when any
 * step fails. The password helpers refuse values that fail the unsafe-input check.
 */
#include "embeddeddb.h"

#include "dberror.h"
#include "embeddedfill.h"
#include "embeddedlogins.h"
#include "textutil.h"
#include "tsql/bridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <sodium.h>
#include <sqlite3.h>

namespace kegui::embedded {
namespace {

// Each data file is one of these names plus ".db", and this order is the attach order.
constexpr std::array<const char*, 3> dataBases = {"tavo_dbase", "academic", "redere_ro"};

QString dataFile(const QString& dir, const char* database) {
    return QDir(dir).filePath(QString::fromLatin1(database) + QStringLiteral(".db"));
}

// The connection's main database is an empty file rather than :memory:
// because SQLite makes a commit that spans attached files atomic (through a
// super-journal) only when the main database has a file name.
QString mainFile(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("main.db"));
}

// Lists the three data files, then the logins file; main.db is left out, so hasDatabase ignores a
// lone main.db.
QStringList databaseFiles(const QString& dir) {
    QStringList files;
    for (const char* database : dataBases)
        files << dataFile(dir, database);
    files << loginsFile(dir);
    return files;
}

// Each data file opens and has this schema version; nothing is made or
// changed when one does not.
void checkDataFiles(const QString& dir) {
    for (const char* database : dataBases) {
        const QString file = dataFile(dir, database);
        const int found = userVersion(openExistingDatabase(file).get());
        // A file with a different version, for example SQLite's default 0 for one never stamped,
        // stops the open before anything is attached.
        if (found != schemaVersion)
            throw unavailable(
                file, QStringLiteral("schema version %1, not %2").arg(found).arg(schemaVersion));
    }
}

} // namespace

QString loginsFile(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("logins.db"));
}

bool hasDatabase(const QString& dir) {
    for (const QString& file : databaseFiles(dir))
        if (QFileInfo::exists(file))
            return true;
    return false;
}

SqliteHandle openDataConnection(const QString& dir, bool create) {
    // With create the checks are skipped, because the files do not exist yet and are stamped only
    // inside createDatabase.
    if (!create)
        checkDataFiles(dir);
    SqliteHandle db =
        create ? openSqliteFile(mainFile(dir), true) : openExistingDatabase(mainFile(dir));
    // Defensive mode disables SQLite features that let ordinary SQL deliberately corrupt a
    // database file.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    for (const char* database : dataBases) {
        // The file name is bound as ?1; only the fixed names from dataBases are spliced into the
        // text.
        const QByteArray attachSql = QByteArray("ATTACH DATABASE ?1 AS ") + database;
        Statement attach(db.get(), attachSql.constData());
        attach.run(dataFile(dir, database));
        // The rollback journal keeps commits across the files atomic; WAL does not.
        const QByteArray journal = QByteArray("PRAGMA ") + database +
                                   ".journal_mode = DELETE; PRAGMA " + database +
                                   ".synchronous = FULL";
        exec(db.get(), journal.constData());
    }
    // Statements that arrive as T-SQL cannot attach further files (such as
    // the login accounts).
    sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, int(dataBases.size()));
    return db;
}

QList<DemoAccount> createDatabase(const QString& dir, const CreateOptions& options) {
    // This is recorded before mkpath so that the cleanup removes the folder only when it was made
    // here.
    const bool madeFolder = !QFileInfo::exists(dir);
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("cannot make the folder %1").arg(dir));
    // Only a new or empty folder: a file of someone else's is never adopted,
    // written into or removed.
    const QStringList present = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Any entry, hidden ones included, refuses the folder; the first one by name is reported.
    if (!present.isEmpty())
        throw DbError(QStringLiteral("%1 already holds %2: a database is made only in a new or "
                                     "empty folder")
                          .arg(dir, present.first()));
    // A scale of 0 or 17 is refused before anything is written; other content kinds ignore the
    // scale.
    if (options.content == Content::Scale && (options.scale < 1 || options.scale > 16))
        throw DbError(QStringLiteral("the scale must be between 1 and 16"));

    QList<DemoAccount> accounts;
    try {
        {
            // The inner scope ends the connection, the bridge and the transaction before the
            // logins file is written.
            SqliteHandle db = openDataConnection(dir, true);
            const tsql::Bridge bridge(db.get()); // registers the TSQL collation
            Transaction transaction(db.get());
            exec(db.get(), schemaSql());
            for (const char* database : dataBases) {
                const QByteArray version = QByteArray("PRAGMA ") + database +
                                           ".user_version = " + QByteArray::number(schemaVersion);
                exec(db.get(), version.constData());
            }
            if (options.content != Content::Empty)
                accounts = fillCommonData(db.get());
            if (options.content == Content::Demo)
                fillDemoData(db.get());
            else if (options.content == Content::Scale)
                fillScaleData(db.get(), options.scale);
            // commit() is reached only when the schema, the version stamps and every fill
            // succeeded.
            transaction.commit();
            // ANALYZE runs after the commit and only when rows were filled.
            if (options.content != Content::Empty)
                exec(db.get(), "ANALYZE");
        }
        LoginStore::create(loginsFile(dir));
        LoginStore logins(loginsFile(dir));
        for (DemoAccount& account : accounts) {
            // An empty option password gives each account its own generated password; otherwise
            // every account gets the given one.
            account.password = options.password.isEmpty() ? generatePassword() : options.password;
            // A given password that fails the check aborts creation, and the cleanup below removes
            // what was made.
            if (IsUnsafeInput(account.password))
                throw DbError(QStringLiteral("the login screen refuses this password"));
            logins.setPassword(account.account, account.password);
        }
    } catch (...) {
        // The folder was empty: everything in it was made here.
        const QStringList made = databaseFiles(dir) << mainFile(dir);
        for (const QString& file : made) {
            QFile::remove(file);
            QFile::remove(file + QStringLiteral("-journal"));
        }
        if (madeFolder)
            QDir().rmdir(dir);
        throw;
    }
    return accounts;
}

void setLoginPassword(const QString& dir, const QString& account, const QString& password) {
    // The login screen refuses such a password before it reaches the database.
    if (IsUnsafeInput(password))
        throw DbError(QStringLiteral("the login screen refuses a password holding ' = -- /* or "
                                     "words such as delete, update, insert, drop"));
    LoginStore(loginsFile(dir)).setPassword(account, password);
}

QString generatePassword() {
    // The alphabet leaves out l, o, I, O, 0 and 1; sizeof minus 1 skips the terminating NUL, so
    // randombytes_uniform picks evenly among its 56 characters.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    if (sodium_init() < 0)
        throw DbError(QStringLiteral("libsodium cannot be initialised"));
    QString password;
    do {
        password.clear();
        // Each password is 14 characters long.
        for (int i = 0; i < 14; ++i)
            password += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    } while (IsUnsafeInput(password));
    return password;
}

QString describeAccounts(const QString& dir, const QList<DemoAccount>& accounts) {
    QString text = QStringLiteral("已建立示範資料庫（國立翠峰大學）：%1\n").arg(dir);
    // With no accounts, as with empty content, only the folder line is returned.
    if (accounts.isEmpty())
        return text;
    text += QStringLiteral("示範帳號與密碼只顯示這一次，請記下：\n");
    for (const DemoAccount& account : accounts) {
        // An empty role and a departed account each get a fixed note in the line.
        text += QStringLiteral("  %1\t%2\t%3（%4%5）\n")
                    .arg(account.account, account.password, account.name,
                         account.role.isEmpty() ? QStringLiteral("無角色") : account.role,
                         account.hasLeft ? QStringLiteral("，已離職") : QString());
    }
    text += QStringLiteral("密碼可用 kegui-sql passwd %1 帳號 變更。\n").arg(dir);
    return text;
}

QString prepareDemo(const QString& dir) {
    // If any file of the set exists, the folder is left untouched and an empty string is returned;
    // only otherwise is demo content made.
    if (hasDatabase(dir))
        return {};
    CreateOptions demo;
    demo.content = Content::Demo;
    return describeAccounts(dir, createDatabase(dir, demo));
}

QString probeDatabase(const QString& dir) {
    // Opens with the schema check, so a file with the wrong version raises here.
    SqliteHandle db = openDataConnection(dir);
    tsql::Bridge bridge(db.get());
    const ResultSet version =
        bridge.run(QStringLiteral("SELECT ITEM_VALUE FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE "
                                  "ITEM_NAME = '一般學程課規程式版本'"));
    // Empty when no config row matches; otherwise the first row's first column, with spaces
    // trimmed.
    return version.rows.isEmpty() ? QString()
                                  : trim_spaces(version.rows.first().value(0).toString());
}

} // namespace kegui::embedded
