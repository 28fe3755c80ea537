#pragma once

#include "backend.h"
#include "dataset.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace kegui {

// The data module: owns the one connection (dcom1) and the named datasets
// through which every statement travels.
class TDM : public QObject {
    Q_OBJECT
public:
    static inline const QString msg_unsafe_input = QStringLiteral("中斷執行!輸入資料有安全疑慮!!");
    static constexpr int loginWaitMs = 2000;

    explicit TDM(std::unique_ptr<Backend> backend, QObject* parent = nullptr);
    ~TDM() override;

    Backend& backend() { return *m_backend; }
    // Puts a new backend in place of the current one, which is closed: the
    // connection settings changed while no one is logged in.
    void setBackend(std::unique_ptr<Backend> backend);
    ConnectionSettings& dcom1() { return m_settings; }

    // Replaces the dataset's statement and rows with the result of `text`.
    void runQuery(Dataset& dataset, const QString& text);
    // Sends `text` as a command; the dataset keeps no rows.
    void runCommand(Dataset& dataset, const QString& text);

    // A query, the dataset its rows go to and what reads them there.
    struct Query {
        Dataset* dataset;
        QString text;
        std::function<void()> read;
    };
    // Sends the queries together (one round trip to a server), then fills
    // each dataset in turn and runs its read, as runQuery one after another
    // would. A query that fails raises its error after the reads of the ones
    // before it; the ones after it do not run.
    void runQueries(const QList<Query>& queries);

    // Every statement text sent, in order. The login credentials never appear.
    const QStringList& statementLog() const { return m_log; }
    void clearStatementLog() { m_log.clear(); }

    bool LoginToServer(const QString& user, const QString& password);
    void closeConnection();
    bool isConnected() const { return m_backend->isConnected(); }

    bool IsUnsafeInput(const QString& text) const;

    void DataModuleCreate() { m_loginVerdict = true; }
    void dcom1LoginAttempt(bool verified) { m_loginVerdict = verified; }
    void dcom1CodedMessage(int id, const QString& text);

    bool loginVerdict() const { return m_loginVerdict; }
    const QString& lastServerMessage() const { return m_lastServerMessage; }

    // The UI shows a busy cursor while a statement runs; the data layer only
    // reports start and end.
    void setBusyHook(std::function<void(bool)> hook) { m_busyHook = std::move(hook); }

    Dataset* dataset(const QString& name);

    Dataset q_tmp{QStringLiteral("q_tmp")};
    // The row an update started from, read again before it is written.
    Dataset q_stored{QStringLiteral("q_stored")};
    Dataset q_tmp1{QStringLiteral("q_tmp1")};
    Dataset q_tmp2{QStringLiteral("q_tmp2")};
    Dataset q1{QStringLiteral("q1"), QStringLiteral("select * from REDERE_RO..user_data")};
    Dataset q2{QStringLiteral("q2"), QStringLiteral("select * from REDERE_RO..user_data")};
    Dataset q3{QStringLiteral("q3"), QStringLiteral("select * from REDERE_RO..user_data")};
    Dataset q_tempget{QStringLiteral("q_tempget")};
    Dataset q_title{QStringLiteral("q_title")};
    Dataset q_program{QStringLiteral("q_program")};
    Dataset q_aprogram{QStringLiteral("q_aprogram")};
    Dataset q_relation{QStringLiteral("q_relation")};
    Dataset q_prgsel{QStringLiteral("q_prgsel")};
    Dataset q_prgseldet{QStringLiteral("q_prgseldet")};
    Dataset q_acollege{QStringLiteral("q_acollege")};
    Dataset q_college{QStringLiteral("q_college")};
    Dataset q_bs_det{QStringLiteral("q_bs_det")};
    Dataset q_abs_det{QStringLiteral("q_abs_det")};
    Dataset q_subject{QStringLiteral("q_subject")};
    Dataset q_subj{QStringLiteral("q_subj")};
    Dataset q_subjsel{QStringLiteral("q_subjsel")};
    Dataset q_asubjsel{QStringLiteral("q_asubjsel")};
    Dataset q_subjseldet{QStringLiteral("q_subjseldet")};
    Dataset q_group{QStringLiteral("q_group")};
    Dataset q_agroup{QStringLiteral("q_agroup")};
    Dataset q_grp{QStringLiteral("q_grp")};
    Dataset q_subj_grp{QStringLiteral("q_subj_grp")};
    Dataset q_use{QStringLiteral("q_use")};
    Dataset q_subj_use{QStringLiteral("q_subj_use")};
    Dataset q_det_prt{QStringLiteral("q_det_prt")};
    Dataset q_prt{
        QStringLiteral("q_prt"),
        QStringLiteral("select ident,dep_id,depyr_code,prt_memo from tavo_dbase..rule_prt_tmp")};
    Dataset q_prt_engmemo{QStringLiteral("q_prt_engmemo"),
                          QStringLiteral("select * from tavo_dbase..rule_basic_definition ")};

    // Runs a select on q_stored and returns its rows.
    ResultSet storedRows(const QString& select);

private:
    void busy(bool on) const;
    // Raises UnsafeInputError for a text with control characters.
    static void refuseControlCharacters(const QString& text);

    std::unique_ptr<Backend> m_backend;
    ConnectionSettings m_settings;
    QStringList m_log;
    bool m_loginVerdict = true;
    QString m_lastServerMessage;
    std::function<void(bool)> m_busyHook;
};

} // namespace kegui
