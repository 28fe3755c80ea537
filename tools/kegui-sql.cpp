// kegui-sql: creates an embedded database, sets login passwords and runs
// T-SQL text on it through the same T-SQL bridge the client uses.
#include "data/auditlog.h"
#include "data/dberror.h"
#include "data/embeddeddb.h"
#include "data/tablefile.h"
#include "data/tsql/bridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

using namespace kegui;

const char usage[] =
    "Usage:\n"
    "  kegui-sql init DIR [--demo | --scale N] [--password P]\n"
    "      Create the embedded database in DIR (a new or empty folder): empty, with\n"
    "      the demo university (--demo) or a whole university per N for benchmarks\n"
    "      (--scale N). The login accounts made are printed once with their\n"
    "      passwords: generated, or P for every account.\n"
    "  kegui-sql passwd DIR ACCOUNT\n"
    "      Set the login password of ACCOUNT, read from the first line of stdin.\n"
    "  kegui-sql DIR [-e TEXT] [--csv | --xlsx FILE]\n"
    "      Run T-SQL text (TEXT, or stdin; a line GO ends a batch) and print the\n"
    "      rows of each result as tab-separated text with a header line. NULL is\n"
    "      printed as NULL; tab, line feed, carriage return and backslash inside\n"
    "      values as \\t, \\n, \\r and \\\\.\n"
    "      --csv prints the results as CSV instead (UTF-8 with a byte order mark,\n"
    "      RFC 4180 quoting, NULL empty, an empty line between results); --xlsx\n"
    "      writes them to the Excel workbook FILE, one worksheet per result, with\n"
    "      numbers as numbers.\n"
    "  kegui-sql audit DIR [--account A] [--since DATE]\n"
    "      Print what kegui-server recorded of the writes on DIR: time, account,\n"
    "      address, outcome and statement, oldest first; only those of account A,\n"
    "      or from DATE (yyyy-MM-dd, or with HH:mm:ss) on.\n"
    "  kegui-sql --help | --version\n"
    "A failure prints its message on stderr and exits with 1.\n";

class Failure {
public:
    explicit Failure(QString message)
        : text(std::move(message)) {}
    QString text;
};

// One buffered stream on stdout is shared by all commands, so each caller flushes it after writing
// its block of output.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Reads standard input to its end and decodes it as UTF-8; passwd uses it for the password, and
// run uses it when no -e text is given.
QString readStdin() {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot read standard input"));
    return QString::fromUtf8(input.readAll());
}

// Doubles are written with 15 significant digits and trailing zeros dropped, so a stored
// 0.30000000000000004 prints as 0.3.
QString cell(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    QString text = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                       : value.toString();
    // The backslash must be escaped first, or the backslashes added for tab, line feed and
    // carriage return would be doubled again, turning a tab into \\t.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

// A result without columns prints nothing at all, not even an empty line; otherwise a header line
// comes first, then one line per row.
void print(const ResultSet& result) {
    if (result.columns.isEmpty())
        return;
    out() << result.columns.join(QLatin1Char('\t')) << '\n';
    for (const QVariantList& row : result.rows) {
        QStringList cells;
        for (const QVariant& value : row)
            cells << cell(value);
        out() << cells.join(QLatin1Char('\t')) << '\n';
    }
    out().flush();
}

// Options come after the folder and may repeat; the last --demo or --scale decides the content. A
// --scale or --password given without a value falls through to the unknown-option failure.
int init(QStringList args) {
    if (args.isEmpty())
        throw Failure(QStringLiteral("init needs a folder"));
    const QString dir = args.takeFirst();
    embedded::CreateOptions options;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--demo")) {
            options.content = embedded::Content::Demo;
        } else if (option == QLatin1String("--scale") && !args.isEmpty()) {
            bool ok = false;
            // Only a failed conversion is rejected here; the number's range is passed on
            // unchecked.
            options.scale = args.takeFirst().toInt(&ok);
            if (!ok)
                throw Failure(QStringLiteral("--scale needs a whole number"));
            options.content = embedded::Content::Scale;
        } else if (option == QLatin1String("--password") && !args.isEmpty()) {
            options.password = args.takeFirst();
        } else {
            throw Failure(QStringLiteral("unknown option %1").arg(option));
        }
    }
    // The created accounts come back with their passwords, and this is the only place they are
    // printed.
    const QList<embedded::DemoAccount> accounts = embedded::createDatabase(dir, options);
    out() << embedded::describeAccounts(dir, accounts);
    out().flush();
    return 0;
}

int passwd(const QStringList& args) {
    // Exactly a folder and an account are accepted; the password never comes from the command
    // line.
    if (args.size() != 2)
        throw Failure(QStringLiteral("passwd needs a folder and an account"));
    // Only the first line of input counts, and a Windows line ending leaves a carriage return,
    // which is removed. With empty input the password is an empty string, passed on as it is.
    QString password = readStdin().section(QLatin1Char('\n'), 0, 0);
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    embedded::setLoginPassword(args[0], args[1], password);
    // Overwrites the characters of this copy once the password has been set.
    password.fill(QLatin1Char(' '));
    return 0;
}

int audit(QStringList args) {
    if (args.isEmpty())
        throw Failure(QStringLiteral("audit needs a folder"));
    const QString dir = args.takeFirst();
    QString account;
    QString since;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        // A repeated --account or --since replaces the earlier value; an option that is not given
        // stays an empty string.
        if (option == QLatin1String("--account") && !args.isEmpty())
            account = args.takeFirst();
        else if (option == QLatin1String("--since") && !args.isEmpty())
            since = args.takeFirst();
        else
            throw Failure(QStringLiteral("unknown option %1").arg(option));
    }
    embedded::AuditLog log(embedded::auditFile(dir), false);
    ResultSet table;
    table.columns = {QStringLiteral("time"), QStringLiteral("account"), QStringLiteral("address"),
                     QStringLiteral("outcome"), QStringLiteral("statement")};
    for (const embedded::AuditLog::Entry& entry : log.entries(account, since))
        table.rows.append(
            {entry.time, entry.account, entry.address, entry.outcome, entry.statement});
    // Audit rows go through the same printer, so they use the same tab-separated, escaped format
    // as query results.
    print(table);
    return 0;
}

// Column names are copied one by one and the rows are taken over whole.
ExportTable exportTable(const ResultSet& result) {
    ExportTable table;
    for (const QString& column : result.columns)
        table.columns.append({column, 0});
    table.rows = result.rows;
    return table;
}

// The first argument is always the folder, because main puts it back in front. Each of -e, --csv
// and --xlsx may appear at most once, and --csv and --xlsx exclude each other; any breach fails as
// an unexpected argument.
int run(QStringList args) {
    const QString dir = args.takeFirst();
    QString text;
    bool fromArgument = false;
    bool csv = false;
    QString xlsx;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("-e") && !args.isEmpty() && !fromArgument) {
            text = args.takeFirst();
            fromArgument = true;
        } else if (option == QLatin1String("--csv") && !csv && xlsx.isEmpty()) {
            csv = true;
        } else if (option == QLatin1String("--xlsx") && !args.isEmpty() && !csv && xlsx.isEmpty()) {
            xlsx = args.takeFirst();
        } else {
            throw Failure(QStringLiteral("unexpected argument: %1").arg(option));
        }
    }
    if (!fromArgument)
        text = readStdin();

    const embedded::SqliteHandle db = embedded::openDataConnection(dir);
    tsql::Bridge bridge(db.get());
    // A batch separator is a line holding only GO, in any case, with optional spaces or tabs and a
    // trailing carriage return. For example, "select 1\ngo\nselect 2" gives two batches. The
    // expression is static, so it is compiled once.
    static const QRegularExpression go(QStringLiteral("^[ \\t]*GO[ \\t]*\\r?$"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption);
    QList<ExportTable> tables;
    for (const QString& batch : text.split(go)) {
        // Blank batches are skipped, such as the empty text after a final GO.
        if (batch.trimmed().isEmpty())
            continue;
        // An exception here stops the remaining batches. Plain results printed so far stay
        // printed, while in export mode nothing is written.
        const ResultSet result = bridge.run(batch);
        // Plain mode prints each result as soon as its batch finishes. The export modes collect
        // only results that have columns and write them all at the end.
        if (!csv && xlsx.isEmpty())
            print(result);
        else if (!result.columns.isEmpty())
            tables << exportTable(result);
    }
    if (csv) {
        QFile output;
        // CSV bytes go to stdout through a raw file handle rather than the shared out() stream.
        if (!output.open(stdout, QIODevice::WriteOnly) || output.write(csvBytes(tables)) < 0)
            throw Failure(QStringLiteral("cannot write standard output"));
    } else if (!xlsx.isEmpty()) {
        // An empty reason means the workbook was written; otherwise it explains the failure.
        const QString reason = writeXlsx(tables, xlsx);
        if (!reason.isEmpty())
            throw Failure(QStringLiteral("cannot write %1: %2").arg(xlsx, reason));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Drops the program name.
    QStringList args = QCoreApplication::arguments().mid(1);
    try {
        // --help or -h anywhere wins, even after a command; running with no arguments shows the
        // usage as an error instead.
        if (args.isEmpty() || args.contains(QLatin1String("--help")) ||
            args.contains(QLatin1String("-h"))) {
            std::fputs(usage, args.isEmpty() ? stderr : stdout);
            return args.isEmpty() ? 1 : 0;
        }
        // --version is recognised only as the first argument.
        if (args.first() == QLatin1String("--version")) {
            std::fputs("kegui-sql " KEGUI_VERSION "\n", stdout);
            return 0;
        }
        const QString command = args.takeFirst();
        if (command == QLatin1String("init"))
            return init(args);
        if (command == QLatin1String("passwd"))
            return passwd(args);
        if (command == QLatin1String("audit"))
            return audit(args);
        // Any other first word is taken as the folder for run, so a folder named init, passwd or
        // audit cannot be queried this way.
        args.prepend(command);
        return run(args);
    } catch (const Failure& failure) {
        // A Failure is printed with the usage text, while a database error is printed alone; both
        // end with exit code 1.
        QTextStream(stderr) << "kegui-sql: " << failure.text << '\n' << usage;
    } catch (const DbError& error) {
        QTextStream(stderr) << "kegui-sql: " << error.message() << '\n';
    }
    return 1;
}
