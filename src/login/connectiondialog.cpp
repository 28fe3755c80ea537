/*
 * Dialog for choosing and testing where the client's data lives: an embedded database folder, a
 * Kegui server, or an ODBC connection string. It loads the settings file into the fields, tests
 * the chosen kind on request, and on confirm tests again, asks before saving a setup that failed,
 * prepares the demo database for the embedded kind, creates the backend, writes the file, and only
 * then hands the backend to m_dm. Test outcomes carry one of three verdicts: Reached, Unreached
 * (can still be saved after a question) or Refused (never saved).
 */
#include "connectiondialog.h"

#include "data/backendfactory.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "data/embeddeddb.h"
#include "data/odbcbackend.h"
#include "data/remotebackend.h"
#include "data/textutil.h"
#include "loginpage.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>

namespace kegui {
namespace {

// Values of the settings' backend field; the dialog treats any other value as the embedded kind,
// both when checking a radio button and when testing.
const QString embeddedKind = QStringLiteral("embedded");
const QString serverKind = QStringLiteral("remote");
const QString odbcKind = QStringLiteral("odbc");

QLineEdit* newEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// A connection string that carries a password would put it in the file.
bool holdsPassword(const QString& connection) {
    // Matches a PWD or PASSWORD key at the start or after a semicolon, in any case, with spaces
    // allowed around the key before '=', e.g. "Server=h; pwd =x".
    static const QRegularExpression password(QStringLiteral("(^|;)\\s*(PWD|PASSWORD)\\s*="),
                                             QRegularExpression::CaseInsensitiveOption);
    return connection.contains(password);
}

// The nearest folder that exists on the way to `path` (which need not exist).
QFileInfo nearestExisting(const QString& path) {
    // Relative paths are made absolute against the current folder. Climbs to the parent until
    // something exists, stopping at the root or where the parent path equals the path itself.
    // Example: for /data/kegui/new with only /data present, it returns /data.
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    while (!info.exists() && !info.isRoot() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    return info;
}

} // namespace

ConnectionDialog::ConnectionDialog(TDM& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("ConnectionDialog"));
    setWindowTitle(QStringLiteral("連線設定"));

    rad_embedded = new QRadioButton(QStringLiteral("內建資料庫（試用或單機）"), this);
    rad_embedded->setObjectName(QStringLiteral("rad_embedded"));
    e_database_dir = newEdit(QStringLiteral("e_database_dir"), this);
    // The placeholder shows the folder that filled() uses when this field is left empty.
    e_database_dir->setPlaceholderText(SiteSettings::defaultDatabaseDir());
    btn_database_dir =
        new ColorButton(QStringLiteral("btn_database_dir"), QStringLiteral("選擇…"), this);

    rad_server = new QRadioButton(QStringLiteral("Kegui 伺服器"), this);
    rad_server->setObjectName(QStringLiteral("rad_server"));
    e_server_address = newEdit(QStringLiteral("e_server_address"), this);
    e_server_port = new QSpinBox(this);
    e_server_port->setObjectName(QStringLiteral("e_server_port"));
    // Ports 1–65535, so the value fits the quint16 taken in filled().
    e_server_port->setRange(1, 65535);
    e_server_ca = newEdit(QStringLiteral("e_server_ca"), this);
    e_server_ca->setPlaceholderText(QStringLiteral("只信任系統的憑證"));
    btn_server_ca = new ColorButton(QStringLiteral("btn_server_ca"), QStringLiteral("選擇…"), this);

    rad_odbc = new QRadioButton(QStringLiteral("SQL Server（ODBC）"), this);
    rad_odbc->setObjectName(QStringLiteral("rad_odbc"));
    e_odbc_connection = newEdit(QStringLiteral("e_odbc_connection"), this);
    e_odbc_connection->setPlaceholderText(
        QStringLiteral("Driver={FreeTDS};Server=主機;Port=1433;Database=tavo_dbase"));

    // The group makes the three kinds exclusive and gives one toggled signal for all of them.
    auto* kinds = new QButtonGroup(this);
    for (QRadioButton* kind : {rad_embedded, rad_server, rad_odbc})
        kinds->addButton(kind);

    auto* note = new QLabel(
        QStringLiteral("密碼不存入設定檔：登入時輸入的帳號與密碼只用於該次連線。"), this);
    note->setStyleSheet(QStringLiteral("color: #555555;"));
    lab_command_line = new QLabel(this);
    lab_command_line->setObjectName(QStringLiteral("lab_command_line"));
    lab_command_line->setStyleSheet(QStringLiteral("color: #a05a00;"));
    lab_command_line->setWordWrap(true);

    btn_test = new ColorButton(QStringLiteral("btn_test"), QStringLiteral("連線測試"), this);
    lab_test = new QLabel(this);
    lab_test->setObjectName(QStringLiteral("lab_test"));
    lab_test->setWordWrap(true);
    lab_test->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btn_sure = new ColorButton(QStringLiteral("btn_sure"), QStringLiteral("確定"), this);
    btn_cls = new ColorButton(QStringLiteral("btn_cls"), QStringLiteral("取消"), this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 16, 18, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 18);
    grid->setColumnStretch(2, 1);
    grid->addWidget(rad_embedded, 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("資料夾"), this), 1, 1);
    grid->addWidget(e_database_dir, 1, 2, 1, 3);
    grid->addWidget(btn_database_dir, 1, 5);
    grid->addWidget(rad_server, 2, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("位址"), this), 3, 1);
    grid->addWidget(e_server_address, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("埠"), this), 3, 3);
    grid->addWidget(e_server_port, 3, 4, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("信任的 CA 憑證"), this), 4, 1);
    grid->addWidget(e_server_ca, 4, 2, 1, 3);
    grid->addWidget(btn_server_ca, 4, 5);
    grid->addWidget(rad_odbc, 5, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("連線字串"), this), 6, 1);
    grid->addWidget(e_odbc_connection, 6, 2, 1, 4);
    grid->addWidget(note, 7, 0, 1, 6);
    grid->addWidget(lab_command_line, 8, 0, 1, 6);
    grid->addWidget(btn_test, 9, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lab_test, 9, 2, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_sure);
    buttons->addWidget(btn_cls);
    grid->addLayout(buttons, 10, 0, 1, 6);
    e_database_dir->setMinimumWidth(320);

    // The file's settings: the command line's options win, but only for this run.
    const SiteSettings file = SiteSettings::readFile();
    e_database_dir->setText(file.databaseDir);
    e_server_address->setText(file.serverAddress);
    e_server_port->setValue(file.serverPort);
    e_server_ca->setText(file.serverCa);
    e_odbc_connection->setText(file.odbcConnectionString);
    for (QLineEdit* edit : {e_database_dir, e_server_address, e_server_ca, e_odbc_connection})
        edit->setCursorPosition(0); // show where each text begins
    (file.backend == serverKind ? rad_server
     : file.backend == odbcKind ? rad_odbc
                                : rad_embedded)
        ->setChecked(true);
    // Names of the options given on the command line; the note is shown only when there is at
    // least one.
    QStringList options = SiteSettings::commandLine().keys();
    options.sort();
    lab_command_line->setText(
        QStringLiteral("本次執行以命令列選項為準（%1）；此處的設定自下次不帶這些選項啟動時生效。")
            .arg(options.join(QStringLiteral("、"))));
    lab_command_line->setVisible(!options.isEmpty());
    // Called once before the signal is connected so the enabled fields match the radio checked
    // from the file.
    enableChosen();

    // buttonToggled fires for the button turned off as well as the one turned on; enableChosen
    // ignores its arguments and recomputes every field.
    connect(kinds, &QButtonGroup::buttonToggled, this, &ConnectionDialog::enableChosen);
    connectGuarded(btn_database_dir, &QPushButton::clicked, this,
                   &ConnectionDialog::btn_database_dirClick);
    connectGuarded(btn_server_ca, &QPushButton::clicked, this,
                   &ConnectionDialog::btn_server_caClick);
    connectGuarded(btn_test, &QPushButton::clicked, this, &ConnectionDialog::btn_testClick);
    connectGuarded(btn_sure, &QPushButton::clicked, this, &ConnectionDialog::btn_sureClick);
    connect(btn_cls, &QPushButton::clicked, this, &QDialog::reject);
}

// Each kind's fields are enabled only while that kind's radio button is checked.
void ConnectionDialog::enableChosen() {
    const QList<std::pair<QRadioButton*, QList<QWidget*>>> fields = {
        {rad_embedded, {e_database_dir, btn_database_dir}},
        {rad_server, {e_server_address, e_server_port, e_server_ca, btn_server_ca}},
        {rad_odbc, {e_odbc_connection}}};
    for (const auto& [kind, widgets] : fields)
        for (QWidget* widget : widgets)
            widget->setEnabled(kind->isChecked());
}

SiteSettings ConnectionDialog::filled() const {
    // Starts from the file so settings this dialog does not show keep their stored values.
    SiteSettings site = SiteSettings::readFile();
    site.backend = rad_server->isChecked() ? serverKind
                   : rad_odbc->isChecked() ? odbcKind
                                           : embeddedKind;
    // An empty folder becomes the default, so the folder setting is never empty after filled().
    site.databaseDir = trim_spaces(e_database_dir->text());
    if (site.databaseDir.isEmpty())
        site.databaseDir = SiteSettings::defaultDatabaseDir();
    site.serverAddress = trim_spaces(e_server_address->text());
    site.serverPort = quint16(e_server_port->value());
    site.serverCa = trim_spaces(e_server_ca->text());
    site.odbcConnectionString = trim_spaces(e_odbc_connection->text());
    return site;
}

void ConnectionDialog::btn_database_dirClick() {
    // An empty result is treated as a cancelled choice and leaves the field as it was.
    const QString dir = prompt().directory(QStringLiteral("內建資料庫的資料夾"),
                                           trim_spaces(e_database_dir->text()));
    if (!dir.isEmpty())
        e_database_dir->setText(QDir::toNativeSeparators(dir));
}

void ConnectionDialog::btn_server_caClick() {
    const QString file =
        prompt().openFileName(QStringLiteral("信任的 CA 憑證"), trim_spaces(e_server_ca->text()),
                              QStringLiteral("憑證 (*.pem *.crt);;所有檔案 (*)"));
    if (!file.isEmpty())
        e_server_ca->setText(QDir::toNativeSeparators(file));
}

// Any backend value other than server or ODBC is tested as embedded.
ConnectionDialog::Outcome ConnectionDialog::tryConnection(const SiteSettings& site) const {
    if (site.backend == serverKind)
        return tryServer(site);
    if (site.backend == odbcKind)
        return tryOdbc(site.odbcConnectionString);
    return tryEmbedded(site.databaseDir);
}

// An existing database is opened through probeDatabase, and a DbError becomes Unreached with its
// message. With no database yet, the folder passes when its nearest existing ancestor is a
// writable folder, e.g. a missing /srv/kegui/db under a writable /srv is Reached.
ConnectionDialog::Outcome ConnectionDialog::tryEmbedded(const QString& dir) const {
    if (embedded::hasDatabase(dir)) {
        try {
            embedded::probeDatabase(dir);
            return {Verdict::Reached, QStringLiteral("連線成功：資料庫可以使用。")};
        } catch (const DbError& error) {
            return {Verdict::Unreached, QStringLiteral("無法開啟資料庫：") + error.message()};
        }
    }
    const QFileInfo existing = nearestExisting(dir);
    if (!existing.isDir() || !existing.isWritable())
        return {Verdict::Unreached, QStringLiteral("無法在此建立資料庫：") + dir};
    return {Verdict::Reached,
            QStringLiteral("此資料夾還沒有資料庫：按確定後建立示範資料庫，並顯示示範帳號。")};
}

ConnectionDialog::Outcome ConnectionDialog::tryServer(const SiteSettings& site) const {
    // An empty address is Refused without any network traffic.
    if (site.serverAddress.isEmpty())
        return {Verdict::Refused, QStringLiteral("請填寫伺服器的位址。")};
    ConnectionSettings connection;
    introduceClient(connection, site);
    // The greeting proves the server is there, its certificate (for this
    // host name) is trusted, and it serves this client's version.
    using Outcome = RemoteBackend::Greeting::Outcome;
    const RemoteBackend::Greeting greeting = RemoteBackend::greet(connection, site.serverCa);
    const QString where = site.serverAddress + QLatin1Char(':') + QString::number(site.serverPort);
    const QString reasons = greeting.reasons.join(QStringLiteral("；"));
    // A missing CA file is Refused, so confirming stops at a message; every network-side failure
    // is Unreached. Silent leaves the switch and reaches the final "no response" text.
    switch (greeting.outcome) {
    case Outcome::Welcomed:
        return {Verdict::Reached, QStringLiteral("連線成功：伺服器的憑證已驗證。")};
    case Outcome::NoCertificate:
        return {Verdict::Refused, QStringLiteral("無法讀取 CA 憑證檔：") + site.serverCa};
    case Outcome::Refused:
        return {Verdict::Unreached, QStringLiteral("伺服器 %1 拒絕連線：").arg(where) + reasons};
    case Outcome::Untrusted:
        return {Verdict::Unreached,
                QStringLiteral("伺服器 %1 的憑證不被信任：").arg(where) + reasons};
    case Outcome::Unreachable:
        return {Verdict::Unreached, QStringLiteral("無法連線到 %1：").arg(where) + reasons};
    case Outcome::Foreign:
        return {Verdict::Unreached, QStringLiteral("%1 不是 Kegui 伺服器：").arg(where) + reasons};
    case Outcome::Silent:
        break;
    }
    return {Verdict::Unreached, QStringLiteral("伺服器 %1 沒有回應。").arg(where)};
}

ConnectionDialog::Outcome ConnectionDialog::tryOdbc(const QString& connection) const {
    // An empty string or one holding a password is Refused before any probe.
    if (connection.isEmpty())
        return {Verdict::Refused, QStringLiteral("請填寫 ODBC 連線字串。")};
    if (holdsPassword(connection))
        return {Verdict::Refused,
                QStringLiteral("連線字串不可含密碼：登入時以使用者的帳號與密碼連線。")};
    QString answer;
    // AccountNeeded counts as Reached because the login supplies the account and password.
    switch (OdbcBackend::probe(connection, answer)) {
    case OdbcBackend::Reach::Connected:
        return {Verdict::Reached, QStringLiteral("連線成功。")};
    case OdbcBackend::Reach::AccountNeeded:
        return {Verdict::Reached, QStringLiteral("伺服器有回應：登入時以使用者的帳號與密碼連線。")};
    case OdbcBackend::Reach::Unreachable:
        break;
    }
    return {Verdict::Unreached, QStringLiteral("無法連線：") + answer};
}

void ConnectionDialog::showOutcome(const Outcome& outcome) {
    lab_test->setText(outcome.text);
    // Green only for Reached; Unreached and Refused both show in red.
    lab_test->setStyleSheet(outcome.verdict == Verdict::Reached
                                ? QStringLiteral("color: #1b7a2f;")
                                : QStringLiteral("color: #b00020;"));
}

void ConnectionDialog::btn_testClick() {
    showOutcome(tryConnection(filled()));
}

// Refused stops with a message. Unreached asks whether to save anyway, and a "no" keeps the dialog
// open with nothing written.
void ConnectionDialog::btn_sureClick() {
    const SiteSettings site = filled();
    const Outcome outcome = tryConnection(site);
    showOutcome(outcome);
    if (outcome.verdict == Verdict::Refused) {
        prompt().message(outcome.text);
        return;
    }
    if (outcome.verdict == Verdict::Unreached &&
        !prompt().question(QStringLiteral("連線測試失敗：") + outcome.text +
                           QStringLiteral("\n\r仍要儲存這些設定嗎？")))
        return;

    // What this run will use: the new settings under the command line's
    // options. Made before the file is written, so that settings the client
    // cannot use never reach the file.
    const SiteSettings next = SiteSettings::withCommandLine(site);
    QString accounts;
    std::unique_ptr<Backend> backend;
    try {
        // Only the embedded kind prepares the demo database; any text it returns is shown after
        // the settings are saved.
        if (next.backend == embeddedKind)
            accounts = embedded::prepareDemo(
                next.databaseDir.isEmpty() ? SiteSettings::defaultDatabaseDir() : next.databaseDir);
        // Both prepareDemo and createBackend may throw DbError; the error is shown and nothing is
        // written or installed.
        backend = createBackend(next);
    } catch (const DbError& error) {
        prompt().error(error.message());
        return;
    }
    // `site` is written, not `next`, so values taken from the command line never reach the file.
    if (!site.writeConnection()) {
        // The QSettings object is built only to name the file in the message.
        const QSettings file(QStringLiteral("Kegui"), QStringLiteral("kegui"));
        prompt().message(QStringLiteral("無法寫入設定檔：") + file.fileName());
        return;
    }
    // The backend is installed only after the file is written; on any earlier return m_dm keeps
    // its old backend and the new one is released with the local pointer.
    m_dm.setBackend(std::move(backend));
    if (!accounts.isEmpty())
        prompt().info(accounts);
    // Closes the dialog as accepted only after the backend has been installed.
    accept();
}

} // namespace kegui
