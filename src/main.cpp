#include "app/application.h"
#include "app/mainwindow.h"
#include "data/backendfactory.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "data/embeddeddb.h"
#include "rules/addsubjectdialog.h"
#include "rules/subjectdetailpage.h"
#include "widgets/prompt.h"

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
        parser.setApplicationDescription(
            QStringLiteral("Kegui: course rules of undergraduate programs"));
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

    kegui::SiteSettings site = kegui::SiteSettings::load();
    if (options.parser.isSet(options.backend))
        site.backend = options.parser.value(options.backend);
    if (options.parser.isSet(options.database))
        site.databaseDir = options.parser.value(options.database);
    if (options.parser.isSet(options.odbc)) {
        site.backend = QStringLiteral("odbc");
        site.odbcConnectionString = options.parser.value(options.odbc);
    }

    // First start on the embedded database: make the demo university and say,
    // once, which accounts it has and their passwords.
    QString demoAccounts;
    std::unique_ptr<kegui::TDM> dm;
    try {
        if (site.backend == QLatin1String("embedded")) {
            if (site.databaseDir.isEmpty())
                site.databaseDir = kegui::SiteSettings::defaultDatabaseDir();
            if (!kegui::embedded::hasDatabase(site.databaseDir)) {
                kegui::embedded::CreateOptions demo;
                demo.content = kegui::embedded::Content::Demo;
                demoAccounts = kegui::embedded::describeAccounts(
                    site.databaseDir, kegui::embedded::createDatabase(site.databaseDir, demo));
                QTextStream(stdout) << demoAccounts << Qt::flush;
            }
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
    // window to a PNG after a short delay and quits.
    const QString screenshot = qEnvironmentVariable("KEGUI_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        const int delay = qEnvironmentVariableIntValue("KEGUI_SCREENSHOT_DELAY_MS");
        QTimer::singleShot(delay > 0 ? delay : 1000, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            QApplication::quit();
        });
    }
    return app.exec();
}
