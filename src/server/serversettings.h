#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace kegui::server {

// What a kegui-server runs with: its command line, over the settings file
// named by --config (INI, keys as the long options with "_" for "-").
struct ServerSettings {
    QString databaseDir;
    QString certFile;
    QString keyFile;
    QHostAddress address = QHostAddress::Any;
    quint16 port = 443;
    QString auth = QStringLiteral("local"); // "local" or "imap"
    QString imapUrl;
    QString imapCa;     // certificates to trust for the mail server besides the system's
    QString mailDomain; // "@" and the domain the account is completed with
    QString odbc;       // the SQL Server's connection string; empty: the embedded database
    QString odbcUser;   // the server's own SQL Server login (settings file only)
    QString odbcPassword;
    QString applicationName = QStringLiteral("雲杉台_asta");
    int replyDelayMs = 0; // tests and benchmarks: a slow link

    // Parses the arguments (without the program name). Returns an empty text
    // when the settings are complete, else what is wrong. --help and --version
    // are answered by the caller.
    static QString parse(const QStringList& arguments, ServerSettings& settings, QString* help);
};

} // namespace kegui::server
