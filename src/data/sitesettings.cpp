/*
 * Builds the site's connection settings from the kegui QSettings file and then from command-line
 * options kept in a process-wide map. Both sources go through assign, so a key means the same in
 * either, and the command line, applied second, wins. Keys that assign does not know are dropped.
 * setCommandLine has to run before load or withCommandLine for its options to count.
 */
#include "sitesettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace kegui {
namespace {

// A function-local static, so the map exists on first use and stays empty if setCommandLine is
// never called.
QHash<QString, QString>& commandLineOptions() {
    static QHash<QString, QString> options;
    return options;
}

// The text settings by their key in the file.
struct TextKey {
    const char* key;
    // Pointer to the string field the key fills, so one loop in assign serves every text key.
    QString SiteSettings::*member;
};
const TextKey textKeys[] = {
    {"backend", &SiteSettings::backend},
    {"database_dir", &SiteSettings::databaseDir},
    {"odbc_connection", &SiteSettings::odbcConnectionString},
    {"server_address", &SiteSettings::serverAddress},
    {"server_ca", &SiteSettings::serverCa},
    {"encryption_key", &SiteSettings::encryptionKey},
    {"socket_user", &SiteSettings::socketUser},
    {"socket_password", &SiteSettings::socketPassword},
};
const QString portKey = QStringLiteral("server_port");

// A key matching neither server_port nor a text key leaves `site` unchanged. A port that does not
// parse or lies outside 1..65535, such as "0" or "70000", keeps the earlier value, which is 443 by
// default.
void assign(SiteSettings& site, const QString& key, const QVariant& value) {
    if (key == portKey) {
        bool ok = false;
        const uint port = value.toUInt(&ok);
        if (ok && port > 0 && port <= 65535)
            site.serverPort = quint16(port);
        return;
    }
    for (const TextKey& text : textKeys)
        if (key == QLatin1String(text.key))
            site.*text.member = value.toString();
}

} // namespace

QString SiteSettings::defaultDatabaseDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kegui/demo");
}

SiteSettings SiteSettings::readFile() {
    const QSettings file(QStringLiteral("Kegui"), QStringLiteral("kegui"));
    SiteSettings site;
    // Set before the file is read, so a database_dir in the file replaces it and an absent one
    // keeps it.
    site.databaseDir = defaultDatabaseDir();
    for (const QString& key : file.allKeys())
        assign(site, key, file.value(key));
    return site;
}

SiteSettings SiteSettings::withCommandLine(SiteSettings site) {
    const QHash<QString, QString>& options = commandLineOptions();
    for (auto option = options.begin(); option != options.end(); ++option)
        assign(site, option.key(), option.value());
    return site;
}

SiteSettings SiteSettings::load() {
    return withCommandLine(readFile());
}

// encryption_key, socket_user and socket_password are left out; sync flushes first so that
// status() reports a failed write.
bool SiteSettings::writeConnection() const {
    QSettings file(QStringLiteral("Kegui"), QStringLiteral("kegui"));
    file.setValue(QStringLiteral("backend"), backend);
    file.setValue(QStringLiteral("database_dir"), databaseDir);
    file.setValue(QStringLiteral("odbc_connection"), odbcConnectionString);
    file.setValue(QStringLiteral("server_address"), serverAddress);
    file.setValue(portKey, serverPort);
    file.setValue(QStringLiteral("server_ca"), serverCa);
    file.sync();
    return file.status() == QSettings::NoError;
}

void SiteSettings::setCommandLine(const QHash<QString, QString>& options) {
    commandLineOptions() = options;
}

const QHash<QString, QString>& SiteSettings::commandLine() {
    return commandLineOptions();
}

} // namespace kegui
