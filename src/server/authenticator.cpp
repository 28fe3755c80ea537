/*
 * Checks account passwords in one of two ways, chosen by makeAuthenticator from the server
 * settings: against the login store in the database folder, or by logging in at a mail server over
 * IMAP through libcurl. plausibleCredentials is a separate check on the two texts and runs no
 * login itself.
 */
#include "authenticator.h"

#include "data/dberror.h"
#include "data/embeddeddb.h"
#include "data/embeddedlogins.h"

#include <curl/curl.h>

namespace kegui::server {
namespace {

class LocalAuthenticator final : public Authenticator {
public:
    explicit LocalAuthenticator(QString dir)
        : m_dir(std::move(dir)) {}
    // Opens the login store afresh on each call, so nothing is kept between calls.
    bool verify(const QString& account, const QString& password) const override {
        return embedded::LoginStore(embedded::loginsFile(m_dir)).verify(account, password);
    }

private:
    QString m_dir;
};

// A login at the mail server through libcurl's IMAP: a right password lets
// curl list the mailboxes, a wrong one ends in "login denied".
class ImapAuthenticator final : public Authenticator {
public:
    ImapAuthenticator(QString url, QString ca, QString domain)
        : m_url(std::move(url))
        , m_ca(std::move(ca))
        , m_domain(std::move(domain)) {}

    bool verify(const QString& account, const QString& password) const override {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                 &curl_easy_cleanup);
        if (!curl)
            return false;
        const QByteArray url = m_url.toUtf8();
        // An account without '@' gets the domain text appended as it stands; an account that has
        // '@' is sent unchanged.
        const QByteArray user =
            (account.contains(QLatin1Char('@')) ? account : account + m_domain).toUtf8();
        QByteArray secret = password.toUtf8();
        const QByteArray ca = m_ca.toLocal8Bit();
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
        curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "imap,imaps");
        // CURLUSESSL_ALL makes the transfer fail rather than go on in plain text when TLS cannot
        // be set up. The peer and host checks require the server's certificate chain to verify and
        // to match the host name.
        curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl.get(), CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (!ca.isEmpty())
            curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(curl.get(), CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, secret.constData());
        // The client waits two seconds for the whole login.
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, 1500L);
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 1800L);
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
        // Without a write callback curl would print the mailbox listing to standard output;
        // discard accepts every byte and drops it.
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &discard);
        const CURLcode code = curl_easy_perform(curl.get());
        // Overwrites the UTF-8 copy of the password once curl no longer needs it.
        secret.fill('\0');
        // A refused login is an answer, not a problem. Only other failures, such as no connection
        // or a TLS error, leave text for lastProblem.
        m_problem = code == CURLE_OK || code == CURLE_LOGIN_DENIED
                        ? QString()
                        : QString::fromUtf8(curl_easy_strerror(code));
        return code == CURLE_OK;
    }
    QString lastProblem() const override { return m_problem; }

private:
    static size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

    QString m_url;
    QString m_ca;
    QString m_domain;
    mutable QString m_problem;
};

} // namespace

bool plausibleCredentials(const QString& account, const QString& password) {
    if (account.trimmed().isEmpty() || password.isEmpty())
        return false;
    // Any Other_Control character in either text, such as CR, LF or NUL, rejects the pair, so
    // "a\r\nb" fails. A password of spaces passes, because only the account is trimmed.
    for (const QString* text : {&account, &password})
        for (const QChar c : *text)
            if (c.category() == QChar::Other_Control)
                return false;
    return true;
}

std::unique_ptr<Authenticator> makeAuthenticator(const ServerSettings& settings) {
    // Any auth value other than exactly "imap", including an empty one, selects the local store.
    if (settings.auth == QLatin1String("imap"))
        return std::make_unique<ImapAuthenticator>(settings.imapUrl, settings.imapCa,
                                                   settings.mailDomain);
    return std::make_unique<LocalAuthenticator>(settings.databaseDir);
}

} // namespace kegui::server
