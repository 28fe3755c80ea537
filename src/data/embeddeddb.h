#pragma once

#include "embeddedsqlite.h"

#include <QList>
#include <QString>

// The embedded database folder: the three data files (tavo_dbase.db,
// academic.db, redere_ro.db), the login accounts (logins.db) and an empty
// main.db that the client's connection opens and attaches the data files to.
namespace kegui::embedded {

inline constexpr int schemaVersion = 1;

// A login account made with demo or scale data, with the password set for it.
struct DemoAccount {
    QString account; // what the user types at the login (user_data.u_id)
    QString name;    // the person's name
    QString role;    // the role that decides what the person may do
    bool hasLeft = false;
    QString password; // only ever shown once
};

enum class Content { Empty, Demo, Scale };

struct CreateOptions {
    Content content = Content::Empty;
    int scale = 1;    // Content::Scale: 1 is about one whole university
    QString password; // for every demo account; empty: one generated per account
};

QString loginsFile(const QString& dir);

// True when the folder holds any of the database files.
bool hasDatabase(const QString& dir);

// Makes the folder (when missing) and its database from the schema, filled as
// asked. Refuses a folder that holds anything, naming it; removes what it made
// when it fails. Returns the accounts made, with their passwords. DbError.
QList<DemoAccount> createDatabase(const QString& dir, const CreateOptions& options = {});

// Sets the password of a login account (made when missing). The password must
// be one the login screen accepts. DbError.
void setLoginPassword(const QString& dir, const QString& account, const QString& password);

// A random password the login screen accepts.
QString generatePassword();

// The accounts as a text for the person who made the database.
QString describeAccounts(const QString& dir, const QList<DemoAccount>& accounts);

// Makes the demo university in `dir` when the folder holds no database yet,
// as the client's first start does. Returns the accounts as a text to show
// once, or "" when the folder held a database. DbError.
QString prepareDemo(const QString& dir);

// Opens the folder's database and reads the client version it asks for, to
// show that the database can be used. DbError when it cannot.
QString probeDatabase(const QString& dir);

// The connection the client's statements run on: main.db with the data files
// attached as tavo_dbase, academic and redere_ro, rollback journal. Without
// `create` every file must exist, open and have the schema version; nothing is
// made. DbError "資料庫無法開啟：" with the file and the reason.
SqliteHandle openDataConnection(const QString& dir, bool create = false);

} // namespace kegui::embedded
