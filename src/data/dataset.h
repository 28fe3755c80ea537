#pragma once

#include "resultset.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace kegui {

class TDM;

// A named holder for one statement text and, after a query, its rows, with a
// cursor over them. Rows are read-only: every change is a statement.
class Dataset {
public:
    explicit Dataset(QString name, QString presetText = {});

    const QString& name() const { return m_name; }
    const QString& text() const { return m_text; }
    const ResultSet& result() const { return m_result; }

    int recordCount() const { return int(m_result.rows.size()); }
    void first() {
        m_row = 0;
        scrolled();
    }
    void next() {
        if (m_row < recordCount())
            ++m_row;
        scrolled();
    }
    bool eof() const { return m_row >= recordCount(); }
    int recNo() const { return m_row; }

    // Column of the current row, the name matched without regard to case.
    // NULL reads as "" or 0; a column the statement did not return raises DbError.
    QVariant field(const QString& column) const;
    QString fieldText(const QString& column) const;
    qlonglong fieldInt(const QString& column) const;
    double fieldDouble(const QString& column) const;
    QDateTime fieldDateTime(const QString& column) const;
    bool fieldIsNull(const QString& column) const;

    // Runs each time the dataset arrives on a record: after a query that
    // returned rows, after first() and after next().
    void setAfterScroll(std::function<void()> hook) { m_afterScroll = std::move(hook); }

private:
    friend class TDM;
    void reset(const QString& text);
    void scrolled() {
        if (m_afterScroll && !eof())
            m_afterScroll();
    }

    QString m_name;
    QString m_text;
    ResultSet m_result;
    int m_row = 0;
    std::function<void()> m_afterScroll;
};

} // namespace kegui
