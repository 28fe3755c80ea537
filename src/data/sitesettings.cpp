#include "sitesettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kegui {

QString SiteSettings::defaultDatabaseDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kegui/demo");
}

SiteSettings SiteSettings::load() {
    QSettings file(QStringLiteral("Kegui"), QStringLiteral("kegui"));
    SiteSettings site;
    site.backend = file.value(QStringLiteral("backend"), site.backend).toString();
    site.databaseDir = file.value(QStringLiteral("database_dir"), defaultDatabaseDir()).toString();
    site.odbcConnectionString = file.value(QStringLiteral("odbc_connection")).toString();
    site.serverAddress = file.value(QStringLiteral("server_address")).toString();
    site.serverPort = quint16(file.value(QStringLiteral("server_port"), site.serverPort).toUInt());
    site.serverCa = file.value(QStringLiteral("server_ca")).toString();
    site.encryptionKey = file.value(QStringLiteral("encryption_key")).toString();
    site.socketUser = file.value(QStringLiteral("socket_user")).toString();
    site.socketPassword = file.value(QStringLiteral("socket_password")).toString();
    return site;
}

} // namespace kegui
