#pragma once

#include "resultset.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kegui {

// What the client sets on its connection before logging in. The login
// overwrites address, port, application name and version, user and password.
struct ConnectionSettings {
    QString serverAddress;
    quint16 port = 443;
    QString applicationName = QStringLiteral("雲杉班台");
    QString applicationVersion = QStringLiteral("1.0.1.17");
    QString userName;
    QString password;
};

// What several queries sent together returned: the result of each that ran,
// in order, and the error of the one that failed (none after it ran).
struct BatchResult {
    QList<ResultSet> sets;
    std::optional<QString> error;
};

// Where rows live. A backend is opened without blocking: the server's verdict
// on the credentials arrives later through loginAttempt(), and isConnected()
// turns true once the connection is usable; open() raises DbError only when
// the database itself cannot be opened. query() and command() block until the
// server answers and raise DbError on failure.
class Backend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Backend() override = default;

    virtual void open(const ConnectionSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isConnected() const = 0;
    virtual ResultSet query(const QString& tsql) = 0;
    virtual void command(const QString& tsql) = 0;
    // Runs the queries in order, as query() would one by one, but in one
    // round trip where the backend has trips; stops at the first that fails.
    virtual BatchResult queryMany(const QStringList& texts);

signals:
    void loginAttempt(bool verified);
    void codedMessage(int id, const QString& text);
};

} // namespace kegui
