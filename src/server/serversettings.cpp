/*
 * Turns the server's command line, over an optional INI settings file, into a ServerSettings, and
 * says what is wrong when it cannot. parse registers every entry of the options table with a
 * QCommandLineParser. It then reads each setting through one lookup that prefers the command line
 * and falls back to the file key that settingKey derives from the option name. The listen address
 * goes through parseListen, and the SQL Server login comes from the file alone. The required
 * settings are checked only after every value has been read.
 */
#include "serversettings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

namespace kegui::server {
namespace {

// One long option: its name, which is also its settings key through settingKey, its help text, and
// the value name shown in the help.
struct Option {
    const char* name;
    const char* description;
    const char* valueName;
};

// The long options; each is also a key of the settings file.
constexpr Option options[] = {
    {"config", "Settings file (INI); the options below override it.", "file"},
    {"database", "Folder of the embedded database, of logins.db and of the audit.", "dir"},
    {"cert", "TLS certificate (PEM).", "file"},
    {"key", "TLS private key (PEM).", "file"},
    {"listen", "Address and port to listen on (default 0.0.0.0:443).", "address:port"},
    {"auth", "How logins are checked: local (logins.db) or imap.", "local|imap"},
    {"imap-url", "The mail server for --auth imap, e.g. imaps://mail.example:993.", "url"},
    {"imap-ca", "Certificates to trust for the mail server besides the system's.", "file"},
    {"mail-domain", "Domain completing the account for the mail server, e.g. @mail.example.",
     "@domain"},
    {"odbc", "ODBC connection string of the SQL Server (else the embedded database).",
     "connection"},
    {"application-name", "The client application served (default 雲杉台_asta).", "name"},
    {"reply-delay-ms", "Delays every answer (for tests and benchmarks of slow links).", "ms"},
};

// Maps an option name to its settings-file key, so "imap-url" becomes "imap_url".
QString settingKey(const char* option) {
    return QString::fromLatin1(option).replace(QLatin1Char('-'), QLatin1Char('_'));
}

// Splits at the last colon so that an IPv6 host keeps its own colons: "[::1]:8443" gives host
// "::1" and port 8443. The address and port are written only when the port is a number of at most
// 65535.
bool parseListen(const QString& text, ServerSettings& settings) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // A colon at index 0 means an empty host, as in ":443"; -1 means there is no colon at all.
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    // The brackets around an IPv6 host are dropped before QHostAddress reads it.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    // toUInt fails on an empty or non-numeric port, as in "host:".
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535 || !settings.address.setAddress(host)) // 0: any free port
        return false;
    settings.port = quint16(port);
    return true;
}

} // namespace

QString ServerSettings::parse(const QStringList& arguments, ServerSettings& settings,
                              QString* help) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("kegui-server: one Kegui database for many clients, over TLS."));
    parser.addHelpOption();
    parser.addVersionOption();
    for (const Option& option : options)
        parser.addOption(QCommandLineOption(QString::fromLatin1(option.name),
                                            QString::fromUtf8(option.description),
                                            QString::fromLatin1(option.valueName)));
    // The help text is filled before parsing, so the caller has it even when the arguments are
    // wrong.
    if (help)
        *help = parser.helpText();
    // QCommandLineParser expects the program name first, so one is put in front of the arguments.
    if (!parser.parse(QStringList{QStringLiteral("kegui-server")} + arguments))
        return parser.errorText();
    // No positional arguments are taken, and the message names the first stray one.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());

    std::unique_ptr<QSettings> file;
    if (parser.isSet(QStringLiteral("config"))) {
        const QString path = parser.value(QStringLiteral("config"));
        // An unreadable file is refused here; otherwise QSettings would simply yield no values.
        if (!QFileInfo(path).isReadable())
            return QStringLiteral("cannot read the settings file %1").arg(path);
        file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    // An option set on the command line wins, even with an empty value. Otherwise the file's key
    // is used if there is a file, and else an empty text.
    auto value = [&](const char* option) -> QString {
        const QString name = QString::fromLatin1(option);
        if (parser.isSet(name))
            return parser.value(name);
        return file ? file->value(settingKey(option)).toString() : QString();
    };

    settings.databaseDir = value("database");
    settings.certFile = value("cert");
    settings.keyFile = value("key");
    // An empty listen value keeps the default address and port.
    if (const QString listen = value("listen"); !listen.isEmpty() && !parseListen(listen, settings))
        return QStringLiteral("--listen needs ADDRESS:PORT, not %1").arg(listen);
    // An empty auth keeps the default "local". Any other text is checked only once all values are
    // read.
    if (const QString auth = value("auth"); !auth.isEmpty())
        settings.auth = auth;
    settings.imapUrl = value("imap-url");
    settings.imapCa = value("imap-ca");
    settings.mailDomain = value("mail-domain");
    // A domain without a leading "@" gets one, so "mail.example" becomes "@mail.example".
    if (!settings.mailDomain.isEmpty() && !settings.mailDomain.startsWith(QLatin1Char('@')))
        settings.mailDomain.prepend(QLatin1Char('@'));
    settings.odbc = value("odbc");
    if (file) {
        // The SQL Server credential is read from the file only: a command
        // line is visible to every user of the machine.
        settings.odbcUser = file->value(QStringLiteral("odbc_user")).toString();
        settings.odbcPassword = file->value(QStringLiteral("odbc_password")).toString();
    }
    // An empty application name keeps the default one.
    if (const QString name = value("application-name"); !name.isEmpty())
        settings.applicationName = name;
    // toInt gives 0 for text that is not a number, and run treats 0 as no delay.
    if (const QString delay = value("reply-delay-ms"); !delay.isEmpty())
        settings.replyDelayMs = delay.toInt();

    // The checks run in this order, and the first one that fails is the answer.
    if (settings.databaseDir.isEmpty())
        return QStringLiteral("no database folder: give --database DIR");
    if (settings.certFile.isEmpty() || settings.keyFile.isEmpty())
        return QStringLiteral("no TLS certificate: give --cert FILE and --key FILE (the server "
                              "speaks TLS only)");
    if (settings.auth != QLatin1String("local") && settings.auth != QLatin1String("imap"))
        return QStringLiteral("--auth is local or imap, not %1").arg(settings.auth);
    if (settings.auth == QLatin1String("imap") && settings.imapUrl.isEmpty())
        return QStringLiteral("--auth imap needs --imap-url imaps://HOST:PORT");
    // A null text tells the caller that the settings are complete.
    return {};
}

} // namespace kegui::server
