// The mail composer: addresses, header encoding and a multipart message written
// as the bytes an SMTP server receives (CRLF line ends, 7-bit).
//
// Every header value that is not plain printable ASCII is written as an RFC 2047
// encoded word, so no text a script gives (a subject holding CR LF, say) can add a
// header; addresses are parsed, never pasted, and one that is not an address makes
// the list invalid.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace corvane::net {

struct MailAddress {
    QString name;     // display name, may be empty
    QString address;  // local@domain
};

// A comma-separated address list: commas inside double quotes or angle brackets
// do not split ("Pérez, Juan" <juan@example.com>), empty entries are dropped.
// ok (when given) turns false when an entry is not an address.
QList<MailAddress> parseAddressList(const QString& text, bool* ok = nullptr);

// A header value: unchanged when it is printable ASCII, else RFC 2047 (UTF-8, base64).
QByteArray encodeHeaderText(const QString& text);
QByteArray formatAddress(const MailAddress& address);
QByteArray formatAddressList(const QList<MailAddress>& list);

// Content-Disposition of an attachment: the name in quotes with quotes and
// backslashes escaped, and RFC 2231's filename* form for a name that is not ASCII.
QByteArray attachmentDisposition(const QString& fileName);

struct MimePart {
    QList<QPair<QByteArray, QByteArray>> headers;  // Content-Type first
    QByteArray body;                               // written base64-encoded
};

class MimeMessage {
public:
    void addHeader(const QByteArray& name, const QByteArray& value) { headers_.append({name, value}); }
    void setPreamble(const QByteArray& text) { preamble_ = text; }
    void addPart(const MimePart& part) { parts_.append(part); }
    const QList<MimePart>& parts() const { return parts_; }

    // The message as multipart/mixed with the given boundary.
    QByteArray toBytes(const QByteArray& boundary) const;

private:
    QList<QPair<QByteArray, QByteArray>> headers_;
    QByteArray preamble_;
    QList<MimePart> parts_;
};

}  // namespace corvane::net
