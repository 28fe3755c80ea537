/*
 * Routes every statement through TDM. runQuery and runCommand refuse text with control characters,
 * reset the target dataset and append the text to the statement log. They wrap the backend call in
 * busy(true)/busy(false), so the busy hook is released on success and on exceptions alike.
 * runQueries sends a batch in one backend call, then replays the results into the datasets in
 * order. LoginToServer opens the backend and waits for the loginAttempt verdict, which reaches it
 * through dcom1LoginAttempt.
 */
#include "dm.h"

#include "dberror.h"
#include "textutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace kegui {

TDM::TDM(std::unique_ptr<Backend> backend, QObject* parent)
    : QObject(parent) {
    setBackend(std::move(backend));
    DataModuleCreate();
}

void TDM::setBackend(std::unique_ptr<Backend> backend) {
    // The old backend is closed before the assignment below destroys it.
    if (m_backend)
        m_backend->close();
    m_backend = std::move(backend);
    // The unique_ptr owns the backend; clearing its QObject parent keeps a parent from deleting it
    // a second time.
    m_backend->setParent(nullptr);
    connect(m_backend.get(), &Backend::loginAttempt, this, &TDM::dcom1LoginAttempt);
    connect(m_backend.get(), &Backend::codedMessage, this, &TDM::dcom1CodedMessage);
}

TDM::~TDM() = default;

void TDM::busy(bool on) const {
    if (m_busyHook)
        m_busyHook(on);
}

void TDM::refuseControlCharacters(const QString& text) {
    if (holdsControlCharacters(text))
        throw UnsafeInputError(msg_unsafe_input);
}

void TDM::runQuery(Dataset& dataset, const QString& text) {
    refuseControlCharacters(text);
    dataset.reset(text);
    m_log.append(text);
    busy(true);
    try {
        dataset.m_result = m_backend->query(text);
    } catch (...) {
        busy(false);
        throw;
    }
    busy(false);
    dataset.scrolled();
}

void TDM::runQueries(const QList<Query>& queries) {
    if (queries.isEmpty())
        return;
    QStringList texts;
    for (const Query& query : queries)
        texts << query.text;
    busy(true);
    BatchResult batch;
    try {
        batch = m_backend->queryMany(texts);
    } catch (...) {
        busy(false);
        // When queryMany itself throws, the log and the first dataset are left as though the first
        // query had been sent and failed.
        m_log.append(texts.first());
        queries.first().dataset->reset(texts.first());
        throw;
    }
    busy(false);
    // The log holds what ran, as it would had the queries gone one by one.
    const qsizetype ran = std::min(queries.size(), batch.sets.size() + (batch.error ? 1 : 0));
    m_log.append(texts.mid(0, ran));
    // Each dataset is filled and its read runs before the next dataset is touched, so a read sees
    // its own rows as runQuery would have left them.
    for (qsizetype i = 0; i < batch.sets.size() && i < queries.size(); ++i) {
        Dataset& dataset = *queries[i].dataset;
        dataset.reset(texts[i]);
        dataset.m_result = std::move(batch.sets[i]);
        dataset.scrolled();
        if (queries[i].read)
            queries[i].read();
    }
    if (batch.error) {
        // The failing query's dataset keeps its text and no rows, matching what runQuery leaves
        // when its statement throws.
        if (batch.sets.size() < queries.size())
            queries[batch.sets.size()].dataset->reset(texts[batch.sets.size()]);
        throw DbError(*batch.error);
    }
}

void TDM::runCommand(Dataset& dataset, const QString& text) {
    refuseControlCharacters(text);
    dataset.reset(text);
    m_log.append(text);
    busy(true);
    try {
        m_backend->command(text);
    } catch (...) {
        busy(false);
        throw;
    }
    busy(false);
}

bool TDM::LoginToServer(const QString& user, const QString& password) {
    m_backend->close();
    m_settings.userName = user;
    m_settings.password = password;
    // The verdict is reset so that a refusal from an earlier attempt cannot end this wait at once;
    // only a loginAttempt(false) that arrives during the loop sets it false.
    m_loginVerdict = true;
    // The password is needed only for the handshake; do not keep it around,
    // also when the backend cannot open its database.
    try {
        m_backend->open(m_settings);
    } catch (...) {
        m_settings.password.clear();
        throw;
    }
    m_settings.password.clear();

    QElapsedTimer clock; // monotonic
    clock.start();
    // Processing events lets a queued loginAttempt arrive. The loop ends on connection, on
    // refusal, or after loginWaitMs, which is 2000 ms.
    while (!m_backend->isConnected() && clock.elapsed() < loginWaitMs && m_loginVerdict) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return m_backend->isConnected() && m_loginVerdict;
}

void TDM::closeConnection() {
    m_backend->close();
}

bool TDM::IsUnsafeInput(const QString& text) const {
    return kegui::IsUnsafeInput(text);
}

void TDM::dcom1CodedMessage(int id, const QString& text) {
    // Only messages with id 5000 are kept, and each one replaces the one before.
    if (id == 5000)
        m_lastServerMessage = text;
}

ResultSet TDM::storedRows(const QString& select) {
    runQuery(q_stored, select);
    return q_stored.result();
}

Dataset* TDM::dataset(const QString& name) {
    // This is a linear search by name over a fixed list; a name that matches none of them returns
    // nullptr.
    for (Dataset* candidate :
         {&q_tmp,         &q_tmp1,     &q_tmp2,     &q1,           &q2,         &q3,
          &q_tempget,     &q_title,    &q_program,  &q_aprogram,   &q_relation, &q_prgsel,
          &q_prgseldet,   &q_acollege, &q_college,  &q_bs_det,     &q_abs_det,  &q_subject,
          &q_subj,        &q_subjsel,  &q_asubjsel, &q_subjseldet, &q_group,    &q_agroup,
          &q_grp,         &q_subj_grp, &q_use,      &q_subj_use,   &q_det_prt,  &q_prt,
          &q_prt_engmemo, &q_stored})
        if (candidate->name() == name)
            return candidate;
    return nullptr;
}

} // namespace kegui
