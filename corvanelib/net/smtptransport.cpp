/*
 * Sends one mail through libcurl and tells which step failed. The result code of libcurl is too
 * coarse for that, so send() switches on the verbose trace, trace() condenses the protocol lines
 * into a Dialogue, and classify() weighs that record together with the code. Dialogue and Upload
 * live on the stack of send() and reach the callbacks as plain pointers, so they must stay alive
 * while the handle can still call back. Each send() uses a new handle, so no connection or login
 * carries over.
 */
#include "net/smtptransport.h"

#include <curl/curl.h>

#include <QRegularExpression>
#include <cstring>

namespace corvane::net {

namespace {

// What the dialogue showed so far, read from the library's protocol trace.
struct Dialogue {
    const SmtpProgress* progress = nullptr;
    // Becomes -1 when the first line has no numeric code, which still counts as having heard from
    // the server.
    int greeting = 0;        // code of the server's first line, 0 before it
    QByteArray lastCommand;  // verb of the last command sent
    int lastReply = 0;       // code of the reply to it, 0 while none came
    bool authSent = false;
    // Received bytes not yet ended by a newline; a reply line may arrive split over several trace
    // calls.
    QByteArray pendingIn;
};

struct Upload {
    const QByteArray* data;
    qsizetype at = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    // Limited by both the buffer and what is left. A 40000-byte message with a 16384-byte buffer
    // goes out as 16384, 16384 and 7232; after that 0 tells libcurl the data has ended.
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), up->data->size() - up->at);
    std::memcpy(buffer, up->data->constData() + up->at, size_t(n));
    up->at += n;
    return size_t(n);
}

// Gives -1 for a line without a code, because 0 already means that no reply came.
int replyCode(const QByteArray& line) {
    if (line.size() < 3) return -1;
    bool ok = false;
    const int code = line.left(3).toInt(&ok);
    return ok ? code : -1;
}

// Reads the protocol lines; never writes them anywhere.
int trace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* d = static_cast<Dialogue*>(user);
    const QByteArray chunk(data, int(size));
    if (type == CURLINFO_HEADER_OUT) {
        // The verb ends at the first blank, or at the CR for a command without arguments such as
        // DATA.
        const QByteArray verb = chunk.left(chunk.indexOf(' ') < 0 ? chunk.indexOf('\r') : chunk.indexOf(' ')).toUpper();
        if (verb == "AUTH") {
            d->authSent = true;
            if (d->progress && d->progress->loginStarting) d->progress->loginStarting();
        }
        // Continuation lines of a login (base64 text) keep the command they answer.
        // The QUIT that follows a refusal does not hide what was refused.
        if (verb == "EHLO" || verb == "HELO" || verb == "STARTTLS" || verb == "AUTH" || verb.startsWith("MAIL") ||
            verb.startsWith("RCPT") || verb == "DATA") {
            d->lastCommand = verb.startsWith("MAIL") ? "MAIL" : verb.startsWith("RCPT") ? "RCPT" : verb;
            // Forgets the earlier reply, so classify() can tell a command that was refused from
            // one that was never answered.
            d->lastReply = 0;
        }
    } else if (type == CURLINFO_HEADER_IN) {
        d->pendingIn += chunk;
        int nl;
        while ((nl = d->pendingIn.indexOf('\n')) >= 0) {
            const QByteArray line = d->pendingIn.left(nl);
            d->pendingIn.remove(0, nl + 1);
            const int code = replyCode(line);
            // Only the first line sets the greeting. Further greeting lines fall through to
            // lastReply, which the next EHLO or HELO resets.
            if (!d->greeting) {
                d->greeting = code;
                continue;
            }
            // "250-SIZE" announces more lines, "250 HELP" ends the reply.
            if (line.size() > 3 && line[3] == '-') continue;  // more lines of this reply follow
            d->lastReply = code;
            // 235 is the SMTP code for an accepted login; a 334 challenge in between is recorded
            // but reports nothing.
            if (d->lastCommand == "AUTH" && code == 235 && d->progress && d->progress->loggedIn) d->progress->loggedIn();
        }
    }
    return 0;
}

bool plainHost(const QString& host) {
    // Keeps characters such as '/', '@', '?' and '#' out of the URL that send() builds from the
    // host.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9.-]+$|^\\[?[0-9A-Fa-f:.]+\\]?$"));
    return !host.isEmpty() && re.match(host).hasMatch();
}

SmtpFailure classify(CURLcode rc, const Dialogue& d) {
    switch (rc) {
    case CURLE_OK: return SmtpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST: return SmtpFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        // A handshake that fails after the greeting, as with STARTTLS, is judged further down by
        // the dialogue. A rejected certificate counts as no connection in either case.
        if (!d.greeting || rc != CURLE_SSL_CONNECT_ERROR) return SmtpFailure::NoConnection;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        if (!d.greeting) return SmtpFailure::NoConnection;
        break;
    default: break;
    }
    if (!d.greeting) return SmtpFailure::Disconnected;
    if (d.greeting != 220) return SmtpFailure::BadGreeting;
    if (rc == CURLE_LOGIN_DENIED) return d.authSent ? SmtpFailure::AuthRefused : SmtpFailure::AuthNotSupported;
    // Must come before the MAIL and RCPT tests, or a connection lost while waiting for their reply
    // would be reported as a refusal. Timeouts after the greeting end here too.
    if (!d.lastCommand.isEmpty() && d.lastReply == 0) return SmtpFailure::Disconnected;
    if (d.lastCommand == "MAIL") return SmtpFailure::SenderRefused;
    // One accepted recipient is enough for libcurl to go on to DATA, so stopping at RCPT means
    // that none was accepted.
    if (d.lastCommand == "RCPT") return SmtpFailure::AllRecipientsRefused;
    return SmtpFailure::Other;
}

class CurlTransport : public SmtpTransport {
public:
    SmtpFailure send(const SmtpEnvelope& e, const QByteArray& message, const SmtpProgress& progress) override {
        // The static makes the global set-up run once per process; if it fails, later sends fail
        // too.
        static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!initialised) return SmtpFailure::Other;
        if (!plainHost(e.host)) return SmtpFailure::HostNotFound;
        CURL* curl = curl_easy_init();
        if (!curl) return SmtpFailure::Other;
        char errors[CURL_ERROR_SIZE] = {0};  // kept for a debugger, never logged
        Dialogue dialogue;
        dialogue.progress = &progress;
        Upload upload{&message};

        const QByteArray url = QByteArray(e.connection == SmtpConnection::Ssl ? "smtps://" : "smtp://") +
                               e.host.toLatin1() + ":" + QByteArray::number(e.port) + "/";
        const QByteArray from = "<" + e.from.toUtf8() + ">";
        curl_slist* rcpt = nullptr;
        // curl_slist_append copies the text, so the temporary may go at the end of the statement.
        for (const QString& r : e.recipients) rcpt = curl_slist_append(rcpt, ("<" + r.toUtf8() + ">").constData());
        const QByteArray user = e.user.toUtf8(), password = e.password.toUtf8(), ca = e.caFile.toLocal8Bit();

        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // Keeps libcurl from using signals for its timeouts, which matters in a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
        // Limits the whole transfer to ten minutes, upload included, while the line above limits
        // connecting alone.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 600L);
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(e.connection == SmtpConnection::Tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, e.verifyPeer ? 1L : 0L);
        // 2 asks for a certificate that matches the host name; both checks go on and off together.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, e.verifyPeer ? 2L : 0L);
        if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        if (!user.isEmpty() && !password.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        }
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
        // libcurl keeps this pointer without copying the list, so the list is freed only after the
        // transfer.
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        // Refused recipients do not stop the mail while one is accepted, so None does not mean
        // that everyone gets it.
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
        // Without verbose mode libcurl would not call trace() at all, and classify() would see no
        // greeting.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, trace);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogue);

        const CURLcode rc = curl_easy_perform(curl);
        // Read before the clean-up, which may still send QUIT.
        const SmtpFailure failure = classify(rc, dialogue);
        // Without a function, verbose output would go to stderr, so the next line switches it off
        // before the clean-up talks to the server again.
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, nullptr);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(curl);
        return failure;
    }
};

}  // namespace

std::unique_ptr<SmtpTransport> makeCurlTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace corvane::net
