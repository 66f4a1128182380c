// Static loading of module folders: per database, a list of folders whose module
// files take precedence over the stored ones while static loading is enabled.
//
// Contract:
// - Settings under "StaticLoader/<database>/": `enabled` (bool), `dirs` (a list
//   alternating the flag text "True"/"False" and the folder), `activeDirs` (the
//   active folders joined by ",", written for other tools, never read).
// - Every lookup re-reads the settings; the first active folder holding the file
//   wins. A hit is noted once per file and folder (HXStaticLoaderWarning); the
//   notices pop up through the application's popupWarn.
// - contentStatic gives none when the static text equals the stored file (same
//   SHA-1 in the manager's dictKeyFiles); a differing ".qs" updates that map.
#pragma once

#include "project/hxmanagermodules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

struct KZStaticDirInfo {
    bool active_ = true;
    QString path_;
};

class KZStaticBdInfo : public HXStaticLoader {
public:
    explicit KZStaticBdInfo(XJConnection* conn);
    explicit KZStaticBdInfo(const QString& db);

    void readSettings();
    void writeSettings() const;
    KZStaticDirInfo* findPath(const QString& path);

    // The path (only_path) or the ISO-8859-15 text of the file in the first active
    // folder that holds it; none when no folder does.
    std::optional<QString> content(const QString& name, bool only_path);

    bool enabled() const override;
    std::optional<QString> contentStatic(const QString& name) override;
    std::optional<QString> pathStatic(const QString& name) override { return content(name, true); }

    QString db_, key_;
    bool enabled_ = false;
    QList<KZStaticDirInfo> dirs_;

    // Makes every new module manager of a connection use these settings.
    static void registerFactory();

private:
    XJConnection* conn_ = nullptr;
};

// The notices of static hits, one collector for the process.
class HXStaticLoaderWarning {
public:
    static HXStaticLoaderWarning& instance();
    // Notes a hit (file name, folder); true when it was new.
    bool note(const QString& file, const QString& dir);
    void popupWarnings();
    QStringList warns_, paths_;
};

}  // namespace corvane
