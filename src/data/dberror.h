#pragma once

#include <QString>
#include <stdexcept>

namespace kegui {

// Raised by the data layer when a statement fails (SQL error, unknown column,
// lost connection). Handlers let it pass; the event boundary shows it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A statement refused before it was sent because it would carry a control
// character the user typed (a NUL cuts a statement short on its way to the
// server). It ends the handler like a failing statement; the user sees the
// refusal of unsafe input.
class UnsafeInputError : public DbError {
public:
    using DbError::DbError;
};

} // namespace kegui
