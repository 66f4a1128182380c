/*
 * Answers file lookups from the folders configured for a database and reports each hit to a
 * process-wide collector. contentStatic asks content for the text, then drops it if the manager's
 * hash map shows the same file. content reloads dirs_ on every call and does not test the enabled
 * flag, which enabled() reports separately. Hits gather in HXStaticLoaderWarning, and timers
 * started by content later show and empty them.
 */
#include "project/hxstaticloader.h"

#include "core/hxsettings.h"
#include "core/logging.h"
#include "cursor/hxutil.h"
#include "project/project.h"
#include "sql/xjconnection.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace corvane {

namespace {
const Logger& log() { return Logger::get(QStringLiteral("main.HXStaticLoader")); }
}  // namespace

// A delegating constructor can't initialize members itself, so conn_ is set in the body. A null
// connection gives an empty name and the key "StaticLoader//".
KZStaticBdInfo::KZStaticBdInfo(XJConnection* conn) : KZStaticBdInfo(conn ? conn->DBName() : QString()) { conn_ = conn; }

KZStaticBdInfo::KZStaticBdInfo(const QString& db) : db_(db), key_(QStringLiteral("StaticLoader/%1/").arg(db)) {
    enabled_ = HXSettings().boolValue(key_ + QStringLiteral("enabled"), false);
}

void KZStaticBdInfo::registerFactory() {
    HXManagerModules::setStaticLoaderFactory(
        [](XJConnection* c) -> std::shared_ptr<HXStaticLoader> { return std::make_shared<KZStaticBdInfo>(c); });
}

void KZStaticBdInfo::readSettings() {
    HXSettings settings;
    enabled_ = settings.boolValue(key_ + QStringLiteral("enabled"), false);
    dirs_.clear();
    const QStringList list = settings.readListEntry(key_ + QStringLiteral("dirs"));
    // Entries go in pairs, and the i + 1 bound drops a flag left without a folder: five entries
    // give two folders. Flag text other than "True" or "true" means inactive.
    for (int i = 0; i + 1 < list.size(); i += 2) {
        const QString flag = list.at(i);
        dirs_.append({flag == QLatin1String("True") || flag == QLatin1String("true"), list.at(i + 1)});
    }
}

void KZStaticBdInfo::writeSettings() const {
    HXSettings settings;
    settings.writeEntry(key_ + QStringLiteral("enabled"), enabled_);
    QStringList list, active;
    for (const KZStaticDirInfo& d : dirs_) {
        list << (d.active_ ? QStringLiteral("True") : QStringLiteral("False")) << d.path_;
        if (d.active_) active << d.path_;
    }
    settings.writeEntryList(key_ + QStringLiteral("dirs"), list);
    settings.writeEntry(key_ + QStringLiteral("activeDirs"), active.join(QLatin1Char(',')));
}

// The pointer leads into dirs_, so use it before the list changes; readSettings, and so any
// lookup, rebuilds the list.
KZStaticDirInfo* KZStaticBdInfo::findPath(const QString& path) {
    for (KZStaticDirInfo& d : dirs_)
        if (d.path_ == path) return &d;
    return nullptr;
}

// Reads the stored value, not enabled_, so a change held only in memory has no effect until
// writeSettings.
bool KZStaticBdInfo::enabled() const { return HXSettings().boolValue(key_ + QStringLiteral("enabled"), false); }

std::optional<QString> KZStaticBdInfo::content(const QString& name, bool only_path) {
    readSettings();
    // A name that could leave the folder is never looked up.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString sep = HXUtil::getOS().contains(QLatin1String("WIN")) ? QStringLiteral("\\") : QStringLiteral("/");
    for (const KZStaticDirInfo& d : dirs_) {
        if (!d.active_) continue;
        const QString candidate = d.path_ + sep + name;
        if (!QFileInfo(candidate).isFile()) continue;
        HXStaticLoaderWarning& w = HXStaticLoaderWarning::instance();
        HXSettings settings;
        // Must run before note() fills warns_: only the first hit of a batch starts the timer, and
        // hits in the next 500 ms share its popup.
        if (w.warns_.isEmpty() && settings.boolValue(QStringLiteral("rucomportamiento/SLInterface"), true))
            QTimer::singleShot(500, [] { HXStaticLoaderWarning::instance().popupWarnings(); });
        if (w.paths_.isEmpty()) QTimer::singleShot(1500, [] { HXStaticLoaderWarning::instance().paths_.clear(); });
        // note() stands first in the condition so that the hit is recorded even with console
        // output off.
        if (w.note(name, d.path_) && settings.boolValue(QStringLiteral("rucomportamiento/SLConsola"), false))
            log().warning(QStringLiteral("CARGA ESTATICA ACTIVADA:%s -> %s"), name, d.path_);
        if (only_path) return candidate;
        return HXManagerModules::contentFS(candidate);
    }
    return std::nullopt;
}

std::optional<QString> KZStaticBdInfo::contentStatic(const QString& name) {
    std::optional<QString> text = content(name, false);
    if (!text) return std::nullopt;
    auto* mm = conn_ ? qobject_cast<HXManagerModules*>(conn_->managerModules()) : nullptr;
    if (!mm || mm->dictKeyFiles().isEmpty()) return text;
    const QString sha = HXUtil::sha1(*text);
    // None here means the text matches the known hash. For a ".qs" file the new hash is stored
    // below, so a second call with unchanged text ends here too.
    if (mm->dictKeyFiles().value(name) == sha) return std::nullopt;
    if (name.contains(QLatin1String(".qs"))) mm->setKeyFileSha(name, sha);
    return text;
}

HXStaticLoaderWarning& HXStaticLoaderWarning::instance() {
    static HXStaticLoaderWarning w;
    return w;
}

bool HXStaticLoaderWarning::note(const QString& file, const QString& dir) {
    const QString warn = QStringLiteral("%1 -> ...%2").arg(file, dir.left(40));
    if (warns_.contains(warn)) return false;
    warns_ << warn;
    paths_ << file + QLatin1Char(':') + dir;
    return true;
}

void HXStaticLoaderWarning::popupWarnings() {
    if (warns_.isEmpty()) return;
    QString msg = QStringLiteral(
        "<p><img source=\"about.png\" align=\"right\"><b><u>CARGA ESTATICA ACTIVADA</u></b><br><br><font face=\"Monospace\">");
    for (const QString& w : warns_) msg += w + QStringLiteral("<br>");
    msg += QStringLiteral("</font><br></p>");
    // Emptied before the popup is called, so a hit noted while it is open starts a new batch
    // instead of being wiped.
    warns_.clear();
    if (projectServices().popupWarn) projectServices().popupWarn(msg);
}

}  // namespace corvane
