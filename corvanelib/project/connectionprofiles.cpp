/*
 * Keeps each connection profile as an XML file in one folder, with the database password encrypted
 * inside it. save() seals the password, builds the document and replaces the file;
 * databasePassword() reads the file again and unseals it. The key is derived from the profile
 * password when there is one, and otherwise comes from a key file shared by the user's profiles. A
 * separate digest lets checkProfilePassword() test a typed password without decrypting anything.
 * Nothing is cached: the folder is the only state, and each call goes to disk.
 */
#include "project/connectionprofiles.h"

#include "core/hxsettings.h"
#include "core/package.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace corvane {

namespace {

// Digests store their own count but sealed passwords do not. Changing this number leaves passwords
// already sealed under a profile password unreadable.
constexpr int kIterations = 200000;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The execute bit is what lets the owner enter the folder.
constexpr QFileDevice::Permissions kOwnerDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// The tags open the stored texts and tell them from older plain Base64. The fields are joined with
// '$', which Base64 does not use, so splitting is unambiguous.
const QString kDigestTag = QStringLiteral("pbkdf2-sha256");
const QString kSealTag = QStringLiteral("aes256gcm");

QByteArray randomBytes(int n) {
    QByteArray b(n, '\0');
    // An empty array reports that the generator failed, so zero bytes are never handed out as
    // random ones.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n) != 1) return QByteArray();
    return b;
}

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray pw = password.toUtf8();
    // 32 bytes serve both as an AES-256 key and as the stored digest. On failure the result is
    // empty, which the key size tests in seal() and unseal() catch.
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), out.size(),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return QByteArray();
    return out;
}

QString digestOf(const QString& password) {
    // A new salt each time makes two digests of the same password differ. The text has four
    // fields: tag, iterations, salt and digest.
    const QByteArray salt = randomBytes(16);
    return QStringList{kDigestTag, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(pbkdf2(password, salt, kIterations).toBase64())}
        .join(QLatin1Char('$'));
}

// A constant-time comparison of two digests.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Gathers the differences of all bytes instead of stopping at the first, so the time taken
    // does not show where they differ.
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool digestMatches(const QString& stored, const QString& typed) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kDigestTag) {
        // An older file: the password as Base64 text.
        const QString old = QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
        return old.isEmpty() || old == typed;
    }
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The count comes from the file, so it is bounded; a huge value would otherwise block the
    // program while it computes.
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    // Uses the stored salt and count, so digests written with another iteration count still match.
    return sameBytes(pbkdf2(typed, QByteArray::fromBase64(parts[2].toLatin1()), iterations),
                     QByteArray::fromBase64(parts[3].toLatin1()));
}

// Encrypts or decrypts with AES-256-GCM. The tag is a result when encrypting and an input when
// decrypting. Once a step fails, ok skips the remaining cipher steps, but the context is still
// freed.
bool gcm(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in, QByteArray* out,
         QByteArray* tag) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    // The cipher is set first without key or IV, because the IV length has to be known before the
    // IV is given.
    bool ok = (encrypt ? EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr)
                       : EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, iv.size(), nullptr) == 1;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    ok = ok && (encrypt ? EVP_EncryptInit_ex(ctx, nullptr, nullptr, k, v) : EVP_DecryptInit_ex(ctx, nullptr, nullptr, k, v)) == 1;
    // GCM output is as long as its input; the 16 spare bytes are trimmed at the end.
    out->resize(in.size() + 16);
    int len = 0, fin = 0;
    auto* o = reinterpret_cast<unsigned char*>(out->data());
    const auto* i = reinterpret_cast<const unsigned char*>(in.constData());
    if (ok) ok = (encrypt ? EVP_EncryptUpdate(ctx, o, &len, i, in.size()) : EVP_DecryptUpdate(ctx, o, &len, i, in.size())) == 1;
    // The expected tag must be in place before the final step, which does the comparing.
    if (ok && !encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, tag->size(), tag->data()) == 1;
    // When decrypting, this fails if the key, the IV, the data or the tag is not the one used for
    // sealing. A wrong profile password shows up here.
    if (ok) ok = (encrypt ? EVP_EncryptFinal_ex(ctx, o + len, &fin) : EVP_DecryptFinal_ex(ctx, o + len, &fin)) == 1;
    if (ok && encrypt) {
        tag->resize(16);
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag->data()) == 1;
    }
    EVP_CIPHER_CTX_free(ctx);
    // Empties the output after a failure, so text that did not pass the tag check never reaches
    // the caller.
    out->resize(ok ? len + fin : 0);
    return ok;
}

// The per-user key, made (0600) on first use.
QByteArray userKey(bool create) {
    const QString path = ConnectionProfiles::keyFilePath();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray key = QByteArray::fromBase64(f.readAll().trimmed());
        if (key.size() == 32) return key;
        // A key file with unusable content is left alone. Writing a new key over it would end any
        // chance of opening the passwords sealed with the old one.
        return QByteArray();
    }
    // unseal() asks without creating, since a new key could not open an existing password.
    if (!create) return QByteArray();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray key = randomBytes(32);
    // QSaveFile puts the file in place only on commit, so an interrupted write leaves no half key
    // behind.
    QSaveFile out(path);
    if (key.isEmpty() || !out.open(QIODevice::WriteOnly)) return QByteArray();
    // Set before the key is written, so its bytes are not readable by others in the meantime.
    out.setPermissions(kOwnerFile);
    out.write(key.toBase64());
    // The key is handed out only once it is on disk; otherwise seal() would encrypt with a key
    // that nobody can get back.
    return out.commit() ? key : QByteArray();
}

// Returns five fields joined with '$': tag, "p" or "k" for the kind of key, salt, IV, and data
// with the GCM tag appended. An empty result means failure.
QString seal(const QString& secret, const QString& profilePassword) {
    const bool withPassword = !profilePassword.isEmpty();
    // GCM must not repeat an IV under the same key, and the user key serves many profiles, so each
    // call draws a new one. With "k" the salt goes unused but keeps the field count at five.
    const QByteArray salt = randomBytes(16), iv = randomBytes(12);
    const QByteArray key = withPassword ? pbkdf2(profilePassword, salt, kIterations) : userKey(true);
    QByteArray data, tag;
    if (key.size() != 32 || iv.isEmpty() || !gcm(true, key, iv, secret.toUtf8(), &data, &tag)) return QString();
    return QStringList{kSealTag, withPassword ? QStringLiteral("p") : QStringLiteral("k"),
                       QString::fromLatin1(salt.toBase64()), QString::fromLatin1(iv.toBase64()),
                       QString::fromLatin1((data + tag).toBase64())}
        .join(QLatin1Char('$'));
}

std::optional<QString> unseal(const QString& stored, const QString& profilePassword) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 5 || parts[0] != kSealTag) {
        // Base64 has no '$', so such text is a damaged or unknown sealed form, not an older
        // password.
        if (stored.contains(QLatin1Char('$'))) return std::nullopt;
        // An older file: the password as Base64 text.
        return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    // The file itself says which key was used. For "k" the typed password plays no part.
    const QByteArray key = parts[1] == QLatin1String("p") ? pbkdf2(profilePassword, salt, kIterations) : userKey(false);
    QByteArray all = QByteArray::fromBase64(parts[4].toLatin1());
    if (key.size() != 32 || all.size() < 16) return std::nullopt;
    // The last 16 bytes are the tag: a 10-byte password is stored as 26 bytes, and 10 remain after
    // the chop.
    QByteArray tag = all.right(16), data;
    all.chop(16);
    if (!gcm(false, key, QByteArray::fromBase64(parts[3].toLatin1()), all, &data, &tag)) return std::nullopt;
    return QString::fromUtf8(data);
}

QDomElement child(QDomDocument& doc, QDomElement parent, const QString& tag, const QString& text = QString()) {
    QDomElement e = doc.createElement(tag);
    // Empty text still leaves an empty element, so the elements read() requires are present.
    // Special characters are escaped when the document is written.
    if (!text.isEmpty()) e.appendChild(doc.createTextNode(text));
    parent.appendChild(e);
    return e;
}

bool readDocument(const QString& path, QDomDocument* doc, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("No se puede leer %1").arg(path);
        return false;
    }
    QString message;
    int line = 0;
    // Well-formed XML with another root element is refused as well.
    if (!doc->setContent(&f, &message, &line) || doc->documentElement().tagName() != QLatin1String("Profile")) {
        if (error) *error = QStringLiteral("%1: %2 (línea %3)").arg(path, message).arg(line);
        return false;
    }
    return true;
}

}  // namespace

// The configured folder is looked up once, here; a later change of the setting does not move an
// existing object.
ConnectionProfiles::ConnectionProfiles(const QString& folder) : folder_(folder.isEmpty() ? configuredFolder() : folder) {}

QString ConnectionProfiles::configuredFolder() {
    const QString set = HXSettings().readEntry(QStringLiteral("rucomportamiento/profiles_folder")).toString();
    if (!set.isEmpty()) return set;
    return QDir::cleanPath(filedir(QStringLiteral(".."), QStringLiteral("profiles")));
}

// The path does not depend on the profiles folder, so a user has one key for all folders. Profiles
// sealed with "k" cannot be opened by a user with a different key.
QString ConnectionProfiles::keyFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Talmir/corvane-profiles.key"));
}

// The name becomes a file name in pathOf(), so separators would lead out of the folder. The
// leading dot rule stops ".." and hidden files.
bool ConnectionProfiles::validName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
    return true;
}

QString ConnectionProfiles::pathOf(const QString& name) const { return QDir(folder_).filePath(name + QStringLiteral(".xml")); }

QStringList ConnectionProfiles::list() const {
    QStringList names;
    const QDir dir(folder_);
    if (!dir.exists()) return names;
    // Sorted by name. Files whose names validName() refuses are left out, so a listed name can be
    // passed to the other methods; a missing folder gives an empty list.
    for (const QString& file : dir.entryList(QStringList{QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        const QString name = file.left(file.size() - 4);
        if (validName(name)) names << name;
    }
    return names;
}

bool ConnectionProfiles::exists(const QString& name) const { return validName(name) && QFileInfo::exists(pathOf(name)); }

bool ConnectionProfiles::save(const ConnectionProfile& p, const QString& dbPassword, const QString& profilePassword,
                              QString* error) {
    auto failed = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!validName(p.name)) return failed(QStringLiteral("El nombre del perfil no es válido: %1").arg(p.name));
    QDir dir(folder_);
    if (!dir.exists()) {
        if (!QDir().mkpath(folder_)) return failed(QStringLiteral("No se puede crear la carpeta %1").arg(folder_));
        // Only a folder made here is closed to others; an existing one keeps its permissions.
        QFile::setPermissions(folder_, kOwnerDir);
    }
    // Sealing comes before the output file is opened, so a failure leaves an earlier profile as it
    // was.
    const QString sealed = seal(dbPassword, profilePassword);
    if (sealed.isEmpty()) return failed(QStringLiteral("No se puede proteger la contraseña de la BD"));

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Profile"));
    doc.appendChild(root);
    child(doc, root, QStringLiteral("name"), p.name);
    QDomElement server = child(doc, root, QStringLiteral("database-server"));
    child(doc, server, QStringLiteral("type"), p.driverAlias);
    child(doc, server, QStringLiteral("host"), p.host);
    child(doc, server, QStringLiteral("port"), p.port);
    QDomElement cred = child(doc, root, QStringLiteral("database-credentials"));
    child(doc, cred, QStringLiteral("username"), p.username);
    child(doc, cred, QStringLiteral("password"), sealed);
    child(doc, root, QStringLiteral("database-name"), p.database);
    QDomElement data = child(doc, root, QStringLiteral("profile-data"));
    // Written only when there is a profile password; read() takes the presence of this element as
    // hasProfilePassword.
    if (!profilePassword.isEmpty()) child(doc, data, QStringLiteral("password"), digestOf(profilePassword));

    // A profile of the same name is replaced without asking, but only on commit, so a failed write
    // keeps the old file.
    QSaveFile out(pathOf(p.name));
    if (!out.open(QIODevice::WriteOnly)) return failed(QStringLiteral("No se puede escribir %1").arg(pathOf(p.name)));
    // As with the key file, the permissions are narrowed before any content is written.
    out.setPermissions(kOwnerFile);
    out.write(doc.toByteArray(2));
    if (!out.commit()) return failed(QStringLiteral("No se puede escribir %1").arg(pathOf(p.name)));
    return true;
}

bool ConnectionProfiles::remove(const QString& name, QString* error) {
    if (!validName(name)) {
        if (error) *error = QStringLiteral("El nombre del perfil no es válido: %1").arg(name);
        return false;
    }
    // A file that does not exist is reported as an error. The user key stays, because other
    // profiles may need it.
    QFile f(pathOf(name));
    if (!f.remove()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

std::optional<ConnectionProfile> ConnectionProfiles::read(const QString& name, QString* error) const {
    if (!validName(name)) {
        if (error) *error = QStringLiteral("El nombre del perfil no es válido: %1").arg(name);
        return std::nullopt;
    }
    QDomDocument doc;
    if (!readDocument(pathOf(name), &doc, error)) return std::nullopt;
    const QDomElement root = doc.documentElement();
    const QDomElement server = root.firstChildElement(QStringLiteral("database-server"));
    const QDomElement cred = root.firstChildElement(QStringLiteral("database-credentials"));
    const QDomElement dbname = root.firstChildElement(QStringLiteral("database-name"));
    // These three elements must exist, but a missing host, port or user name inside them just
    // reads as empty text.
    if (server.isNull() || cred.isNull() || dbname.isNull()) {
        if (error) *error = QStringLiteral("%1: faltan elementos del perfil").arg(pathOf(name));
        return std::nullopt;
    }
    ConnectionProfile p;
    // Taken from the argument and not from the name element, so renaming the file renames the
    // profile.
    p.name = name;
    p.driverAlias = server.firstChildElement(QStringLiteral("type")).text();
    p.host = server.firstChildElement(QStringLiteral("host")).text();
    p.port = server.firstChildElement(QStringLiteral("port")).text();
    p.username = cred.firstChildElement(QStringLiteral("username")).text();
    p.database = dbname.text();
    // Looks through all profile-data elements, as a file may hold more than one.
    for (QDomElement d = root.firstChildElement(QStringLiteral("profile-data")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("profile-data")))
        if (!d.firstChildElement(QStringLiteral("password")).isNull()) p.hasProfilePassword = true;
    return p;
}

bool ConnectionProfiles::checkProfilePassword(const QString& name, const QString& typed) const {
    QDomDocument doc;
    if (!validName(name) || !readDocument(pathOf(name), &doc, nullptr)) return false;
    for (QDomElement d = doc.documentElement().firstChildElement(QStringLiteral("profile-data")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("profile-data"))) {
        const QString stored = d.firstChildElement(QStringLiteral("password")).text();
        // Every stored digest has to match. A profile without one accepts any typed text, while an
        // invalid name or an unreadable file has already given false.
        if (!stored.isEmpty() && !digestMatches(stored, typed)) return false;
    }
    return true;
}

std::optional<QString> ConnectionProfiles::databasePassword(const QString& name, const QString& typed) const {
    QDomDocument doc;
    if (!validName(name) || !readDocument(pathOf(name), &doc, nullptr)) return std::nullopt;
    const QString stored = doc.documentElement()
                               .firstChildElement(QStringLiteral("database-credentials"))
                               .firstChildElement(QStringLiteral("password"))
                               .text();
    // An empty element means an empty database password, which is a valid answer; nullopt is kept
    // for failures.
    if (stored.isEmpty()) return QString();
    // The typed password matters only for a password sealed with "p"; a wrong one gives nullopt
    // through the tag check.
    return unseal(stored, typed);
}

}  // namespace corvane
