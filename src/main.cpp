#include "app/application.h"
#include "app/mainwindow.h"
#include "app/prompt.h"
#include "data/backendfactory.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "rules/addsubjectdialog.h"

#include <QCommandLineParser>
#include <QTimer>
#include <memory>

int main(int argc, char** argv) {
    kegui::Application app(argc, argv);

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Kegui: course rules of undergraduate programs"));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption backendOption(
        QStringLiteral("backend"), QStringLiteral("Where the data lives: embedded or odbc."),
        QStringLiteral("kind"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("Folder of the embedded database (created with demo data if empty)."),
        QStringLiteral("dir"));
    const QCommandLineOption odbcOption(QStringLiteral("odbc"),
                                        QStringLiteral("ODBC connection string of the SQL Server."),
                                        QStringLiteral("connection"));
    options.addOptions({backendOption, databaseOption, odbcOption});
    options.process(app);

    kegui::SiteSettings site = kegui::SiteSettings::load();
    if (options.isSet(backendOption))
        site.backend = options.value(backendOption);
    if (options.isSet(databaseOption))
        site.databaseDir = options.value(databaseOption);
    if (options.isSet(odbcOption)) {
        site.backend = QStringLiteral("odbc");
        site.odbcConnectionString = options.value(odbcOption);
    }

    std::unique_ptr<kegui::TDM> dm;
    try {
        dm = std::make_unique<kegui::TDM>(kegui::createBackend(site));
    } catch (const kegui::DbError& error) {
        kegui::prompt().error(error.message());
        return 1;
    }
    kegui::Tf_rule_bs window(*dm);
    kegui::TForm1 form1(window); // hidden until a subject needs it
    window.show();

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
