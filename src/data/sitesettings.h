#pragma once

#include <QHash>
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
    // What the client runs with: the settings file, with the options of the
    // command line on top.
    static SiteSettings load();
    // The settings file alone.
    static SiteSettings readFile();
    // `site` with the options of the command line on top.
    static SiteSettings withCommandLine(SiteSettings site);
    // Writes where the data lives and how to reach it. Passwords and keys are
    // never written here; the file's other keys stay as they are. False when
    // the file cannot be written.
    bool writeConnection() const;

    // The command line's options by settings key (backend, database_dir,
    // odbc_connection, ...); they win over the file for the whole run.
    static void setCommandLine(const QHash<QString, QString>& options);
    static const QHash<QString, QString>& commandLine();
};

} // namespace kegui
