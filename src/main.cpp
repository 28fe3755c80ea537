#include "app/application.h"
#include "app/mainwindow.h"
#include "data/backendfactory.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "data/embeddeddb.h"
#include "rules/addsubjectdialog.h"
#include "rules/subjectdetailpage.h"
#include "widgets/prompt.h"

#include <QAbstractButton>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

struct Options {
    QCommandLineParser parser;
    const QCommandLineOption backend{
        QStringLiteral("backend"),
        QStringLiteral("Where the data lives: embedded, odbc or remote (a kegui-server)."),
        QStringLiteral("kind")};
    const QCommandLineOption database{
        QStringLiteral("database"),
        QStringLiteral("Folder of the embedded database (created with demo data if empty)."),
        QStringLiteral("dir")};
    const QCommandLineOption odbc{QStringLiteral("odbc"),
                                  QStringLiteral("ODBC connection string of the SQL Server."),
                                  QStringLiteral("connection")};

    Options() {
        parser.setApplicationDescription(QStringLiteral(
            "Kegui: course rules of undergraduate programs.\n\n"
            "Site settings are read from ~/.config/Kegui/kegui.conf (keys backend, "
            "database_dir, odbc_connection, server_address, server_port, server_ca), which the "
            "connection settings of the login page write; the options below win over the file. "
            "With no settings Kegui opens the embedded database in ~/.local/share/kegui/demo, "
            "making it with a demo university on the first start."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({backend, database, odbc});
    }
};

// Help and version are plain text: they must work where no display is.
bool asksForTextOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "-h" || arg == "-?" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kegui"));
        QCoreApplication::setApplicationVersion(QStringLiteral(KEGUI_VERSION));
        Options().parser.process(core); // prints and exits
        return 0;
    }

    kegui::Application app(argc, argv);
    Options options;
    options.parser.process(app);

    // The options win over the settings file for the whole run, also when
    // the connection settings are changed from the login page.
    QHash<QString, QString> commandLine;
    if (options.parser.isSet(options.backend))
        commandLine.insert(QStringLiteral("backend"), options.parser.value(options.backend));
    if (options.parser.isSet(options.database))
        commandLine.insert(QStringLiteral("database_dir"), options.parser.value(options.database));
    if (options.parser.isSet(options.odbc)) {
        commandLine.insert(QStringLiteral("backend"), QStringLiteral("odbc"));
        commandLine.insert(QStringLiteral("odbc_connection"), options.parser.value(options.odbc));
    }
    kegui::SiteSettings::setCommandLine(commandLine);
    kegui::SiteSettings site = kegui::SiteSettings::load();

    // First start on the embedded database: make the demo university and say,
    // once, which accounts it has and their passwords.
    QString demoAccounts;
    std::unique_ptr<kegui::TDM> dm;
    try {
        if (site.backend == QLatin1String("embedded")) {
            if (site.databaseDir.isEmpty())
                site.databaseDir = kegui::SiteSettings::defaultDatabaseDir();
            demoAccounts = kegui::embedded::prepareDemo(site.databaseDir);
            QTextStream(stdout) << demoAccounts << Qt::flush;
        }
        dm = std::make_unique<kegui::TDM>(kegui::createBackend(site));
    } catch (const kegui::DbError& error) {
        kegui::prompt().error(error.message());
        return 1;
    }
    kegui::Tf_rule_bs window(*dm);
    // Hidden until a subject needs it.
    kegui::TForm1 form1(*dm, window.session(), *window.subjectDetailPage, &window);
    window.show();
    if (!demoAccounts.isEmpty())
        QTimer::singleShot(0, &window, [demoAccounts] { kegui::prompt().info(demoAccounts); });

    // For README pictures and reviews: KEGUI_SCREENSHOT=out.png writes the
    // window to a PNG after a short delay and quits. KEGUI_SCREENSHOT_CLICK
    // names buttons to press first, in turn (comma-separated); a dialog they
    // open is written instead of the window.
    const QString screenshot = qEnvironmentVariable("KEGUI_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        const int delay = qEnvironmentVariableIntValue("KEGUI_SCREENSHOT_DELAY_MS");
        const QStringList clicks =
            qEnvironmentVariable("KEGUI_SCREENSHOT_CLICK").split(u',', Qt::SkipEmptyParts);
        QTimer::singleShot(0, &window, [clicks] {
            for (const QString& name : clicks)
                for (QWidget* shown : QApplication::topLevelWidgets())
                    if (auto* button = shown->findChild<QAbstractButton*>(name)) {
                        button->click();
                        break;
                    }
        });
        QTimer::singleShot(delay > 0 ? delay : 1000, &window, [&window, screenshot] {
            QWidget* dialog = QApplication::activeModalWidget();
            (dialog ? dialog : &window)->grab().save(screenshot);
            QApplication::quit();
        });
    }
    // For measuring the start: quit as soon as the login page has been shown.
    if (qEnvironmentVariableIsSet("KEGUI_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, &window, [] { QApplication::quit(); });
    return app.exec();
}
