// Connection profiles: one XML file per profile in the profiles folder, named
// after the profile's description with ".xml".
//
// Contract:
// - The folder is the setting "rucomportamiento/profiles_folder", default the
//   folder "profiles" beside the package folder. Created with mode 0700 when this
//   store makes it; a folder the user points at keeps its mode. Files are written
//   whole (a temporary file renamed) with mode 0600.
// - A description is a valid name unless it is empty, holds "/", "\" or a control
//   character, or begins with "."; "Empresa S.A" is valid and its file is
//   "Empresa S.A.xml".
// - Passwords are never written in clear nor logged. The profile password is kept
//   as a salted PBKDF2-SHA256 digest ("pbkdf2-sha256$iterations$salt$digest"); the
//   database password is sealed with AES-256-GCM ("aes256gcm$k|p$salt$iv$data"):
//   key "p" is derived from the profile password, key "k" is the per-user key
//   file (0600, outside the profiles folder) for profiles without one. Older
//   files holding Base64 texts are still read.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct ConnectionProfile {
    QString name;
    QString driverAlias, host, port;
    QString username;
    QString database;
    // Whether the profile asks for a password before it opens.
    bool hasProfilePassword = false;
};

class ConnectionProfiles {
public:
    // The folder given, or the configured one when empty.
    explicit ConnectionProfiles(const QString& folder = QString());

    static QString configuredFolder();
    const QString& folder() const { return folder_; }
    static bool validName(const QString& name);
    QString pathOf(const QString& name) const;

    // Profile names, sorted; an absent folder gives none.
    QStringList list() const;
    bool exists(const QString& name) const;

    // Writes a new profile; an empty profile password means auto-login. False
    // with *error set for an invalid name, a folder or file that cannot be written.
    bool save(const ConnectionProfile& p, const QString& dbPassword, const QString& profilePassword, QString* error);
    bool remove(const QString& name, QString* error = nullptr);

    // Reads a profile (null with *error when it does not parse or lacks an element).
    std::optional<ConnectionProfile> read(const QString& name, QString* error = nullptr) const;
    // The typed password opens the profile: always without a stored one.
    bool checkProfilePassword(const QString& name, const QString& typed) const;
    // The database password, unsealed with the typed profile password; null when
    // it cannot be unsealed.
    std::optional<QString> databasePassword(const QString& name, const QString& typed) const;

    // The per-user key file that seals passwords of profiles without a password.
    static QString keyFilePath();

private:
    QString folder_;
};

}  // namespace corvane
