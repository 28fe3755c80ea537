#pragma once

#include <QString>
#include <QStringList>

namespace kegui {

// Where a site's data lives and how to reach it. Read from the settings file
// (QSettings, organisation "Kegui", application "kegui") and overridden by
// command-line options; never compiled in.
struct SiteSettings {
    QString backend = QStringLiteral("embedded"); // "embedded", "odbc" or "remote"
    QString databaseDir;                          // embedded: folder of the SQLite files
    QString odbcConnectionString;                 // odbc: driver, server, database
    QString serverAddress;                        // the middleware server's address
    quint16 serverPort = 443;                     // and its port
    QString serverCa;                             // remote: a CA file to trust besides the system's
    QString encryptionKey;                        // the middleware's AES key
    QString socketUser;                           // stored user of the connection
    QString socketPassword;                       // stored password of the connection

    // The user's data folder plus "demo", where the embedded database is made
    // on first start.
    static QString defaultDatabaseDir();
    static SiteSettings load();
};

} // namespace kegui
