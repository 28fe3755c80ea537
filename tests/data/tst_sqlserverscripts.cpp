// The SQL Server scripts of a new site (db/sqlserver) against the embedded
// schema (db/schema.sql): the same tables with the same columns in each of
// the three databases. No SQL Server runs here, so the texts are compared.
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

using Tables = QMap<QString, QStringList>; // "database.table" → sorted columns

// A file that cannot be opened only logs a warning and yields an empty text, so a missing script
// shows up as absent tables in the comparison rather than as an error here.
QString read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qWarning("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Column names: the first word of each line of the table's body that is no
// table constraint.
QStringList columns(const QString& body) {
    QStringList names;
    for (const QString& line : body.split(QLatin1Char('\n'))) {
        // Lower-cases the first space-separated word after trimming, e.g. "  Rule_Year INTEGER NOT
        // NULL," gives "rule_year", so case differences between the two dialects never count as a
        // mismatch.
        const QString word = line.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
        if (!word.isEmpty() && word != QLatin1String("primary") &&
            word != QLatin1String("unique") && word != QLatin1String("constraint") &&
            !word.startsWith(QLatin1String("--")))
            names << word;
    }
    // Sorting makes the comparison ignore the order in which each script declares its columns.
    names.sort();
    return names;
}

Tables embeddedTables() {
    Tables tables;
    // Only schema-qualified tables ending in ") STRICT;" on a line of their own are found; the
    // lazy body stops at the first newline followed by that ending, so one match never spans two
    // tables.
    static const QRegularExpression create(
        QStringLiteral("CREATE TABLE (\\w+)\\.(\\w+) \\((.*?)\\n\\) STRICT;"),
        QRegularExpression::DotMatchesEverythingOption);
    for (const auto& match :
         create.globalMatch(read(QStringLiteral(KEGUI_SOURCE_DIR "/db/schema.sql"))))
        tables[(match.captured(1) + QLatin1Char('.') + match.captured(2)).toLower()] =
            columns(match.captured(3));
    return tables;
}

Tables serverTables() {
    Tables tables;
    static const QRegularExpression use(QStringLiteral("^USE (\\w+);"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression create(
        QStringLiteral("CREATE TABLE dbo\\.(\\w+) \\((.*?)\\n\\);"),
        QRegularExpression::DotMatchesEverythingOption);
    const QDir dir(QStringLiteral(KEGUI_SOURCE_DIR "/db/sqlserver"));
    // Files are read in name order, so a table created again in the same database takes the later
    // file's columns.
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const QString text = read(dir.filePath(name));
        for (const auto& match : create.globalMatch(text)) {
            // The database is the one the last USE before the table names.
            QString database;
            // A table with no USE before it gets an empty database and a key such as ".table",
            // which matches no embedded key.
            for (const auto& used : use.globalMatch(text.left(match.capturedStart())))
                database = used.captured(1);
            tables[(database + QLatin1Char('.') + match.captured(1)).toLower()] =
                columns(match.captured(2));
        }
    }
    return tables;
}

} // namespace

class SqlServerScriptsTest : public QObject {
    Q_OBJECT

private slots:
    void sameTablesAndColumnsAsTheEmbeddedSchema() {
        const Tables embedded = embeddedTables();
        const Tables server = serverTables();
        // Guards against both regexes matching nothing, where two empty maps would compare equal
        // and pass.
        QVERIFY(embedded.size() > 20);
        // QMap keys come back sorted, so this checks the same set of tables on each side before
        // any column list is compared.
        QCOMPARE(server.keys(), embedded.keys());
        for (auto it = embedded.constBegin(); it != embedded.constEnd(); ++it)
            QCOMPARE(server.value(it.key()), it.value());
    }

    void theProceduresTheClientCallsExist() {
        const QString academic =
            read(QStringLiteral(KEGUI_SOURCE_DIR "/db/sqlserver/03_academic.sql"));
        const QString redere =
            read(QStringLiteral(KEGUI_SOURCE_DIR "/db/sqlserver/04_redere_ro.sql"));
        // Only the creating text is searched for; the procedures are never run.
        QVERIFY(academic.contains(QLatin1String("CREATE PROCEDURE dbo.pGetUniqueKey")));
        QVERIFY(redere.contains(QLatin1String("CREATE PROCEDURE dbo.tavo_role_query")));
        const QString config = read(QStringLiteral(KEGUI_SOURCE_DIR "/db/sqlserver/05_config.sql"));
        // Each configuration entry is looked up as UTF-8 text, and the failing item is the message
        // of QVERIFY2.
        for (const char* item : {"一般學程課規程式版本", "學程課規規劃學年", "學程課規規劃控制",
                                 "學程課規最低畢業學分設定"})
            QVERIFY2(config.contains(QString::fromUtf8(item)), item);
    }
};

// QTEST_GUILESS_MAIN needs no display, since the test only reads files.
QTEST_GUILESS_MAIN(SqlServerScriptsTest)
#include "tst_sqlserverscripts.moc"
