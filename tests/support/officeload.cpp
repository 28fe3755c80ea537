/*
 * Simulates office desks editing one unit at once through a server, each desk on its own thread
 * with its own remote backend, and times every statement. runOffice gives each desk a result slot,
 * starts its thread and waits for all. A desk logs in, then runs rounds that cycle through adding
 * a program, changing its note, adding a subject linked to it and renumbering its subjects. Later
 * rounds use the keys earlier rounds stored in the same result. A DbError ends that desk and is
 * kept as its error text.
 */
#include "officeload.h"

#include "data/dberror.h"
#include "data/remotebackend.h"
#include "data/session.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

namespace kegui::test {
namespace {

// Runs the statement and adds how long it took to `into`.
template <typename F> auto timedInto(QList<qint64>& into, F&& statement) {
    QElapsedTimer clock;
    clock.start();
    // The time is added in Stop's destructor, so a statement that throws is still counted; a
    // returned value is built before the destructor runs.
    struct Stop {
        QElapsedTimer& clock;
        QList<qint64>& into;
        ~Stop() { into << clock.nsecsElapsed(); }
    } stop{clock, into};
    return statement();
}

class Desk {
public:
    Desk(const Office& office, int number, DeskResult& result)
        : m_office(office)
        , m_number(number)
        , m_result(result)
        , m_backend(office.caFile) {}

    template <typename F> auto timed(F&& statement) {
        return timedInto(m_result.statementNs, statement);
    }

    // Waits in a local event loop for the loginAttempt signal or 10 seconds. On timeout `verified`
    // stays false, so the login counts only when the signal said ok and the backend is connected.
    bool login() {
        ConnectionSettings settings;
        settings.serverAddress = QStringLiteral("127.0.0.1");
        settings.port = m_office.port;
        settings.applicationName = QStringLiteral("雲杉台_asta");
        settings.applicationVersion = Session::app_version;
        settings.userName = m_office.account;
        settings.password = m_office.password;
        QEventLoop wait;
        bool verified = false;
        // The connection's context is `wait`, so it is removed when `wait` goes out of scope.
        QObject::connect(&m_backend, &Backend::loginAttempt, &wait, [&](bool ok) {
            verified = ok;
            wait.quit();
        });
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        m_backend.open(settings);
        wait.exec();
        return verified && m_backend.isConnected();
    }

    void edit(int round) {
        // Rounds 0 to 7 give add, note, subject, renumber, add, note, subject, renumber. Rounds 1
        // to 3 use the last program key, which round 0 supplies.
        switch (round % 4) {
        case 0:
            addProgram(round);
            break;
        case 1:
            timed([&] {
                m_backend.command(QStringLiteral("update tavo_dbase..rule_program_basic with "
                                                 "(rowlock) set program_note='desk %1 round %2', "
                                                 "update_date=getdate() where program_id='%3'")
                                      .arg(m_number)
                                      .arg(round)
                                      .arg(m_result.programKeys.last()));
            });
            break;
        case 2:
            addSubject(round);
            break;
        default:
            renumber();
        }
    }

private:
    // An empty result throws, ending this desk's edits with the error kept in its result.
    QString key(const ResultSet& rows) {
        if (rows.rows.isEmpty())
            throw DbError(QStringLiteral("no key came back"));
        return rows.rows.first().first().toString();
    }

    // The rule year goes unquoted and the two codes quoted: 112, A1 and B2 give 112,'A1','B2'.
    QString unitValues() const {
        return m_office.ruleYear + QStringLiteral(",'") + m_office.depId + QStringLiteral("','") +
               m_office.depyrCode + QLatin1Char('\'');
    }

    void addProgram(int round) {
        // The key is the rule year times 10000000 plus the unique key, so year 112 and key 5 give
        // 1120000005; program_seq is round*10, so 40 in round 4.
        const ResultSet rows = timed([&] {
            return m_backend.query(
                QStringLiteral("declare @pkey int  ,@s1 int  exec ACADEMIC..pGetUniqueKey 710,4, "
                               "1, @pkey output  select @s1='") +
                m_office.ruleYear +
                QStringLiteral("' select @pkey=@s1*10000000+@pkey insert into "
                               "tavo_dbase..rule_program_basic  (program_id, rule_year, dep_id, "
                               "depyr_code, program_type_id, program_must_sele, program_credit, "
                               "program_name, program_seq, create_date, update_date, "
                               "program_dna) values( @pkey,") +
                unitValues() +
                QStringLiteral(",'3','選',12,'desk %1 program %2',%3,getdate(),getdate(),@pkey) "
                               "select @pkey as pkey")
                    .arg(m_number)
                    .arg(round)
                    .arg(round * 10));
        });
        m_result.programKeys << key(rows);
    }

    void addSubject(int round) {
        const ResultSet rows = timed([&] {
            // The subject row and its link to the last program run in one transaction, each insert
            // followed by a guard that rolls back. Each arg() binds to its own literal before
            // concatenation, so the rule year and unit text are never searched for placeholders;
            // desk 3 in round 2 gets subject_id D3R2.
            return m_backend.query(
                QStringLiteral("BEGIN TRANSACTION declare @pkey int ,@s1 int exec "
                               "ACADEMIC..pGetUniqueKey 700,0, 1, @pkey output select @s1='") +
                m_office.ruleYear +
                QStringLiteral("' select @pkey=@s1*10000000+@pkey insert into "
                               "tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, "
                               "depyr_code, subject_id, subject_name, subject_engname, "
                               "subject_credit, create_date, update_date) values( @pkey,") +
                unitValues() +
                QStringLiteral(",'D%1R%2','desk %1 subject %2','',2, getdate(), getdate()) IF "
                               "(@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION "
                               "RETURN END insert into tavo_dbase..rule_program_relation "
                               "(rule_year, dep_id, depyr_code,program_id, subject_sysno , "
                               "subject_level, subject_seme, subject_must_sele, subject_note, "
                               "subject_seq, create_date, update_date) values(")
                    .arg(m_number)
                    .arg(round) +
                unitValues() +
                QStringLiteral(",'%1', @pkey,'1','1','必','',%2, getdate(), getdate()) IF "
                               "(@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION "
                               "RETURN END COMMIT TRANSACTION select @pkey as pkey")
                    .arg(m_result.programKeys.last())
                    .arg(round));
        });
        m_result.subjectKeys << key(rows);
    }

    // One timed query, then one timed update per subject, rewriting subject_seq as 10, 20, 30 in
    // the current order.
    void renumber() {
        const ResultSet subjects = timed([&] {
            return m_backend.query(QStringLiteral("select subject_sysno from "
                                                  "tavo_dbase..rule_program_relation where "
                                                  "program_id='%1' order by subject_seq")
                                       .arg(m_result.programKeys.last()));
        });
        int seq = 10;
        for (const QVariantList& row : subjects.rows) {
            timed([&] {
                m_backend.command(QStringLiteral("update tavo_dbase..rule_program_relation with "
                                                 "(rowlock) set subject_seq=%1 where "
                                                 "program_id='%2' and subject_sysno='%3'")
                                      .arg(seq)
                                      .arg(m_result.programKeys.last(), row.first().toString()));
            });
            seq += 10;
        }
    }

    // References into runOffice's arguments and result list, which outlive the desk because
    // runOffice waits for every thread.
    const Office& m_office;
    int m_number;
    DeskResult& m_result;
    RemoteBackend m_backend;
};

} // namespace

QList<DeskResult> runOffice(const Office& office, int desks, int editsPerDesk) {
    // Sized once before any thread starts and never resized, so each thread's reference to its
    // slot stays valid.
    QList<DeskResult> results(desks);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int number = 0; number < desks; ++number) {
        DeskResult& result = results[number];
        threads.emplace_back(QThread::create([&office, number, &result, editsPerDesk] {
            Desk desk(office, number, result);
            // Only DbError is caught here, as the error text of this desk.
            try {
                if (!desk.login())
                    throw DbError(QStringLiteral("login refused"));
                for (int round = 0; round < editsPerDesk; ++round)
                    desk.edit(round);
            } catch (const DbError& error) {
                result.error = error.message();
            }
        }));
        threads.back()->start();
    }
    // Every thread finishes before the results are returned and the threads destroyed.
    for (const auto& thread : threads)
        thread->wait();
    return results;
}

} // namespace kegui::test
