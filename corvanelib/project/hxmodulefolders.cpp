/*
 * Moves modules between folders on disk and the tables hxareas, hxmodules and hxfiles, in both
 * directions. A load goes from the ".mod" description through the area and module rows to the
 * files, subfolder by subfolder, and each file ends in storeFile, which chooses between inserting,
 * updating and leaving alone. storeFile, loadPattern and loadModuleFiles open no transaction;
 * loadFolder and loadModule open one around them. Loads and exports share one encoding test,
 * isUtf8Text, so a change to it alters both what is read and what is written.
 */
#include "project/hxmodulefolders.h"

#include "core/xmltree.h"
#include "core/hxsettings.h"
#include "cursor/hxutil.h"
#include "project/scriptengine.h"
#include "project/moduledb.h"
#include "project/project.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

namespace corvane {

namespace {

// Qt owns the codec, so the pointer is used without being deleted.
QTextCodec* latin9() { return QTextCodec::codecForName("ISO-8859-15"); }

// False means the file could not be opened, and *out is then left as it was. An empty file gives
// true with no bytes.
bool readBytes(const QString& path, QByteArray* out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    *out = f.readAll();
    return true;
}

}  // namespace

// conn_ can still be null after this when the project has no connection, which is why the methods
// that use the database test it first.
HXModuleFolders::HXModuleFolders(XJConnection* conn, QObject* parent) : QObject(parent), conn_(conn) {
    if (!conn_) conn_ = projectConnection();
}

// The result is false in every case, so a caller can write "return fail(...)". error_ holds the
// latest message alone, while log_ keeps the earlier ones as well.
bool HXModuleFolders::fail(const QString& text) {
    error_ = text;
    log_ << text;
    return false;
}

// The extension decides first, in any letter case; the head is searched only for other names. A
// ".qs.py" file is covered by ".py".
bool HXModuleFolders::isUtf8Text(const QString& name, const QByteArray& head) {
    const QString lower = name.toLower();
    for (const char* ext : {".ts", ".kut", ".py"})
        if (lower.endsWith(QLatin1String(ext))) return true;
    // An XML declaration or a coding line in the first 1024 bytes.
    static const QRegularExpression declared(
        QStringLiteral("(encoding\\s*=\\s*[\"']\\s*utf-?8|coding[:=]\\s*utf-?8)"),
        QRegularExpression::CaseInsensitiveOption);
    // fromLatin1 makes one character of each byte, so the search works before the encoding is
    // known. encoding="UTF-8" matches the first alternative and "coding: utf8" the second, the
    // hyphen being optional.
    return declared.match(QString::fromLatin1(head.left(1024))).hasMatch();
}

// Text in UTF-8 that neither its name nor its head declares is read byte by byte as ISO-8859-15:
// "ñ", stored as the bytes C3 B1, would come out as "Ã±".
QString HXModuleFolders::decodeFile(const QString& name, const QByteArray& bytes) {
    if (isUtf8Text(name, bytes)) return QString::fromUtf8(bytes);
    return latin9()->toUnicode(bytes);
}

// XML is tried first. Text that does not parse is taken for the line form unless it starts with
// "<", in which case it is broken XML and an error. An empty map is the failure signal, so a
// successful result has at least a name.
QVariantMap HXModuleFolders::readModDescription(const QString& path) {
    QByteArray bytes;
    if (!readBytes(path, &bytes)) {
        fail(QStringLiteral("Error leyendo fichero.\n%1").arg(path));
        return {};
    }
    const QString text = decodeFile(path, bytes);
    QVariantMap m;
    QDomDocument doc;
    if (setDomContent(doc, text)) {
        const QDomElement root = doc.documentElement();
        if (root.tagName() != QLatin1String("MODULE")) {
            fail(QStringLiteral("Error en la carga del fichero xml .mod"));
            return {};
        }
        // Each key is inserted even when its tag is absent, because a null element gives an empty
        // text. Callers can read the keys without testing for them.
        for (const char* tag : {"name", "alias", "area", "areaname", "version", "icon", "hxversion"})
            m.insert(QString::fromLatin1(tag), root.firstChildElement(QString::fromLatin1(tag)).text().trimmed());
        QStringList deps;
        const QDomElement d = root.firstChildElement(QStringLiteral("dependencies"));
        for (QDomElement e = d.firstChildElement(QStringLiteral("dependency")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("dependency")))
            if (!e.text().trimmed().isEmpty()) deps << e.text().trimmed();
        m.insert(QStringLiteral("dependencies"), deps);
    } else if (!text.trimmed().startsWith(QLatin1Char('<'))) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        const char* keys[] = {"name", "alias", "area", "areaname", "version", "icon", "hxversion"};
        // The position of a line is its meaning, and a short file is accepted: three lines give
        // name, alias and area, and the other four keys become empty.
        for (int i = 0; i < 7; ++i)
            m.insert(QString::fromLatin1(keys[i]), i < lines.size() ? lines.at(i).trimmed() : QString());
        QStringList deps;
        // The eighth line holds the dependencies, separated by commas or semicolons: "a, b;;c"
        // gives a, b and c, the empty piece being dropped.
        if (lines.size() > 7)
            for (const QString& d : lines.at(7).split(QRegularExpression(QStringLiteral("[,;]"))))
                if (!d.trimmed().isEmpty()) deps << d.trimmed();
        m.insert(QStringLiteral("dependencies"), deps);
    } else {
        fail(QStringLiteral("Error en la carga del fichero xml .mod"));
        return {};
    }
    // The name is the one mandatory entry here, for both forms. loadModule checks the id and the
    // area further before using them.
    if (m.value(QStringLiteral("name")).toString().isEmpty()) {
        fail(QStringLiteral("Error en la carga del fichero xml .mod"));
        return {};
    }
    return m;
}

// The text is asked first, then the suffix. Names such as ".ui", ".mtd", ".qry" or ".ts" are not
// in the suffix list, so those files are stored only when isHXDefFile accepts their text.
bool HXModuleFolders::isStoredFile(const QString& name, const QString& text) {
    if (HXUtil::isHXDefFile(text)) return true;
    for (const char* ext : {".mod", ".xpm", ".signatures", ".checksum", ".certificates", ".qs", ".ar", ".qs.py", ".kut"})
        if (name.endsWith(QLatin1String(ext))) return true;
    return false;
}

bool HXModuleFolders::storeFile(const QString& name, const QString& text, const QString& idModulo) {
    if (!conn_) return fail(QStringLiteral("Sin conexión"));
    // The name and module checks come before the test for a stored kind, so an invalid name is an
    // error even for a file that would have been passed over.
    if (!validModuleFileName(name)) return fail(QStringLiteral("Nombre de fichero no válido: %1").arg(name));
    if (!validModuleId(idModulo)) return fail(QStringLiteral("Identificador de módulo no válido: %1").arg(idModulo));
    // A file that is not of a stored kind counts as success; otherwise one stray file would make
    // the whole load fail.
    if (!isStoredFile(name, text)) return true;
    ModuleDb db(conn_);
    const auto found = db.rows(QStringLiteral("SELECT contenido FROM hxfiles WHERE nombre = %1").arg(db.lit(name)));
    // No value means the query failed, while an empty list means that there is no such row yet.
    // The two must not be mixed up, or a failed query would lead to an insert.
    if (!found) return fail(db.error());
    const QString unlock = db.lit(true, QStringLiteral("unlock"));
    // This branch is for new names only: an ".ar" file that already has a row passes it by and is
    // updated like the others.
    if (found->isEmpty()) {
        // A report of the old format is stored only through its conversion, which this system lacks.
        if (name.endsWith(QLatin1String(".ar"))) return true;
        log_ << QStringLiteral("- Cargando :: ") + name;
        // All values go in through one arg call, which replaces the markers in a single pass.
        // Chained calls would also replace a "%1" that occurs in the file's own text.
        if (!db.exec(QStringLiteral("INSERT INTO hxfiles (nombre, idmodulo, sha, contenido, bloqueo) VALUES (%1, %2, %3, %4, %5)")
                         .arg(db.lit(name), db.lit(idModulo), db.lit(HXUtil::sha1(text)), db.textLit(text), unlock)))
            return fail(db.error());
        return true;
    }
    // The texts themselves are compared, not the sha column, so loading an unchanged folder again
    // writes no row and makes no backup.
    const QString old = ModuleDb::textOf(found->first().value(0));
    if (old == text) return true;
    log_ << QStringLiteral("- Actualizando :: ") + name;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    // The stamp follows the extension, so the backup of "x.qs" has an extension that exportFolder
    // finds in none of its places, and it is left out of exports. When the plain stamped name is
    // taken, "_2" is tried, then "_3", until a name is free.
    QString backup = name + stamp;
    // Two updates within one second keep both old texts.
    for (int n = 2;; ++n) {
        const auto taken = db.rows(QStringLiteral("SELECT nombre FROM hxfiles WHERE nombre = %1").arg(db.lit(backup)));
        if (!taken) return fail(db.error());
        if (taken->isEmpty()) break;
        backup = name + stamp + QLatin1Char('_') + QString::number(n);
    }
    // The backup goes in before the update, so the old text is not overwritten when it cannot be
    // saved. Its empty sha marks the row as a backup, and HXPackageLoader::xmlFilesDefBd leaves
    // such rows out.
    if (!db.exec(QStringLiteral("INSERT INTO hxfiles (nombre, idmodulo, sha, contenido, bloqueo) VALUES (%1, %2, '', %3, %4)")
                     .arg(db.lit(backup), db.lit(idModulo), db.textLit(old), unlock)))
        return fail(db.error());
    log_ << QStringLiteral("- Backup :: ") + backup;
    if (!db.exec(QStringLiteral("UPDATE hxfiles SET idmodulo = %2, sha = %3, contenido = %4 WHERE nombre = %1")
                     .arg(db.lit(name), db.lit(idModulo), db.lit(HXUtil::sha1(text)), db.textLit(text))))
        return fail(db.error());
    return true;
}

// Stores the files of one folder that match one pattern, in name order, and stops at the first
// that fails. A folder that does not exist is no error, since a module need not have every
// subfolder.
bool HXModuleFolders::loadPattern(const QString& idModulo, const QString& folder, const QString& pattern) {
    const QDir dir(folder);
    if (!dir.exists()) return true;
    for (const QString& name : dir.entryList(QStringList{pattern}, QDir::Files, QDir::Name)) {
        if (skipUntranslated_ && name.endsWith(QLatin1String("untranslated.ts"))) continue;
        if (!validModuleFileName(name)) return fail(QStringLiteral("Nombre de fichero no válido: %1").arg(name));
        QByteArray bytes;
        if (!readBytes(dir.filePath(name), &bytes)) return fail(QStringLiteral("Error leyendo fichero.\n%1").arg(dir.filePath(name)));
        const QString text = decodeFile(name, bytes);
        // The converted module is stored beside its script; the user's folder is not written.
        if (name.endsWith(QLatin1String(".qs")) &&
            HXSettings().boolValue(QStringLiteral("rucomportamiento/parseModulesOnLoad"), false)) {
            // A script that cannot be converted is only logged, and its own text is still stored
            // below. Failing to store a converted text, in contrast, ends the load.
            QString why;
            if (const std::optional<QString> py = convertScript(text, &why)) {
                if (!storeFile(name + QStringLiteral(".py"), *py, idModulo)) return false;
            } else {
                log_ << QStringLiteral("- Error al convertir %1: %2").arg(name, why);
            }
        }
        if (!storeFile(name, text, idModulo)) return false;
    }
    return true;
}

// The patterns run in the order of this table, with an empty subfolder standing for the module
// folder itself. "*.qs" comes before "*.qs.py", so a "x.qs.py" present in the folder is stored
// after the text converted from "x.qs" and replaces it.
bool HXModuleFolders::loadModuleFiles(const QString& idModulo, const QString& folder) {
    static const QList<QPair<QString, QStringList>> order = {
        {QString(), {"*.xml", "*.mod", "*.xpm", "*.signatures", "*.certificates", "*.checksum"}},
        {QStringLiteral("forms"), {"*.ui"}},
        {QStringLiteral("tables"), {"*.mtd"}},
        {QStringLiteral("scripts"), {"*.qs", "*.qs.py"}},
        {QStringLiteral("queries"), {"*.qry"}},
        {QStringLiteral("reports"), {"*.kut", "*.ar"}},
        {QStringLiteral("translations"), {"*.ts"}}};
    const QDir base(folder);
    for (const auto& step : order)
        for (const QString& pattern : step.second)
            if (!loadPattern(idModulo, step.first.isEmpty() ? folder : base.filePath(step.first), pattern)) return false;
    return true;
}

bool HXModuleFolders::loadFolder(const QString& idModulo, const QString& folder) {
    if (folder.isEmpty()) return false;
    if (!conn_) return fail(QStringLiteral("Sin conexión"));
    if (!validModuleId(idModulo)) return fail(QStringLiteral("Identificador de módulo no válido: %1").arg(idModulo));
    // The returns between here and commit() leave t uncommitted, and the all-or-nothing rule of
    // the loads rests on that.
    LoadTransaction t(conn_);
    if (!t.began()) return fail(conn_->lastError());
    if (!loadModuleFiles(idModulo, folder)) return false;
    if (!t.commit()) return fail(conn_->lastError());
    log_ << QStringLiteral("* Carga finalizada.");
    return true;
}

// The catalogue is read as UTF-8 and searched by source text alone, so the context of the marker
// plays no part. Each obstacle (an invalid module name, an unreadable file, broken XML, no match)
// ends in the source text, never in an error.
QString HXModuleFolders::translateText(const QString& text, const QString& folder, const QString& module) {
    if (!text.contains(QLatin1String("QT_TRANSLATE_NOOP"))) return text;
    const QString source = untranslated(text);
    if (!validModuleFileName(module)) return source;
    const QString path = QDir(folder).filePath(QStringLiteral("translations/%1.%2.ts").arg(module, HXUtil::getIdioma()));
    QByteArray bytes;
    QDomDocument doc;
    if (!readBytes(path, &bytes) || !setDomContent(doc, QString::fromUtf8(bytes))) return source;
    const QDomNodeList messages = doc.elementsByTagName(QStringLiteral("message"));
    for (int i = 0; i < messages.size(); ++i) {
        const QDomElement m = messages.at(i).toElement();
        if (m.firstChildElement(QStringLiteral("source")).text() != source) continue;
        const QString tr = m.firstChildElement(QStringLiteral("translation")).text();
        // An entry with an empty translation does not end the search; a later message with the
        // same source may still supply one.
        if (!tr.isEmpty()) return tr;
    }
    return source;
}

// A failed query also gives false, so false does not prove that the area is absent. hasModule
// behaves the same way.
bool HXModuleFolders::hasArea(const QString& idArea) {
    if (!conn_ || !validModuleFileName(idArea)) return false;
    ModuleDb db(conn_);
    const auto r = db.rows(QStringLiteral("SELECT idarea FROM hxareas WHERE idarea = %1").arg(db.lit(idArea)));
    return r && !r->isEmpty();
}

bool HXModuleFolders::hasModule(const QString& idModulo) {
    if (!conn_ || !validModuleFileName(idModulo)) return false;
    ModuleDb db(conn_);
    const auto r = db.rows(QStringLiteral("SELECT idmodulo FROM hxmodules WHERE idmodulo = %1").arg(db.lit(idModulo)));
    return r && !r->isEmpty();
}

// The description, the names and the icon are read and checked before the transaction opens, so a
// bad ".mod" never touches the database.
bool HXModuleFolders::loadModule(const QString& modPath, const QString& alias, const QString& areaName) {
    if (!conn_) return fail(QStringLiteral("Sin conexión"));
    const QVariantMap mod = readModDescription(modPath);
    if (mod.isEmpty()) return false;
    const QString id = mod.value(QStringLiteral("name")).toString();
    const QString area = mod.value(QStringLiteral("area")).toString();
    const QString iconName = mod.value(QStringLiteral("icon")).toString();
    if (!validModuleId(id)) return fail(QStringLiteral("Identificador de módulo no válido: %1").arg(id));
    if (!validModuleFileName(area)) return fail(QStringLiteral("Identificador de área no válido: %1").arg(area));
    if (!iconName.isEmpty() && !validModuleFileName(iconName))
        return fail(QStringLiteral("Nombre de fichero no válido: %1").arg(iconName));
    const QString folder = QFileInfo(modPath).absolutePath();
    std::optional<QString> icon;
    QByteArray bytes;
    // An icon that is named but cannot be read is no failure: icon stays without a value and the
    // module is registered all the same.
    if (!iconName.isEmpty() && readBytes(QDir(folder).filePath(iconName), &bytes)) icon = decodeFile(iconName, bytes);

    LoadTransaction t(conn_);
    if (!t.began()) return fail(conn_->lastError());
    ModuleDb db(conn_);
    const auto areaRow = db.rows(QStringLiteral("SELECT idarea FROM hxareas WHERE idarea = %1").arg(db.lit(area)));
    if (!areaRow) return fail(db.error());
    // An area that already has a row keeps its description; areaName and the ".mod" text count
    // only when the area is created.
    if (areaRow->isEmpty()) {
        const QString areaDesc = !areaName.isEmpty()
                                     ? areaName
                                     : translateText(mod.value(QStringLiteral("areaname")).toString(), folder, id);
        if (!db.registerArea(area, areaDesc)) return fail(QStringLiteral("Error al crear el área:\n") + area);
    }
    const QString desc = !alias.isEmpty() ? alias : translateText(mod.value(QStringLiteral("alias")).toString(), folder, id);
    // The module row is written before the files, which are stored under its id.
    if (!db.registerModule(id, area, desc,
                           mod.value(QStringLiteral("version")).toString(), icon))
        return fail(QStringLiteral("Error registrando el módulo ") + id);
    if (!loadModuleFiles(id, folder)) return false;
    if (!t.commit()) return fail(conn_->lastError());
    log_ << QStringLiteral("* Carga finalizada.");
    return true;
}

QStringList HXModuleFolders::findModFiles(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QStringList{QStringLiteral("*.mod")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    // The iterator gives no fixed order, so sorting makes a batch load its modules in the same
    // order each time.
    found.sort();
    return found;
}

// Modules load in list order; the dependencies in their descriptions are not consulted. With no
// ".mod" found the result is true.
bool HXModuleFolders::loadModules(const QString& folder, const QStringList& modPaths) {
    const QStringList mods = modPaths.isEmpty() ? findModFiles(folder) : modPaths;
    for (const QString& m : mods) {
        // A relative path of a listing is joined to the chosen folder.
        const QString path = QFileInfo(m).isAbsolute() ? m : QDir(folder).filePath(m);
        // This message replaces the specific one in error_, which remains as the entry just before
        // it in log_.
        if (!loadModule(path)) return fail(QStringLiteral("Error al cargar el módulo:\n") + path);
    }
    return true;
}

bool HXModuleFolders::exportFolder(const QString& idModulo, const QString& folder, bool allReports) {
    if (folder.isEmpty()) return false;
    if (!conn_) return fail(QStringLiteral("Sin conexión"));
    if (!validModuleFileName(idModulo)) return fail(QStringLiteral("Identificador de módulo no válido: %1").arg(idModulo));
    ModuleDb db(conn_);
    const auto files = db.rows(
        QStringLiteral("SELECT nombre, contenido FROM hxfiles WHERE idmodulo = %1 ORDER BY nombre").arg(db.lit(idModulo)));
    if (!files) return fail(db.error());
    if (files->isEmpty()) return false;
    const QDir target(QDir(folder).filePath(idModulo));
    for (const char* sub : {"forms", "scripts", "queries", "tables", "reports", "translations"})
        if (!target.mkpath(QString::fromLatin1(sub))) return fail(QStringLiteral("No se puede crear %1").arg(target.filePath(QString::fromLatin1(sub))));
    log_.clear();
    // An empty value means the module folder itself, so membership has to be tested with
    // contains(), not by an empty result. The key is the last extension: "x.qs.py" is looked up as
    // ".py" and goes to scripts.
    static const QMap<QString, QString> places = {
        {".xml", ""},        {".mod", ""},         {".xpm", ""},      {".signatures", ""},   {".certificates", ""},
        {".checksum", ""},   {".ui", "forms"},     {".qs", "scripts"}, {".py", "scripts"},    {".qry", "queries"},
        {".mtd", "tables"},  {".kut", "reports"},  {".ts", "translations"}};
    bool ok = true;
    // A file that cannot be written sets ok to false but does not stop the export, so the
    // remaining files are still written.
    auto write = [&](const QString& path, const QString& name, const QString& text) {
        QByteArray bytes;
        // This is the test decodeFile makes on loading, applied to the first 1024 characters, so
        // the file is written in the encoding in which it will be read back.
        if (isUtf8Text(name, text.left(1024).toLatin1())) {
            bytes = text.toUtf8();
        } else {
            if (!latin9()->canEncode(text)) {
                ok = false;
                log_ << QStringLiteral("* Error: %1 tiene caracteres que no caben en ISO-8859-15.").arg(name);
                error_ = log_.last();
                return false;
            }
            bytes = latin9()->fromUnicode(text);
        }
        // QSaveFile puts the new content in place only at commit(), so a failed write leaves an
        // earlier file of that name intact.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            ok = false;
            log_ << QStringLiteral("Error abriendo fichero %1 para escritura").arg(name);
            error_ = log_.last();
            return false;
        }
        return true;
    };
    for (const XJRow& r : *files) {
        const QString name = ModuleDb::textOf(r.value(0));
        const QString text = ModuleDb::textOf(r.value(1));
        if (text.isEmpty()) continue;
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot < 0 ? QString() : name.mid(dot);
        const bool report = allReports && (ext == QLatin1String(".ar") || ext == QLatin1String(".jrxml") ||
                                           ext == QLatin1String(".svg"));
        // The name comes from the database and becomes part of a path, so it is checked here as
        // well.
        if ((!places.contains(ext) && !report) || !validModuleFileName(name)) {
            log_ << QStringLiteral("* Omitiendo ") + name + QLatin1Char('.');
            continue;
        }
        const QString sub = report ? QStringLiteral("reports") : places.value(ext);
        if (write(sub.isEmpty() ? target.filePath(name) : target.filePath(sub + QLatin1Char('/') + name), name, text))
            log_ << QStringLiteral("* Exportando ") + name + QLatin1Char('.');
    }
    const auto info = db.rows(QStringLiteral("SELECT descripcion, idarea, version, icono FROM hxmodules WHERE idmodulo = %1")
                                  .arg(db.lit(idModulo)));
    if (info && !info->isEmpty()) {
        const XJRow& m = info->first();
        const QString xpm = idModulo + QStringLiteral(".xpm");
        // The icon and the ".mod" are rebuilt from the hxmodules row only when the folder has
        // none, whether from the loop above or from an earlier export.
        if (!QFileInfo::exists(target.filePath(xpm)) &&
            write(target.filePath(xpm), xpm, ModuleDb::textOf(m.value(3))))
            log_ << QStringLiteral("* Exportando ") + xpm + QStringLiteral(" (Regenerado).");
        const QString modName = idModulo + QStringLiteral(".mod");
        if (!QFileInfo::exists(target.filePath(modName))) {
            const QString area = ModuleDb::textOf(m.value(1));
            const QString areaDesc =
                db.value(QStringLiteral("SELECT descripcion FROM hxareas WHERE idarea = %1").arg(db.lit(area))).value_or(area);
            const QString version = ModuleDb::textOf(m.value(2));
            // The descriptions are wrapped in the marker that translateText looks for, so a later
            // load can translate them, and the icon entry names the file written above.
            const QString text =
                QStringList{QStringLiteral("<!DOCTYPE MODULE>"), QStringLiteral("<MODULE>"),
                            QStringLiteral("<name>%1</name>").arg(idModulo),
                            QStringLiteral("<alias>QT_TRANSLATE_NOOP(\"HXWidgetApplication\",\"%1\")</alias>")
                                .arg(ModuleDb::textOf(m.value(0))),
                            QStringLiteral("<area>%1</area>").arg(area),
                            QStringLiteral("<areaname>QT_TRANSLATE_NOOP(\"HXWidgetApplication\",\"%1\")</areaname>").arg(areaDesc),
                            QStringLiteral("<version>%1</version>").arg(version),
                            QStringLiteral("<icon>%1</icon>").arg(xpm), QStringLiteral("<hxversion>%1</hxversion>").arg(version),
                            QStringLiteral("<description>%1</description>").arg(idModulo), QStringLiteral("</MODULE>")}
                    .join(QLatin1Char('\n'));
            if (write(target.filePath(modName), modName, text))
                log_ << QStringLiteral("* Generando ") + modName + QStringLiteral(" (Regenerado).");
        }
    }
    log_ << QStringLiteral("* Exportación finalizada.");
    // The closing log line appears after failed files too; the result is what tells the two apart.
    return ok;
}

}  // namespace corvane
