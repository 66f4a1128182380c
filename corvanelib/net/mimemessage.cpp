/*
 * Turns typed address text and message parts into the bytes of a multipart mail. Typed lists go
 * through parseAddressList and come back as header values through formatAddressList, while free
 * text goes through encodeHeaderText. MimeMessage::toBytes then writes headers, preamble and parts
 * in the order they were added. It copies header values as they stand, so a value must be encoded
 * before it is handed to addHeader.
 */
#include "net/mimemessage.h"

#include <QUrl>

namespace corvane::net {

namespace {

// A blank passes, but tab, CR and LF do not, so text with a line break takes the encoded path in
// encodeHeaderText.
bool plainAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// An addr-spec as we accept it: something@something, no blanks, controls or specials.
bool validAddress(const QString& a) {
    const int at = a.lastIndexOf(QLatin1Char('@'));
    // Position 0 means nothing before the @ and -1 means no @ at all; "ana@" fails the second
    // test.
    if (at <= 0 || at == a.size() - 1) return false;
    for (QChar c : a)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral("<>()[],;:\\\"").contains(c)) return false;
    return true;
}

QByteArray wrapBase64(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Two bytes of CRLF per line: 100 bytes of data give 136 characters, written as lines of 76
    // and 60, and 136 + 2 + 2 = 140 is reserved.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (int i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray quoted(const QString& text) {
    QByteArray out = "\"";
    for (char c : text.toUtf8()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

QList<MailAddress> parseAddressList(const QString& text, bool* ok) {
    QList<MailAddress> out;
    bool good = true;
    QStringList entries;
    QString cur;
    bool inQuote = false, inAngle = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An escaped character is taken along with its backslash, so \" does not end the quoted
        // name; the escapes are undone further down.
        if (inQuote && c == QLatin1Char('\\') && i + 1 < text.size()) {
            cur += c;
            cur += text[++i];
            continue;
        }
        if (c == QLatin1Char('"') && !inAngle) inQuote = !inQuote;
        else if (c == QLatin1Char('<') && !inQuote) inAngle = true;
        else if (c == QLatin1Char('>') && !inQuote) inAngle = false;
        if (c == QLatin1Char(',') && !inQuote && !inAngle) {
            entries << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last entry has no comma after it. Empty text gives one empty entry, which is dropped, so
    // it counts as a valid, empty list.
    entries << cur;
    for (QString e : entries) {
        e = e.trimmed();
        if (e.isEmpty()) continue;
        MailAddress a;
        const int lt = e.lastIndexOf(QLatin1Char('<'));
        if (lt >= 0 && e.endsWith(QLatin1Char('>'))) {
            a.address = e.mid(lt + 1, e.size() - lt - 2).trimmed();
            QString name = e.left(lt).trimmed();
            if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
                name = name.mid(1, name.size() - 2);
                name.replace(QLatin1String("\\\""), QLatin1String("\"")).replace(QLatin1String("\\\\"), QLatin1String("\\"));
            }
            a.name = name;
        } else {
            a.address = e;
        }
        // A bad entry is left out but the others are still returned, so only ok tells that the
        // list is incomplete.
        if (!validAddress(a.address) || a.name.contains(QLatin1Char('\r')) || a.name.contains(QLatin1Char('\n'))) {
            good = false;
            continue;
        }
        out << a;
    }
    if (ok) *ok = good;
    return out;
}

QByteArray encodeHeaderText(const QString& text) {
    if (plainAscii(text)) return text.toLatin1();
    // Encoded words of at most 45 bytes of text each, split between characters.
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    int i = 0;
    while (i < utf8.size()) {
        // 45 bytes make 60 base64 characters, 72 with the markers, within the 75 that RFC 2047
        // allows. The end then moves back off UTF-8 continuation bytes, so a character is not cut
        // in two.
        int end = std::min(i + 45, int(utf8.size()));
        while (end < utf8.size() && (uchar(utf8[end]) & 0xC0) == 0x80) --end;
        // A line break and a blank fold the header; readers drop that gap between two encoded
        // words.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(i, end - i).toBase64() + "?=";
        i = end;
    }
    return out;
}

QByteArray formatAddress(const MailAddress& a) {
    const QByteArray addr = "<" + a.address.toUtf8() + ">";
    if (a.name.isEmpty()) return a.address.toUtf8();
    return (plainAscii(a.name) ? quoted(a.name) : encodeHeaderText(a.name)) + " " + addr;
}

QByteArray formatAddressList(const QList<MailAddress>& list) {
    QByteArray out;
    for (const MailAddress& a : list) {
        if (!out.isEmpty()) out += ", ";
        out += formatAddress(a);
    }
    return out;
}

QByteArray attachmentDisposition(const QString& fileName) {
    QString name = fileName;
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (plainAscii(name)) return "attachment; filename=" + quoted(name);
    QString ascii;
    // Fallback for readers that ignore filename*: "año.pdf" is sent as "a_o.pdf" along with
    // a%C3%B1o.pdf.
    for (QChar c : name) ascii += (c.unicode() >= 0x20 && c.unicode() < 0x7f) ? c : QLatin1Char('_');
    return "attachment; filename=" + quoted(ascii) + "; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

QByteArray MimeMessage::toBytes(const QByteArray& boundary) const {
    QByteArray out;
    for (const auto& h : headers_) out += h.first + ": " + h.second + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    QByteArray preamble = preamble_;
    // Reducing CRLF to LF first keeps existing CRLF pairs from turning into CR CR LF.
    preamble.replace("\r\n", "\n").replace("\n", "\r\n");
    out += preamble;
    for (const MimePart& p : parts_) {
        // The leading CRLF belongs to the delimiter. Base64 has no hyphen, so a part's body cannot
        // imitate this line.
        out += "\r\n--" + boundary + "\r\n";
        for (const auto& h : p.headers) out += h.first + ": " + h.second + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += wrapBase64(p.body);
    }
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

}  // namespace corvane::net
