/*
 * Finds, stores and describes the files of application modules, whose texts live in the table
 * hxfiles. contentCached looks for a text in the static loader, the cache folder, the system
 * folder and the table, while content reads the table directly and setContent writes to it. The
 * load methods fill in-memory lists of files, areas and modules; the description, icon and
 * active-module methods read only those, so loadAllIdModules has to run first. registerFactory
 * ties the class to XJConnection and HXManager, and finish empties the lists again.
 */
#include "project/hxmanagermodules.h"
#include "project/hxstaticloader.h"

#include "core/decorators.h"
#include "core/logging.h"
#include "core/package.h"
#include "core/utils.h"
#include "cursor/hxutil.h"
#include "metadata/hxmanager.h"
#include "project/project.h"
#include "sql/xjconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextCodec>
#include <cstdio>

namespace corvane {

namespace {

// One factory serves the whole process. As a local static it is built on first use, so it can be
// set at any point of program start. Only the constructor calls it, so a factory set later does
// not reach managers that already exist.
HXManagerModules::StaticLoaderFactory& staticFactory() {
    static HXManagerModules::StaticLoaderFactory f;
    return f;
}

QString& systemDirSetting() {
    static QString dir;
    return dir;
}

QString textOf(const QVariant& v) {
    if (v.userType() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.isNull() ? QString() : v.toString();
}

void printError(const char* where, const QString& error) {
    std::fprintf(stderr, "ERROR: HXManagerModules.%s\n%s\n", where, error.toUtf8().constData());
}

// The rows of a query on the connection; nothing (with the error text) on failure.
std::optional<XJRows> rowsOf(XJConnection* conn, const QString& sql, QString* error) {
    std::unique_ptr<XJSqlStatement> cur = conn ? conn->cursor() : nullptr;
    if (!cur) {
        *error = QStringLiteral("sin conexión");
        return std::nullopt;
    }
    if (!cur->execute(sql)) {
        *error = cur->lastError();
        return std::nullopt;
    }
    return cur->fetchAll();
}

}  // namespace

HXManagerModules::HXManagerModules(XJConnection* conn, QObject* parent) : QObject(parent), conn_(conn) {
    if (conn && staticFactory()) staticBdInfo_ = staticFactory()(conn);
}

HXManagerModules::~HXManagerModules() = default;

// Lets a connection build its own manager and lets HXManager reach module files through that
// connection. The provider gives null when the connection's manager is of another class. A static
// loader factory that was set earlier is kept.
void HXManagerModules::registerFactory() {
    XJConnection::setManagerModulesFactory([](XJConnection* c) -> QObject* { return new HXManagerModules(c); });
    HXManager::setModuleFilesProvider(
        [](XJConnection* c) -> HXModuleFiles* { return qobject_cast<HXManagerModules*>(c->managerModules()); });
    if (!staticFactory()) KZStaticBdInfo::registerFactory();
}

void HXManagerModules::setStaticLoaderFactory(StaticLoaderFactory factory) { staticFactory() = std::move(factory); }

namespace {
HXManagerModules::CreateUIHook& createUIHook() {
    static HXManagerModules::CreateUIHook hook;
    return hook;
}
}  // namespace

void HXManagerModules::setCreateUIHook(CreateUIHook hook) { createUIHook() = std::move(hook); }

// The hook is handed error as it came, null included, so a hook has to allow for that. The object
// and the fourth argument are not used.
QWidget* HXManagerModules::createUI(const QString& n, QObject*, QWidget* parent, const QString&, QString* error) {
    if (!createUIHook()) {
        if (error) *error = QStringLiteral("no form loader in this build");
        return nullptr;
    }
    return createUIHook()(n, parent, error);
}
void HXManagerModules::setSystemDir(const QString& dir) { systemDirSetting() = dir; }
// A folder set with setSystemDir wins over the project's, and the share folder serves when there
// is no project.
QString HXManagerModules::systemDir() {
    if (!systemDirSetting().isEmpty()) return systemDirSetting();
    if (auto* p = Project::instance()) return p->systemDir();
    return filedir(QStringLiteral(".."), QStringLiteral("share"), QStringLiteral("corvane"));
}

// No connection, a failed query and an absent row all give null, while a row with empty contents
// gives an empty text. Rows with an empty sha are left out, and so are those with a null one,
// since the SQL comparison is then not true.
std::optional<QString> HXManagerModules::content(const QString& n) {
    if (!conn_) return std::nullopt;
    QString error;
    const auto rows = rowsOf(conn_, QStringLiteral("SELECT contenido FROM hxfiles WHERE nombre = %1 AND NOT sha = ''")
                                        .arg(conn_->formatValue(QStringLiteral("string"), n)),
                             &error);
    if (!rows) {
        printError("content", error);
        return std::nullopt;
    }
    if (rows->isEmpty()) return std::nullopt;
    return textOf(rows->first().value(0));
}

// With utf8 set, bytes that are not valid UTF-8 make the result null. Otherwise the text is read
// as ISO-8859-15 unless its first 1024 bytes declare UTF-8. Reading those bytes as Latin-1 is
// enough, as the declaration itself is plain ASCII.
std::optional<QString> HXManagerModules::contentFS(const QString& pN, bool utf8) {
    QFile f(pN);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // A file that declares UTF-8 was cached in UTF-8; one cached before that rule reads as it was written.
    const bool declared = !utf8 && xmlDeclaresUtf8(QString::fromLatin1(bytes.left(1024)));
    QTextCodec* latin9 = QTextCodec::codecForName("ISO-8859-15");
    if (!utf8 && !declared) return latin9->toUnicode(bytes);
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // A lone byte E9 is not valid UTF-8: a file that merely declares UTF-8 is then read again as
    // ISO-8859-15 and gives "é", while one required to be UTF-8 gives null.
    if (state.invalidChars > 0) return declared ? std::optional<QString>(latin9->toUnicode(bytes)) : std::nullopt;
    return text;
}

std::optional<QString> HXManagerModules::contentStatic(const QString& n) {
    if (!staticBdInfo_ || !staticBdInfo_->enabled()) return std::nullopt;
    return staticBdInfo_->contentStatic(n);
}

// The first source that applies decides. The name is split at its first dot, so "a.b.qs" has the
// base "a" and the extension "b.qs", which matches no system folder. Names that begin with "sys"
// and system tables skip the static loader, and an empty text from the loader counts as not found.
std::optional<QString> HXManagerModules::contentCached(const QString& n, const QString& shaKey) {
    const int dot = n.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? n : n.left(dot);
    const QString ext = dot < 0 ? QString() : n.mid(dot + 1);
    const bool systemTable = HXManager::isSystemTable(base);
    if (conn_ && !n.startsWith(QLatin1String("sys")) && !systemTable) {
        const std::optional<QString> s = contentStatic(n);
        if (s && !s->isEmpty()) return s;
    }
    // Folders below the system folder by extension: "clientes.qs" is looked for as
    // scripts/clientes.qs, and an xml file in the system folder itself.
    static const QMap<QString, QString> folders = {
        {QStringLiteral("kut"), QStringLiteral("reports/")},   {QStringLiteral("qs"), QStringLiteral("scripts/")},
        {QStringLiteral("mtd"), QStringLiteral("tables/")},    {QStringLiteral("ui"), QStringLiteral("forms/")},
        {QStringLiteral("qry"), QStringLiteral("queries/")},   {QStringLiteral("ts"), QStringLiteral("translations/")},
        {QStringLiteral("xml"), QString()}};

    QString sha = shaKey;
    // A caller that knows the sha saves this query. A file without a row leaves sha empty and the
    // search goes on, but a failed query ends it.
    if (sha.isEmpty() && !systemTable && conn_) {
        QString error;
        const auto rows = rowsOf(conn_, QStringLiteral("SELECT sha FROM hxfiles WHERE nombre = %1")
                                            .arg(conn_->formatValue(QStringLiteral("string"), n)),
                                 &error);
        if (!rows) {
            printError("contentCached", error);
            return std::nullopt;
        }
        for (const XJRow& r : *rows) sha = textOf(r.value(0));
    }
    const QString module = systemTable ? QStringLiteral("sys") : idModuleOfFile(n).value_or(QString());
    const bool utf8 = isUtf8ModuleFile(n);
    const IProjectFiles* project = package().project;
    if (project && conn_ && !module.isEmpty() && safePathComponent(module) && safePathComponent(base)) {
        // With database "shop" and module "ventas", "clientes.qs" has the folder
        // cache/shop/ventas/file.qs/clientes, which holds files named by sha, such as <sha>.qs.
        const QString folder = QDir(project->tmpdir())
                                   .filePath(QStringLiteral("cache/%1/%2/file.%3/%4")
                                                 .arg(conn_->DBName(), module, ext, base));
        // Once this folder exists the system folder is no longer consulted: the text comes from
        // the cached file with the current sha or from the table.
        if (QDir(folder).exists()) {
            const QString file = QDir(folder).filePath(sha + QLatin1Char('.') + ext);
            // A folder kept from an earlier version of the file does not hide the current text.
            if (!sha.isEmpty() && safePathComponent(sha) && QFileInfo::exists(file)) return contentFS(file, utf8);
            return content(n);
        }
    }
    // Reached when there is no cache folder to use. A file in the system folder then wins over the
    // row in hxfiles.
    if (folders.contains(ext)) {
        const QString file = QDir(systemDir()).filePath(folders.value(ext) + base + QLatin1Char('.') + ext);
        if (QFileInfo(file).isFile()) return contentFS(file, utf8);
    }
    return content(n);
}

// Asks through the auxiliary connection, and gives null without a message when the query fails,
// unlike content. HXManager is needed because it builds the condition.
std::optional<QString> HXManagerModules::shaOfFile(const QString& n) {
    if (!conn_ || !conn_->dbAux() || n.startsWith(QLatin1String("sys")) || HXManager::isSystemTable(n))
        return std::nullopt;
    auto* mgr = qobject_cast<HXManager*>(conn_->manager());
    if (!mgr) return std::nullopt;
    QString error;
    const auto rows = rowsOf(conn_->dbAux(), QStringLiteral("SELECT sha FROM hxfiles WHERE ") +
                                                 mgr->formatAssignValue(QStringLiteral("nombre"), QStringLiteral("string"), n, true),
                             &error);
    if (!rows || rows->isEmpty()) return std::nullopt;
    return textOf(rows->first().value(0));
}

// Adds or replaces the row of the file. An update leaves bloqueo as it was; only a new row sets
// it. The lists from loadKeyFiles are not touched, so they keep the old sha and module until
// loaded again.
bool HXManagerModules::setContent(const QString& n, const QString& idM, const QString& c) {
    if (!conn_) return false;
    auto lit = [this](const QVariant& v) { return conn_->formatValue(QStringLiteral("string"), v); };
    // The contents as they are: a "string" literal would reduce translation wrappers in them.
    const QString content = conn_->formatValue(QStringLiteral("stringlist"), c);
    QString error;
    const auto rows = rowsOf(conn_, QStringLiteral("SELECT nombre FROM hxfiles WHERE nombre = %1").arg(lit(n)), &error);
    if (!rows) {
        printError("setContent", error);
        return false;
    }
    // The sha is taken from the text before it is made a literal. The values below go into the
    // statement through a single arg call, because contents may themselves hold "%1", which a
    // chained call would replace.
    const QString sha = HXUtil::sha1(c);
    // One write statement: the row is replaced whole or not at all.
    const QString sql =
        rows->isEmpty()
            ? QStringLiteral("INSERT INTO hxfiles (nombre, idmodulo, sha, contenido, bloqueo) VALUES (%1, %2, %3, %4, %5)")
                  .arg(lit(n), lit(idM), lit(sha), content, conn_->formatValue(QStringLiteral("unlock"), true))
            : QStringLiteral("UPDATE hxfiles SET idmodulo = %2, sha = %3, contenido = %4 WHERE nombre = %1")
                  .arg(lit(n), lit(idM), lit(sha), content);
    std::unique_ptr<XJSqlStatement> cur = conn_->cursor();
    if (!cur || !cur->execute(sql)) {
        printError("setContent", cur ? cur->lastError() : QStringLiteral("sin conexión"));
        return false;
    }
    return true;
}

// Asks the table on each call instead of using dictModFiles_, so it also works before
// loadKeyFiles. Null means no row or a failed query; a row with no module gives an empty text.
std::optional<QString> HXManagerModules::idModuleOfFile(const QString& n) {
    if (!conn_) return std::nullopt;
    QString error;
    const auto rows = rowsOf(conn_, QStringLiteral("SELECT idmodulo FROM hxfiles WHERE nombre = %1")
                                        .arg(conn_->formatValue(QStringLiteral("string"), n)),
                             &error);
    if (!rows) {
        printError("idModuleOfFile", error);
        return std::nullopt;
    }
    if (rows->isEmpty()) return std::nullopt;
    return textOf(rows->first().value(0));
}

// Both lists are emptied first, so a failed query leaves them empty. dictKeyFiles_ keeps names as
// written, while dictModFiles_ uses upper case and has to be searched that way.
void HXManagerModules::loadKeyFiles() {
    dictKeyFiles_.clear();
    dictModFiles_.clear();
    QString error;
    const auto rows = rowsOf(conn_ ? conn_->dbAux() : nullptr, QStringLiteral("SELECT nombre, sha, idmodulo FROM hxfiles"), &error);
    if (!rows) return;
    for (const XJRow& r : *rows) {
        dictKeyFiles_.insert(textOf(r.value(0)), textOf(r.value(1)));
        dictModFiles_.insert(textOf(r.value(0)).toUpper(), textOf(r.value(2)));
    }
}

void HXManagerModules::loadIdAreas() {
    if (!conn_ || !conn_->dbAux()) return;
    listIdAreas_.clear();
    QString error;
    const auto rows = rowsOf(conn_->dbAux(), QStringLiteral("SELECT idarea from hxareas WHERE idarea <> 'sys'"), &error);
    if (rows)
        for (const XJRow& r : *rows) listIdAreas_ << textOf(r.value(0));
    // The query leaves "sys" out, so this adds it exactly once, at the end, even when the query
    // failed.
    listIdAreas_ << QStringLiteral("sys");
}

// "sys" is put first and its own row is not added again. The left join keeps modules whose area
// has no row in hxareas; their area description is empty. Without an auxiliary connection the
// previous lists stay.
void HXManagerModules::loadAllIdModules() {
    if (!conn_ || !conn_->dbAux()) return;
    listAllIdModules_ = QStringList{QStringLiteral("sys")};
    dictInfoMods_.clear();
    QString error;
    const auto rows = rowsOf(conn_->dbAux(),
                             QStringLiteral("SELECT idmodulo,hxmodules.idarea,hxmodules.descripcion,version,icono,"
                                            "hxareas.descripcion FROM hxmodules left join hxareas on hxmodules.idarea "
                                            "= hxareas.idarea WHERE 1 = 1"),
                             &error);
    bool sysFound = false;
    if (rows) {
        for (const XJRow& r : *rows) {
            // Filled by position, so the columns of the SELECT and these values have to change
            // together.
            HXInfoMod info{textOf(r.value(0)), textOf(r.value(1)), textOf(r.value(2)),
                           textOf(r.value(3)), textOf(r.value(4)), textOf(r.value(5))};
            dictInfoMods_.insert(info.idModulo.toUpper(), info);
            if (info.idModulo == QLatin1String("sys"))
                sysFound = true;
            else
                listAllIdModules_ << info.idModulo;
        }
    }
    // Also runs after a failed query, so "sys" can be looked up in either case. A missing sys.xpm
    // only leaves the icon empty.
    if (!sysFound) {
        QString icon;
        QFile xpm(QDir(systemDir()).filePath(QStringLiteral("sys.xpm")));
        if (xpm.open(QIODevice::ReadOnly)) icon = QTextCodec::codecForName("ISO-8859-15")->toUnicode(xpm.readAll());
        dictInfoMods_.insert(QStringLiteral("SYS"),
                             HXInfoMod{QStringLiteral("sys"), QStringLiteral("sys"), QStringLiteral("Administracion"),
                                       QStringLiteral("0.0"), icon, QStringLiteral("Sistema")});
    }
}

QStringList HXManagerModules::listIdModules(const QString& idA) const {
    QStringList out;
    for (const HXInfoMod& m : dictInfoMods_)
        if (m.idArea == idA) out << m.idModulo;
    return out;
}

// Area descriptions are found through the modules, so an area without modules gives back its own
// id, as an unknown one does. Case is ignored here, while listIdModules compares it exactly.
QString HXManagerModules::idAreaToDescription(const QString& idA) const {
    for (const HXInfoMod& m : dictInfoMods_)
        if (m.idArea.compare(idA, Qt::CaseInsensitive) == 0) return m.areaDescripcion;
    return idA;
}

QString HXManagerModules::idModuleToDescription(const QString& idM) const {
    auto it = dictInfoMods_.find(idM.toUpper());
    return it == dictInfoMods_.end() ? idM : it->descripcion;
}

std::optional<HXInfoMod> HXManagerModules::infoMod(const QString& idM) const {
    auto it = dictInfoMods_.find(idM.toUpper());
    if (it == dictInfoMods_.end()) return std::nullopt;
    return *it;
}

QPixmap HXManagerModules::iconModule(const QString& idM) const {
    auto it = dictInfoMods_.find(idM.toUpper());
    // QPixmap needs a QGuiApplication; in a console program the icon is an empty pixmap instead of
    // a fatal error.
    if (it == dictInfoMods_.end() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QPixmap();
    const std::optional<QString> path = cacheXPM(it->icono);
    return path ? QPixmap(*path) : QPixmap();
}

// An empty id clears the active module and area, as does an empty module list. An unknown id
// changes nothing, so the former pair stays. The id is kept in the case given, though it is looked
// up in upper case.
void HXManagerModules::setActiveIdModule(const QString& id) {
    if (id.isEmpty() || dictInfoMods_.isEmpty()) {
        activeIdArea_.clear();
        activeIdModule_.clear();
        return;
    }
    auto it = dictInfoMods_.find(id.toUpper());
    if (it == dictInfoMods_.end()) return;
    activeIdModule_ = id;
    activeIdArea_ = it->idArea;
}

// After this the description methods return the id they are given. The static loader is made only
// in the constructor, so contentCached does without it from here on.
void HXManagerModules::finish() {
    if (!dictKeyFiles_.isEmpty()) writeState();
    listAllIdModules_.clear();
    listIdAreas_.clear();
    dictInfoMods_.clear();
    dictModFiles_.clear();
    dictKeyFiles_.clear();
    staticBdInfo_.reset();
}

#define CORVANE_NOT_YET(...) return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); }, __VA_ARGS__)
#define CORVANE_NOT_YET0() return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); })
QVariant HXManagerModules::byteCodeToStr(const QVariant& v) { CORVANE_NOT_YET(v); }
QVariant HXManagerModules::contentCode(const QString& n) { CORVANE_NOT_YET(n); }
QVariant HXManagerModules::versionModule(const QString& idM) { CORVANE_NOT_YET(idM); }
QVariant HXManagerModules::shaLocal(const QString& n) { CORVANE_NOT_YET(n); }
QVariant HXManagerModules::shaGlobal() { CORVANE_NOT_YET0(); }
QVariant HXManagerModules::setShaLocalFromGlobal() { CORVANE_NOT_YET0(); }
QVariant HXManagerModules::checkSignatures() { CORVANE_NOT_YET0(); }
QVariant HXManagerModules::writeState() { CORVANE_NOT_YET0(); }
#undef CORVANE_NOT_YET
#undef CORVANE_NOT_YET0

}  // namespace corvane
