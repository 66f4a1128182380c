/*
 * Builds a project from a database: its areas, its modules and the module files, which are copied
 * to a disk cache. load_db only stores the connection parameters; run then connects, reads areas
 * and modules, has cacheModuleFiles write the files the cache lacks, adds the system files and
 * finally loads translations and access lists. Module::load turns a module's files into actions
 * and table definitions, and shares the tables with the project. Scripts are converted by
 * parseScript and called through call. One project at a time is the current one, reached through
 * instance().
 */
#include "project/project.h"

#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/utils.h"
#include "core/xmltree.h"
#include "cursor/hxsqlquery.h"
#include "cursor/hxutil.h"
#include "metadata/hxmanager.h"
#include "project/hxmanagermodules.h"
#include "project/projectcursor.h"
#include "project/xmlaction.h"
#include "sql/xjconnection.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <cstdio>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("main.Project")); }
const Logger& modLog() { return Logger::get(QStringLiteral("main.Module")); }

// Marks a temporary folder as made by us, so the start-up clean-up may empty it.
const QString kTempMarker = QStringLiteral(".corvane-tempdir");

Project* g_instance = nullptr;

QTextCodec* latin9() { return QTextCodec::codecForName("ISO-8859-15"); }

// Text of a column; a byte value is read whole, a NUL inside it included.
QString textOf(const QVariant& v) {
    if (v.userType() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        return QString::fromUtf8(b.constData(), b.size());
    }
    return v.isNull() ? QString() : v.toString();
}

// The longest file or folder name the file system takes, in bytes.
constexpr int kNameMax = 255;

}  // namespace

int Project::debugLevel = 100;

// The hooks are optional: run and parseScript test each one before calling it.
ProjectServices& projectServices() {
    static ProjectServices services;
    return services;
}

// Checks names from the database before they become part of a cache path. The limit counts encoded
// bytes, not characters: 200 times "ñ" is 400 bytes in UTF-8 and is refused. Two dots are refused
// anywhere in the name, so "a..b" fails too.
bool safePathComponent(const QString& text) {
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) ||
        text.contains(QLatin1String("..")) || QFile::encodeName(text).size() > kNameMax)
        return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
// previous file as it was. cacheModuleFiles depends on this: it takes a file that exists for a
// complete one and does not fetch it again.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit()) return true;
    if (error) *error = out.errorString();
    return false;
}

bool isUtf8ModuleFile(const QString& filename) {
    return filename.endsWith(QLatin1String(".kut")) || filename.endsWith(QLatin1String(".ts")) ||
           filename.endsWith(QLatin1String(".py"));
}

// Only the first 1024 characters are searched, and [^>]* keeps the match inside the XML
// declaration. Both "UTF-8" and "utf8" match, in either kind of quotes.
bool xmlDeclaresUtf8(const QString& head) {
    static const QRegularExpression declared(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']\\s*utf-?8"),
                                             QRegularExpression::CaseInsensitiveOption);
    return declared.match(head.left(1024)).hasMatch();
}

QByteArray encodeModuleText(const QString& filename, const QString& text) {
    // A file that declares UTF-8 (a version-4 form) is read back by that declaration.
    if (isUtf8ModuleFile(filename) || xmlDeclaresUtf8(text)) return text.toUtf8();
    // The codec writes "?" for a character it cannot represent; a character
    // beyond the basic plane is one "?", not one per surrogate.
    QString bmp;
    const QString* source = &text;
    // The first surrogate found triggers one rebuild of the whole text; a text without surrogates
    // is encoded without a copy. For "a", a surrogate pair and "b", the inner loop steps from the
    // high half to the low half, adds a single U+FFFD, and the result is "a?b". A lone surrogate
    // also becomes one U+FFFD.
    for (const QChar c : text) {
        if (c.isSurrogate()) {
            bmp.reserve(text.size());
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
                bmp += text.at(i).isSurrogate() ? QChar(0xFFFD) : text.at(i);
            }
            source = &bmp;
            break;
        }
    }
    return latin9()->fromUnicode(*source);
}

// ---------------------------------------------------------------- File

File::File(const Project& project, const QString& module_, const QString& filename_, const QString& sha_,
           const QString& basedir_)
    : module(module_), filename(filename_), sha(sha_), basedir(basedir_) {
    // The double suffix is handled first because the last dot alone would split "ventas.qs.py"
    // into "ventas.qs" and ".py" instead of "ventas" and ".qs.py".
    if (filename.endsWith(QLatin1String(".qs.py"))) {
        ext = QStringLiteral(".qs.py");
        name = filename.left(filename.size() - 6);
    } else {
        const int dot = filename.lastIndexOf(QLatin1Char('.'));
        ext = dot < 0 ? QString() : filename.mid(dot);
        name = dot < 0 ? filename : filename.left(dot);
    }
    // Module "almacen", file "stock.qs" and sha "ab12" in database "demo" give
    // "demo/almacen/file.qs/stock/ab12.qs". The sha is part of the path, so changed content gets a
    // new cache file and an old one is never mistaken for it.
    if (!sha.isEmpty())
        filekey = QStringLiteral("%1/%2/file%3/%4/%5%3").arg(project.dbname(), module, ext, name, sha);
    else
        filekey = filename;
    // A base folder takes precedence over the cache. registerSystemFiles passes one, so system
    // files are read where they are installed and not copied.
    path = !basedir.isEmpty() ? QDir(basedir).filePath(filename)
                              : QDir(QDir(project.tmpdir()).filePath(QStringLiteral("cache"))).filePath(filekey);
}

// ---------------------------------------------------------------- tables

ParsedTablePtr parseTableText(const QString& name, const QString& text) {
    auto t = std::make_shared<ParsedTable>();
    QString err;
    int line = 0, col = 0;
    // Unparsable XML gives a null pointer, which Module::load treats as a table to skip.
    if (!setDomContent(t->xmltree, text, &err, &line, &col)) {
        std::fprintf(stderr, "Error al procesar tabla: %s\n%d:%d: %s\n", name.toUtf8().constData(), line, col,
                     err.toUtf8().constData());
        return nullptr;
    }
    t->xmlroot = t->xmltree.documentElement();
    QDomElement nameEl = t->xmlroot.firstChildElement(QStringLiteral("name"));
    QDomElement queryEl = t->xmlroot.firstChildElement(QStringLiteral("query"));
    // Removes every child first, so an element with several text or markup nodes ends up with just
    // the given name.
    auto setText = [&](QDomElement& e) {
        while (e.hasChildNodes()) e.removeChild(e.firstChild());
        e.appendChild(t->xmltree.createTextNode(name));
    };
    const QString declared = nameEl.text();
    if (!queryEl.isNull() && queryEl.text() != name) {
        log().warning("WARN: Nombre de query %s no coincide con el nombre declarado en el XML %s (se prioriza el "
                      "nombre de query)",
                      name, queryEl.text());
        setText(queryEl);
    } else if (declared != name) {
        log().warning("WARN: Nombre de tabla %s no coincide con el nombre declarado en el XML %s (se prioriza el "
                      "nombre de tabla)",
                      name, declared);
        // A missing name element reads as an empty text above, so it reaches this branch and is
        // created as the first child of the root.
        if (nameEl.isNull()) {
            nameEl = t->xmltree.createElement(QStringLiteral("name"));
            t->xmlroot.insertBefore(nameEl, t->xmlroot.firstChild());
        }
        setText(nameEl);
    }
    t->tablename = t->name = t->xmlroot.firstChildElement(QStringLiteral("name")).text();
    return t;
}

// ---------------------------------------------------------------- Module

Module::Module(Project& project, const QString& areaid_, const QString& name_, const QString& description_,
               const QString& icon_)
    : areaid(areaid_), name(name_), description(description_), icon(icon_), project_(project) {}

Module::~Module() = default;

// Needs the module's files to be registered already, since the paths of the XML and UI files and
// the table list come from them. A missing XML or UI file, or actions that do not load, fail the
// module; a bad table file is only logged and left out.
bool Module::load() {
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> pathXml = _path(name + QStringLiteral(".xml"));
    const std::optional<QString> pathUi = _path(name + QStringLiteral(".ui"));
    if (!pathXml) {
        modLog().error("módulo %s: fichero XML no existe", name);
        return false;
    }
    if (!pathUi) {
        modLog().error("módulo %s: fichero UI no existe", name);
        return false;
    }
    // The actions object keeps working with this module and the project, and is loaded before the
    // tables; a failure returns with loaded not set.
    actions = std::make_unique<ModuleActions>(*this, *pathXml, name, project_);
    QString error;
    if (!actions->load(&error)) {
        modLog().error("Al cargar módulo %s:\n%s", name, error);
        return false;
    }
    const qint64 actionsTime = timer.elapsed();
    for (const QString& fname : files.keys()) {
        if (!fname.endsWith(QLatin1String(".mtd"))) continue;
        const FilePtr file = files.value(fname);
        QFile f(file->path);
        if (!f.open(QIODevice::ReadOnly)) {
            modLog().error("Error al leer el fichero %s %s", fname, f.errorString());
            continue;
        }
        const QString text = latin9()->toUnicode(f.readAll());
        // Drops the four characters of ".mtd": "clientes.mtd" gives the table name "clientes".
        const QString tname = fname.left(fname.size() - 4);
        ParsedTablePtr table = parseTableText(tname, text);
        if (!table) {
            modLog().warning("No se pudo procesar. Se ignora tabla %s/%s ", name, tname);
            continue;
        }
        // Both maps share one parsed table. The project's map is keyed by table name alone, so a
        // table of the same name from a module loaded later replaces the earlier entry.
        tables.insert(tname, table);
        project_.tables.insert(tname, table);
    }
    const qint64 total = timer.elapsed();
    if (project_._DGI.localDesktop && total > 200)
        modLog().debug("Carga del módulo %s : %.3fs ,  %.3fs", name, actionsTime / 1000.0,
                       (total - actionsTime) / 1000.0);
    loaded = true;
    return true;
}

// ---------------------------------------------------------------- Project

Project::Project(const ProjectDisplay& dgi, QObject* parent) : QObject(parent), _DGI(dgi), scripts_(*this) {
    main_form_name = dgi.mobilePlatform ? QStringLiteral("mobile") : QStringLiteral("talmir");
    // The newest project becomes the current one. This comes before the providers are installed
    // because they look the project up through instance().
    g_instance = this;
    package().project = this;
    HXManagerModules::registerFactory();
    installProjectCursorServices();
    // Free queries and the utility object run on the project's connection and its siblings.
    HXSqlQuery::setConnectionProvider([](const QString& name) -> XJConnection* {
        Project* p = instance();
        if (!p || !p->conn) return nullptr;
        return p->conn->useConn(name.isEmpty() ? QStringLiteral("default") : name);
    });
    // The access rules are those of the current lists object, when it offers them.
    HXManager::setAccessRulesProvider([]() -> HXAccessRules* {
        Project* p = instance();
        // The lists object need not implement the rules interface; the cast then gives null, the
        // same answer as for no project.
        return p ? dynamic_cast<HXAccessRules*>(p->acl()) : nullptr;
    });
    apppath = filedir(QStringLiteral(".."));
    setTempDir(HXSettings().readEntry(QStringLiteral("rucomportamiento/kugar_temp_dir")).toString());
    if (!dgi.localDesktop && dgi.extraProjectInit) dgi.extraProjectInit();
}

// Chooses the work folder and decides whether deleteTempFiles may ever empty it. The marker is
// written only into a folder created here or into the default folder when it is empty, so files
// that were already there are not deleted at start-up.
void Project::setTempDir(const QString& stored) {
    tmpdir_ = stored.isEmpty() ? filedir(QStringLiteral(".."), QStringLiteral("tempdata")) : stored;
    QDir dir(tmpdir_);
    if (!dir.exists()) {
        // mkdir creates a single level: when the parent folder is missing, nothing is created and
        // no marker is written.
        if (QDir().mkdir(tmpdir_)) writeFileAtomic(dir.filePath(kTempMarker), QByteArray());
    } else if (!QFileInfo::exists(dir.filePath(kTempMarker))) {
        if (stored.isEmpty()) {
            // Hidden entries count too, so a default folder holding nothing but a dot file is not
            // marked.
            if (dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
                writeFileAtomic(dir.filePath(kTempMarker), QByteArray());
        } else {
            // A folder of the user's is never marked: the program works in its own subfolder.
            tmpdir_ = dir.filePath(QStringLiteral("corvane-tmp"));
            if (!QFileInfo::exists(tmpdir_) && QDir().mkdir(tmpdir_))
                writeFileAtomic(QDir(tmpdir_).filePath(kTempMarker), QByteArray());
        }
    }
}

Project::~Project() {
    // Modules hold a reference to this project, so they are released while its other members still
    // exist and before the script side is shut down.
    actions.clear();
    modules.clear();
    scripts_.shutdown();
    // The global pointers are cleared only when they still point here, so destroying an older
    // project does not unset a newer one.
    if (package().project == this) package().project = nullptr;
    if (g_instance == this) g_instance = nullptr;
}

Project* Project::instance() { return g_instance; }

// Only records the parameters; the connection is made by run. Actions and tables of the previous
// database are dropped at once, while areas, modules and files are replaced during run.
void Project::load_db(const QString& dbname, const QString& host, const QString& port, const QString& user,
                      const QString& passwd, const QString& driveralias) {
    dbserver = DBServer{host, port, driveralias};
    dbauth = DBAuth{user, passwd};
    dbname_ = dbname;
    connectionGiven_ = true;
    actions.clear();
    tables.clear();
}

QString Project::dbname() const {
    // The connection's own name has precedence once there is one; before that the name given to
    // load_db is used.
    if (conn) return conn->DBName();
    return dbname_;
}

std::optional<QString> Project::filePath(const QString& name) const {
    if (!files.contains(name)) return std::nullopt;
    return files.value(name)->path;
}

QString Project::cacheDir() const { return QDir(tmpdir_).filePath(QStringLiteral("cache/") + dbname()); }

QString Project::systemDir() const {
    return systemDir_.isEmpty() ? filedir(QStringLiteral(".."), QStringLiteral("share"), QStringLiteral("corvane"))
                                : systemDir_;
}

void Project::splashMessage(const QString& text) const {
    if (splash_) splash_(text);
}

bool Project::singleHXLarge() const {
    const QVariant v = HXUtil().sqlSelect(QStringLiteral("hxsettings"), QStringLiteral("valor"),
                                          QStringLiteral("hxkey = 'HXLargeMode'"));
    // Only the exact text "True" turns the single table off, so a missing setting counts as
    // single.
    return v.toString() != QLatin1String("True");
}

void Project::deleteTempFiles() {
    QDir dir(tmpdir_);
    if (!QFileInfo::exists(dir.filePath(kTempMarker))) {
        log().info("La carpeta temporal %s no es de Corvane: no se borra nada en ella", tmpdir_);
        return;
    }
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        // The marker's own name contains a dot, so without the first test it would be deleted and
        // later starts would refuse to clean the folder. Names without a dot are kept. Subfolders,
        // the cache among them, are not listed at all.
        if (fi.fileName() == kTempMarker || !fi.fileName().contains(QLatin1Char('.'))) continue;
        QFile::remove(fi.absoluteFilePath());
    }
}

// Returns false so that a failing step can log, store its message and leave in one statement.
bool Project::runFailed(const QString& text) {
    runError_ = text;
    log().error("%s", text);
    return false;
}

// Brings the project up from its database. A false result with runError_ still empty means that no
// parameters were given or the connection is not open; the other failures go through runFailed and
// leave a text. The order matters: modules must be known before their files, and the cache folder
// must exist before it is filled.
bool Project::run() {
    runError_.clear();
    if (!conn) {
        // No connection is made before there are connection parameters.
        if (!connectionGiven_) return false;
        conn = std::make_unique<XJConnection>(dbname_, dbserver.host, dbserver.port, dbauth.username,
                                              dbauth.password, dbserver.type);
    }
    if (!conn->isOpen()) return false;
    // The database name becomes a folder below "cache". Checking it before cacheDir is used keeps
    // both the deletion and the writes below inside that folder.
    if (!safePathComponent(dbname())) {
        return runFailed(pyformat(QStringLiteral("El nombre de la base de datos %s no puede ser una carpeta de la caché"),
                                  {dbname()}));
    }
    const QString cache = cacheDir();
    if (deleteCache && QDir(cache).exists()) {
        splashMessage(QStringLiteral("Borrando caché ..."));
        log().debug("DEVELOP: DeleteCache Activado\nBorrando %s", cache);
        // Lists one level only and leaves the depth to removeRecursively.
        QDirIterator it(cache, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            // A link to a folder is removed as a link; following it would delete files outside the
            // cache.
            if (fi.isDir() && !fi.isSymLink())
                QDir(fi.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(fi.absoluteFilePath());
        }
    }
    QDir().mkpath(cache);
    // Clears loose files left in the temporary folder by earlier runs. project.txt is among them
    // and is written again by cacheModuleFiles.
    if (!deleteCache && !HXSettings().boolValue(QStringLiteral("rucomportamiento/keep_general_cache"), false))
        deleteTempFiles();

    if (auto* mgr = qobject_cast<HXManager*>(conn->manager())) {
        // Requested before the selects because this method and cacheModuleFiles read hxareas,
        // hxmodules and hxfiles.
        for (const char* t : {"hxareas", "hxmodules", "hxfiles", "hxgroups", "hxlarge", "hxserial", "hxusers",
                              "hxvar", "hxmetadata"})
            mgr->createSystemTable(QString::fromLatin1(t));
    }
    HXUtil().writeSettingEntry(QStringLiteral("DBA/lastDB"), dbname());

    std::unique_ptr<XJSqlStatement> cur = conn->cursor();
    if (!cur) return runFailed(QStringLiteral("run: sin cursor"));
    areas.clear();
    if (!cur->execute(QStringLiteral(" SELECT idarea, descripcion FROM hxareas WHERE 1 = 1")))
        return runFailed(pyformat(QStringLiteral("run: %s"), {cur->lastError()}));
    for (const XJRow& r : cur->fetchAll()) areas.insert(textOf(r.value(0)), AreaRecord{textOf(r.value(0)), textOf(r.value(1))});
    // Added after the database rows, so it replaces any area stored under the same id.
    areas.insert(QStringLiteral("sys"), AreaRecord{QStringLiteral("sys"), QStringLiteral("Area de Sistema")});

    modules.clear();
    // Only modules whose bloqueo flag is true are read. The driver formats the literal because
    // boolean syntax differs between databases.
    const QString modSql = QStringLiteral(" SELECT idarea, idmodulo, descripcion, icono FROM hxmodules WHERE bloqueo = %1 ")
                               .arg(conn->formatValue(QStringLiteral("bool"), QStringLiteral("True")));
    if (!cur->execute(modSql)) return runFailed(pyformat(QStringLiteral("run: %s"), {cur->lastError()}));
    for (const XJRow& r : cur->fetchAll()) {
        const QString id = textOf(r.value(1));
        // The id becomes a folder of the cache path, so a module with an unusable one is left out
        // and the rest still load.
        if (!safePathComponent(id)) {
            log().error("run: el módulo %s no tiene un nombre válido; se ignora", id);
            continue;
        }
        const QString icon = cacheXPM(textOf(r.value(3))).value_or(QString());
        modules.insert(id, std::make_shared<Module>(*this, textOf(r.value(0)), id, textOf(r.value(2)), icon));
    }
    QString sysIcon;
    {
        // The icon is optional: when the file cannot be opened, the system module gets an empty
        // one.
        QFile xpm(QDir(systemDir()).filePath(QStringLiteral("sys.xpm")));
        if (xpm.open(QIODevice::ReadOnly)) sysIcon = latin9()->toUnicode(xpm.readAll());
    }
    // Must be in the map before the files are read: cacheModuleFiles skips rows of unknown
    // modules, and registerSystemFiles looks this entry up.
    modules.insert(QStringLiteral("sys"), std::make_shared<Module>(*this, QStringLiteral("sys"), QStringLiteral("sys"),
                                                                  QStringLiteral("Administración"), sysIcon));

    // The system files come second because cacheModuleFiles empties the file map first.
    if (!cacheModuleFiles()) return false;
    registerSystemFiles();

    splashMessage(QStringLiteral("Cargando traducciones ..."));
    if (projectServices().loadTranslations) projectServices().loadTranslations(*this);
    // Created last, so the access lists are built on a project that already has its modules and
    // files. Without the hook, any earlier lists object is dropped.
    acl_ = projectServices().createAcl ? projectServices().createAcl(*this) : nullptr;
    return true;
}

// Registers each file row of a loaded module and fetches the content only of those not yet in the
// cache. With 500 rows and 3 changed files, a second run reads 3 contents.
bool Project::cacheModuleFiles() {
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<XJSqlStatement> cur = conn->cursor();
    // A second statement, so that content can be fetched while the rows of the first are being
    // worked through.
    std::unique_ptr<XJSqlStatement> text = conn->cursor();
    // Contents are left out of this select because most of them may already be on disk. Rows with
    // an empty sha are excluded, as the sha names the cache file.
    if (!cur->execute(QStringLiteral(" SELECT idmodulo, nombre, sha FROM hxfiles WHERE NOT sha = '' ORDER BY idmodulo, nombre ")))
        return runFailed(pyformat(QStringLiteral("run: %s"), {cur->lastError()}));
    const XJRows rows = cur->fetchAll();
    const int total = rows.size();
    files.clear();
    QByteArray keys;
    const bool debugger = HXSettings().boolValue(QStringLiteral("application/isDebuggerMode"), false);
    int n = 0;
    for (const XJRow& r : rows) {
        ++n;
        const QString idmodulo = textOf(r.value(0)), nombre = textOf(r.value(1)), sha = textOf(r.value(2));
        if (!modules.contains(idmodulo)) continue;
        // Both values end up in the cache path. A bad name costs that one file and does not stop
        // the run.
        if (!safePathComponent(nombre) || !safePathComponent(sha)) {
            log().error("run: el fichero %s del módulo %s no tiene un nombre válido; se ignora", nombre, idmodulo);
            continue;
        }
        auto file = std::make_shared<File>(*this, idmodulo, nombre, sha);
        if (files.contains(nombre)) log().warning("run: file %s already loaded, overwritting...", nombre);
        // The map is keyed by file name alone. When modules "almacen" and "ventas" both have
        // "util.qs", the rows come ordered by module and the one of "ventas" stays here, while
        // each module is still given its own.
        files.insert(nombre, file);
        modules.value(idmodulo)->add_project_file(file);
        keys += file->filekey.toUtf8() + '\n';
        QDir().mkpath(QFileInfo(file->path).absolutePath());
        // Existence is enough, because the path contains the sha and the write is atomic.
        if (!QFileInfo::exists(file->path)) {
            if (!text->execute(QStringLiteral("SELECT contenido FROM hxfiles WHERE idmodulo = $1 AND nombre = $2 AND sha = $3"),
                               {idmodulo, nombre, sha}))
                return runFailed(pyformat(QStringLiteral("run: %s"), {text->lastError()}));
            bool ok = false;
            const XJRow row = text->fetchOne(&ok);
            // A row that has vanished since the first select is treated like a NULL content: an
            // empty file is written and the run goes on.
            const QVariant content = ok ? row.value(0) : QVariant();
            if (content.isNull())
                log().warning("run: el fichero %s del módulo %s no tiene contenido; se guarda vacío", nombre, idmodulo);
            if (debugger && hasSplash()) splashMessage(pyformat(QStringLiteral("Volcando a caché %s..."), {nombre}));
            QString error;
            // A write error ends the run, since the registered path would otherwise point to a
            // file that is not there.
            if (!writeFileAtomic(file->path, encodeModuleText(nombre, textOf(content)), &error))
                return runFailed(pyformat(QStringLiteral("run: no se puede escribir %s: %s"), {file->path, error}));
        }
        // The row counter n also counts skipped rows, so the text "(12 de 40)" refers to the
        // position in the select, not to converted scripts.
        if (parseProject && nombre.endsWith(QLatin1String(".qs")) && debugger)
            parseScript(file->path, pyformat(QStringLiteral("(%d de %d)"), {n, total}));
    }
    QString error;
    // One cache key per line, in the order of the select. System files are not listed because they
    // are registered afterwards.
    if (!writeFileAtomic(QDir(tmpdir_).filePath(QStringLiteral("project.txt")), keys, &error))
        return runFailed(pyformat(QStringLiteral("run: no se puede escribir project.txt: %s"), {error}));
    if (_DGI.useDesktop && _DGI.localDesktop)
        log().info("Descarga del proyecto completo a disco duro: %.3fs", timer.elapsed() / 1000.0);
    return true;
}

// Adds the files installed with the program to the "sys" module. They are registered after the
// database's files, so a system file replaces a database file of the same name in the project's
// map. Without the folder nothing is added and the run still succeeds.
void Project::registerSystemFiles() {
    const QString root = systemDir();
    if (!QDir(root).exists()) return;
    ModulePtr sys = modules.value(QStringLiteral("sys"));
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        const QString folder = fi.absolutePath();
        if (folder.contains(QLatin1String("modulos"))) continue;
        // The empty sha makes the file name itself the key, and the folder makes the path point at
        // the installed file.
        auto file = std::make_shared<File>(*this, QStringLiteral("sys"), fi.fileName(), QString(), folder);
        files.insert(file->filename, file);
        if (sys) sys->add_project_file(file);
        if (parseProject && file->filename.endsWith(QLatin1String(".qs"))) parseScript(file->path);
    }
}

// Converts a script to a Python file beside it, named by adding ".py": "ab12.qs" becomes
// "ab12.qs.py". False means only that the source is missing; a failed conversion is logged and
// still returns true, so callers cannot take true as proof that the target exists.
bool Project::parseScript(const QString& scriptname, const QString& txt_, QString* ioError) {
    if (!QFileInfo(scriptname).isFile()) {
        if (ioError) *ioError = pyformat(QStringLiteral("No existe el fichero %s"), {scriptname});
        return false;
    }
    const QString target = scriptname + QStringLiteral(".py");
    // A module another converter version wrote is converted again.
    if (QFileInfo::exists(target) && !package().no_python_cache && isCurrentConversion(target)) return true;
    HXSettings settings;
    if (settings.boolValue(QStringLiteral("application/isDebuggerMode"), false)) {
        const QString sep = HXUtil::getOS() == QLatin1String("WIN32") ? QStringLiteral("\\") : QStringLiteral("/");
        // In a cache path the folder above the file carries the script's name: for
        // "file.qs/stock/ab12.qs" the message shows "stock.qs" and not the sha.
        const QStringList parts = scriptname.split(sep);
        const QString folder = parts.size() >= 2 ? parts.at(parts.size() - 2) : scriptname;
        const QString msg = pyformat(QStringLiteral("Convirtiendo a Python . . . %s.qs %s"), {folder, txt_});
        if (settings.boolValue(QStringLiteral("rucomportamiento/SLConsola"), false)) log().info("%s", msg);
        if (hasSplash())
            splashMessage(msg);
        else if (settings.boolValue(QStringLiteral("rucomportamiento/SLInterface"), false) &&
                 projectServices().popupWarn)
            projectServices().popupWarn(msg);
    }
    QString error;
    if (!scripts_.convert(scriptname, target, &error))
        log().warning("El fichero %s no se ha podido convertir: %s", scriptname, error);
    return true;
}

// Converts the arguments to Python and hands the call to callPy. An empty reference with raised
// filled in tells the caller that the interpreter was not ready and nothing was run.
PyRef Project::call(const QString& function, const QVariantList& aList, PyObject* object_context, bool showException,
                    QString* raised) {
    if (!scripts_.ready()) {
        if (raised) *raised = QStringLiteral("El intérprete no está disponible");
        return PyRef();
    }
    // args must outlive the call, because callPy receives only the bare pointer taken from it.
    PyRef args = scripts_.toPython(aList);
    return callPy(function, args.get(), object_context, showException, raised);
}

}  // namespace corvane
