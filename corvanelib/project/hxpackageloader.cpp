/*
 * Loads a package of modules into the database and keeps a record of each load, against which
 * later local edits can be found. The package is read strictly forward: sections are skipped, then
 * come the modules definition, the files definition, and the data of each file in the order of
 * that definition, so each read must match what the package holds. After the load, registerUpdate
 * stores both definitions in hxupdates. localChanges later compares the stored files definition
 * with one built from the current rows, and loadVelmikPackage asks the user before it overwrites
 * any differences.
 */
#include "project/hxpackageloader.h"

#include "core/xmltree.h"
#include "core/logging.h"
#include "core/userprompt.h"
#include "cursor/hxutil.h"
#include "metadata/hxmanager.h"
#include "project/kzunpacker.h"
#include "project/moduledb.h"
#include "project/project.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QTextCodec>

namespace corvane {

namespace {

const Logger& logger() { return Logger::get(QStringLiteral("main.HXPackageLoader")); }

const QString kReaderErrors = QStringLiteral("Hubo los siguientes errores al intentar cargar los módulos:");
const QString kFilesDefXml = QStringLiteral("Error XML al intentar cargar la definición de los ficheros.");

// A missing child and an empty one both give an empty string, and the callers treat the two alike.
QString childText(const QDomElement& e, const char* tag) { return e.firstChildElement(QString::fromLatin1(tag)).text(); }

// The digest depends on the encoding and the letter case: "ñ" is hashed as the single byte F1, and
// the hex digits are upper case. diffXmlFilesDef compares digests as plain strings, so another
// form would make unchanged files look modified.
QString sha1Latin9(const QString& text) {
    const QByteArray bytes = QTextCodec::codecForName("ISO-8859-15")->fromUnicode(text);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper());
}

QString readerErrors(const KZUnpacker& reader) {
    QString text = kReaderErrors + QLatin1Char('\n');
    for (const QString& m : reader.errorMessages()) text += m + QLatin1Char('\n');
    return text;
}

}  // namespace

// conn_ may remain null when the project has no connection; loadPackage, ensureTable and
// localChanges test for that.
HXPackageLoader::HXPackageLoader(XJConnection* conn, QObject* parent)
    : QObject(parent), conn_(conn), interactive_(UserPrompt::get().localDesktop()) {
    if (!conn_)
        conn_ = projectConnection();
}

// Returning false lets callers write "return fail(...)" or "... || fail(...)".
bool HXPackageLoader::fail(const QString& text) {
    error_ = text;
    log_ << text;
    return false;
}

// These are the names whose text gets a checksum in xmlFilesDefBd. ".qs.py" needs its own entry,
// because such a name does not end in ".qs".
bool HXPackageLoader::textPacking(const QString& name) {
    for (const char* ext : {".ui", ".qry", ".kut", ".jrxml", ".ar", ".mtd", ".ts", ".qs", ".qs.py", ".xml", ".xpm", ".svg"})
        if (name.endsWith(QLatin1String(ext))) return true;
    return false;
}

// A ".qs" name passes this test and textPacking, so its entry lists both a text and a binary.
bool HXPackageLoader::binaryPacking(const QString& name) { return name.endsWith(QLatin1String(".qs")); }

// Creating a table takes an HXManager. Without one the method can only report whether the table is
// already there, and without a connection it gives false.
bool HXPackageLoader::ensureTable(const QString& name) {
    auto* mgr = conn_ ? qobject_cast<HXManager*>(conn_->manager()) : nullptr;
    if (!mgr) return conn_ && conn_->existsTable(name);
    if (mgr->existsTable(name, false)) return true;
    return mgr->createSystemTable(name) != nullptr;
}

// An empty result stands for several cases: no table, no row, an empty value or a failed query.
QString HXPackageLoader::projectName() {
    if (!ensureTable(QStringLiteral("hxsettings"))) return QString();
    ModuleDb db(conn_);
    return db.value(QStringLiteral("SELECT valor FROM hxsettings WHERE hxkey = %1").arg(db.lit(QStringLiteral("projectname"))))
        .value_or(QString());
}

// Equal names pass, two empty ones included. A named package loaded into a database without a name
// gives the database its name. What is left, two different names or a nameless package against a
// named database, needs the user's consent.
bool HXPackageLoader::checkProjectName(const QString& name) {
    const QString installed = projectName();
    if (name == installed) return true;
    ModuleDb db(conn_);
    if (!name.isEmpty() && installed.isEmpty()) {
        const QString k = db.lit(QStringLiteral("projectname"));
        // The installed name can be empty because the row is missing or because its value is
        // empty, so the row itself is looked up to choose between insert and update.
        const auto row = db.rows(QStringLiteral("SELECT hxkey FROM hxsettings WHERE hxkey = %1").arg(k));
        if (!row) return fail(db.error());
        return row->isEmpty() ? db.exec(QStringLiteral("INSERT INTO hxsettings (hxkey, valor) VALUES (%1, %2)").arg(k, db.lit(name)))
                              : db.exec(QStringLiteral("UPDATE hxsettings SET valor = %2 WHERE hxkey = %1").arg(k, db.lit(name)));
    }
    QString text = QStringLiteral("¡¡ CUIDADO !! POSIBLE INCOHERENCIA EN LOS MÓDULOS\n\n") +
                   QStringLiteral("Está intentando cargar un proyecto o rama de módulos cuyo\n") +
                   QStringLiteral("nombre difiere del instalado actualmente en la base de datos.\n") +
                   QStringLiteral("Es posible que la estructura de los módulos que quiere cargar\n") +
                   QStringLiteral("sea completamente distinta a la instalada actualmente, y si continua\n") +
                   QStringLiteral("podría dañar el código, datos y la estructura de tablas de Talmir.\n\n") +
                   QStringLiteral("- Nombre del proyecto instalado: %1\n").arg(installed) +
                   QStringLiteral("- Nombre del proyecto a cargar: %1\n\n").arg(name) + QStringLiteral("\n\n");
    // With nobody to ask, a mismatch is refused, and the warning becomes the error text.
    if (!interactive_) {
        logger().debug(text);
        return fail(text);
    }
    text += QStringLiteral("¿Desea continuar?");
    // No is the default button, so consent takes a deliberate choice.
    return UserPrompt::get().question(nullptr, QStringLiteral("Velmik"), text, QMessageBox::No | QMessageBox::Yes,
                                      QMessageBox::No, QMessageBox::Warning) == QMessageBox::Yes;
}

// Reads one section and registers a module for each child element, whatever its tag. The icon is
// not set here; it arrives later as an ".xpm" entry handled by registerFile.
bool HXPackageLoader::loadModulesDef(KZUnpacker& reader) {
    const QString text = reader.getText();
    if (!reader.lastOk()) return fail(readerErrors(reader));
    QDomDocument doc;
    if (!setDomContent(doc, text)) return fail(QStringLiteral("Error XML al intentar cargar la definición de los módulos."));
    const QDomElement root = doc.documentElement();
    // The name is checked before any area or module is registered. As this runs inside
    // loadPackage's transaction, a project name stored here belongs to the same unit as the
    // modules.
    if (!checkProjectName(root.attribute(QStringLiteral("projectname")))) return false;
    ModuleDb db(conn_);
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString id = childText(e, "name");
        const QString area = childText(e, "area");
        // The ids are checked before they are registered. The descriptions lose their translation
        // marker but are not translated, unlike in HXModuleFolders::loadModule, which has the
        // module's catalogue at hand.
        if (!validModuleId(id) || !validModuleFileName(area) ||
            !db.registerArea(area, untranslated(childText(e, "areaname"))) ||
            !db.registerModule(id, area, untranslated(childText(e, "alias")), childText(e, "version")))
            return fail(QStringLiteral("Error registrando el módulo") + QLatin1Char(' ') + id);
    }
    return true;
}

// Consumes the data of one entry from the reader and stores it. The reads depend on the entry's
// tags, text before binary; reading too much or too little would give the next entry the wrong
// data. It reports just false, and loadFilesDef composes the message.
bool HXPackageLoader::registerFile(const QDomElement& entry, KZUnpacker& reader) {
    const QString name = childText(entry, "name");
    const QString module = childText(entry, "module");
    if (!validModuleFileName(name) || !validModuleId(module)) return false;
    ModuleDb db(conn_);
    // An icon goes to the module's row, not to hxfiles, which is why xmlFilesDefBd lists icons
    // from hxmodules.
    if (name.endsWith(QLatin1String(".xpm"))) {
        const QString icon = reader.getText();
        if (!reader.lastOk()) return false;
        // An UPDATE that matches no row still succeeds in SQL, so the module is looked up first to
        // make an icon for an unknown module an error.
        const auto found = db.rows(QStringLiteral("SELECT idmodulo FROM hxmodules WHERE idmodulo = %1").arg(db.lit(module)));
        if (!found || found->isEmpty()) return false;
        return db.exec(QStringLiteral("UPDATE hxmodules SET icono = %2 WHERE idmodulo = %1").arg(db.lit(module), db.textLit(icon)));
    }
    // No value means that the package carries no text for this file, which differs from an empty
    // text: an insert then writes NULL, and an update leaves contenido alone.
    std::optional<QString> text;
    if (!childText(entry, "text").isEmpty()) {
        text = reader.getText();
        if (!reader.lastOk()) return false;
    }
    if (!childText(entry, "binary").isEmpty()) {
        // The binary is read and dropped, because the reader has to move past it to reach the next
        // entry's data.
        reader.getBinary();
        if (!reader.lastOk()) return false;
    }
    const auto found = db.rows(QStringLiteral("SELECT nombre FROM hxfiles WHERE nombre = %1").arg(db.lit(name)));
    if (!found) return false;
    // The checksum is taken from the package as given, not computed from the text.
    const QString sha = childText(entry, "shatext");
    if (found->isEmpty())
        return db.exec(QStringLiteral("INSERT INTO hxfiles (nombre, idmodulo, sha, contenido, bloqueo) VALUES (%1, %2, %3, %4, %5)")
                           .arg(db.lit(name), db.lit(module), db.lit(sha), text ? db.textLit(*text) : QStringLiteral("NULL"),
                                db.lit(true, QStringLiteral("unlock"))));
    // The old text is replaced without the backup row that HXModuleFolders::storeFile makes; on
    // the path through loadVelmikPackage the user is asked about local changes beforehand.
    QString sql = QStringLiteral("UPDATE hxfiles SET idmodulo = %1, sha = %2").arg(db.lit(module), db.lit(sha));
    if (text) sql += QStringLiteral(", contenido = %1").arg(db.textLit(*text));
    // arg applies to this last piece alone, so a "%1" inside the file text already in sql is left
    // untouched.
    return db.exec(sql + QStringLiteral(" WHERE nombre = %1").arg(db.lit(name)));
}

bool HXPackageLoader::loadFilesDef(KZUnpacker& reader) {
    const QString text = reader.getText();
    if (!reader.lastOk()) return fail(readerErrors(reader));
    QDomDocument doc;
    if (!setDomContent(doc, text)) return fail(kFilesDefXml);
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = childText(e, "name");
        // Nothing is read for these entries, so the reader stays at the data of the next one.
        // Elements without a name, such as the checksum totals that xmlFilesDefBd writes, are
        // passed over here.
        if (name.isEmpty() || childText(e, "skip") == QLatin1String("true")) continue;
        if (!registerFile(e, reader)) {
            QString message = QStringLiteral("Error registrando el fichero") + QLatin1Char(' ') + name;
            // Reader messages are added when there are some; without them the cause lies in the
            // entry or in the database.
            if (!reader.errorMessages().isEmpty()) message += QLatin1Char('\n') + readerErrors(reader);
            return fail(message);
        }
    }
    return true;
}

// The caller gets true only when the modules are stored and the load is recorded.
bool HXPackageLoader::loadPackage(const QString& path) {
    if (!conn_) return fail(QStringLiteral("Sin conexión"));
    KZUnpacker reader(path);
    if (!reader.errorMessages().isEmpty()) return fail(readerErrors(reader));
    // Three sections precede the modules definition. registerUpdate skips the same number, so the
    // two must stay in step.
    for (int i = 0; i < 3; ++i) reader.jump();
    if (!reader.lastOk()) return fail(readerErrors(reader));
    // Tables are created outside the load's transaction.
    if (!ensureTable(QStringLiteral("hxsettings")) || !ensureTable(QStringLiteral("hxupdates")))
        return fail(QStringLiteral("No se pueden crear las tablas hxsettings y hxupdates"));
    LoadTransaction t(conn_);
    if (!t.began()) return fail(conn_->lastError());
    // The order is fixed twice over: the reader meets the modules definition first, and the icon
    // entries need the module rows to exist.
    if (!loadModulesDef(reader) || !loadFilesDef(reader)) return false;
    if (!t.commit()) return fail(conn_->lastError());
    // This comes after the commit and has a transaction of its own, so a failure here makes the
    // result false without undoing the loaded modules.
    return registerUpdate(path);
}

// Puts the dialogs around loadPackage: a general warning when warn is set and a desktop is
// present, then the question about local changes, then the outcome.
bool HXPackageLoader::loadVelmikPackage(const QString& path, bool warn) {
    UserPrompt& prompt = UserPrompt::get();
    if (warn && interactive_) {
        const QString text = QStringLiteral("Asegúrese de tener una copia de seguridad de todos los datos\n") +
                             QStringLiteral("y de que  no hay ningun otro  usuario conectado a la base de\n") +
                             QStringLiteral("datos mientras se realiza la carga.\n\n") + QStringLiteral("\n\n") +
                             QStringLiteral("¿Desea continuar?");
        if (prompt.question(nullptr, QStringLiteral("AVISO"), text, QMessageBox::No | QMessageBox::Yes, QMessageBox::No,
                            QMessageBox::Warning) != QMessageBox::Yes)
            return false;
    }
    // The comparison has to come before the load, which overwrites the texts it looks at and
    // records a new definition.
    const QVariantMap changes = localChanges();
    if (changes.value(QStringLiteral("size")).toInt() > 0 && !warnLocalChanges(changes)) return false;
    if (!loadPackage(path)) {
        prompt.critical(nullptr, QStringLiteral("Error"), error_);
        prompt.critical(nullptr, QStringLiteral("Error"), QStringLiteral("No se ha podido realizar la carga de los módulos."));
        return false;
    }
    prompt.information(nullptr, QStringLiteral("Carga de módulos"), QStringLiteral("La carga de módulos se ha realizado con éxito."));
    return true;
}

// Opens the package a second time, because the reader used for the load has already passed the two
// definitions. They are stored as raw text, and localChanges parses the files definition again
// later.
bool HXPackageLoader::registerUpdate(const QString& path) {
    if (path.isEmpty()) return false;
    KZUnpacker reader(path);
    if (!reader.errorMessages().isEmpty()) return fail(readerErrors(reader));
    for (int i = 0; i < 3; ++i) reader.jump();
    const QString modulesDef = reader.getText();
    const QString filesDef = reader.getText();
    if (!reader.lastOk()) return fail(readerErrors(reader));
    if (!ensureTable(QStringLiteral("hxupdates"))) return fail(QStringLiteral("No se puede crear la tabla hxupdates"));
    // Taken from hxfiles after the load has been committed, so it covers the new checksums.
    const QString sha = calculateShaGlobal();
    ModuleDb db(conn_);
    LoadTransaction t(conn_);
    // Date and time come from one reading of the clock, so they cannot fall on different sides of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // The UPDATE has no WHERE clause: it clears the flag on all earlier rows before the new row is
    // inserted with it. Both share a transaction, so a failure cannot leave the table without a
    // current row that it had before.
    if (!t.began() || !db.exec(QStringLiteral("UPDATE hxupdates SET actual = %1").arg(db.lit(false, QStringLiteral("bool")))) ||
        !db.exec(QStringLiteral("INSERT INTO hxupdates (actual, fecha, hora, nombre, modulesdef, filesdef, shaglobal) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                     .arg(db.lit(true, QStringLiteral("bool")), db.lit(now.date(), QStringLiteral("date")),
                          db.lit(now.toString(QStringLiteral("hh:mm:ss")), QStringLiteral("time")), db.lit(path),
                          db.textLit(modulesDef), db.textLit(filesDef), db.lit(sha))))
        return fail(db.error().isEmpty() ? conn_->lastError() : db.error());
    return t.commit() || fail(conn_->lastError());
}

// Chains the sha column in name order: for the values A and B the result is sha1(sha1(A) + B). The
// order therefore matters, and rows with an empty sha count too, as each adds another round of
// hashing. No rows, or a failed query, give an empty string.
QString HXPackageLoader::calculateShaGlobal() {
    ModuleDb db(conn_);
    const auto rows = db.rows(QStringLiteral("SELECT sha FROM hxfiles ORDER BY nombre"));
    if (!rows) return QString();
    QString v;
    bool first = true;
    for (const XJRow& r : *rows) {
        const QString sha = ModuleDb::textOf(r.value(0));
        v = HXUtil::sha1(first ? sha : v + sha);
        first = false;
    }
    return v;
}

// Describes the current database in the shape of a package's files definition, so that
// localChanges can compare the two. The checksums are computed from the contents rather than taken
// from the sha column, so an edit that left that column alone still shows.
QString HXPackageLoader::xmlFilesDefBd() {
    QDomDocument doc(QStringLiteral("files_def"));
    QDomElement root = doc.createElement(QStringLiteral("files"));
    doc.appendChild(root);
    auto add = [&doc](QDomElement parent, const QString& tag, const QString& text) {
        QDomElement e = doc.createElement(tag);
        e.appendChild(doc.createTextNode(text));
        parent.appendChild(e);
    };
    QString shaSum, shaSumTxt, shaSumBin;
    // sum starts empty, so the first step hashes the first checksum alone; each later step hashes
    // the total so far followed by the next checksum.
    auto chain = [](QString& sum, const QString& sha) { sum = HXUtil::sha1(sum + sha); };
    ModuleDb db(conn_);
    // Backup rows (no sha) are not module files.
    const auto files = db.rows(QStringLiteral("SELECT idmodulo, nombre, contenido FROM hxfiles WHERE NOT idmodulo = %1 "
                                              "AND NOT sha = '' ORDER BY idmodulo, nombre")
                                   .arg(db.lit(QStringLiteral("sys"))));
    for (const XJRow& r : files.value_or(XJRows())) {
        const QString module = ModuleDb::textOf(r.value(0)), name = ModuleDb::textOf(r.value(1));
        const QString sha = sha1Latin9(ModuleDb::textOf(r.value(2)));
        QDomElement f = doc.createElement(QStringLiteral("file"));
        root.appendChild(f);
        add(f, QStringLiteral("module"), module);
        add(f, QStringLiteral("name"), name);
        // Other stored names, ".mod" for example, get an entry with module and name but no
        // checksum.
        if (textPacking(name)) {
            add(f, QStringLiteral("text"), name);
            add(f, QStringLiteral("shatext"), sha);
            chain(shaSum, sha);
            chain(shaSumTxt, sha);
        }
        // The compiled form of a script is not kept here: no binary checksum.
        if (binaryPacking(name)) add(f, QStringLiteral("binary"), name + QStringLiteral(".qso"));
    }
    // Icons live in hxmodules, so each module contributes one entry named after its id, with the
    // ending ".xpm".
    const auto mods = db.rows(QStringLiteral("SELECT idmodulo, icono FROM hxmodules WHERE NOT idmodulo = %1 ORDER BY idmodulo")
                                  .arg(db.lit(QStringLiteral("sys"))));
    for (const XJRow& r : mods.value_or(XJRows())) {
        const QString module = ModuleDb::textOf(r.value(0));
        const QString sha = sha1Latin9(ModuleDb::textOf(r.value(1)));
        QDomElement f = doc.createElement(QStringLiteral("file"));
        root.appendChild(f);
        add(f, QStringLiteral("module"), module);
        add(f, QStringLiteral("name"), module + QStringLiteral(".xpm"));
        add(f, QStringLiteral("text"), module + QStringLiteral(".xpm"));
        add(f, QStringLiteral("shatext"), sha);
        chain(shaSum, sha);
        chain(shaSumTxt, sha);
    }
    // No step adds to shaSumBin, so it is written empty, and the other two totals are equal. These
    // elements have no name child, so filesDefToArray skips them.
    add(root, QStringLiteral("shasum"), shaSum);
    add(root, QStringLiteral("shasumtxt"), shaSumTxt);
    add(root, QStringLiteral("shasumbin"), shaSumBin);
    return doc.toString(2);
}

// Turns the list into a map by file name for the lookups of diffXmlFilesDef; if a name occurs
// twice, the later entry wins.
QVariantMap HXPackageLoader::filesDefToArray(const QDomDocument& doc) {
    QVariantMap out;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = childText(e, "name");
        if (name.isEmpty()) continue;
        out.insert(name, QVariantMap{{QStringLiteral("name"), name},
                                     {QStringLiteral("module"), childText(e, "module")},
                                     {QStringLiteral("shatext"), childText(e, "shatext")},
                                     {QStringLiteral("shabinary"), childText(e, "shabinary")}});
    }
    return out;
}

// Gives one record per differing file and the number of them under "size". "del" means found on
// the old side only, "new" on the new side only. As localChanges passes the database as the old
// side, "del" there is a file that the recorded package does not list.
QVariantMap HXPackageLoader::diffXmlFilesDef(const QVariantMap& oldSide, const QVariantMap& newSide) {
    QVariantMap changes;
    // Six fields joined by "@": name, state, old text and binary sums, new text and binary sums. A
    // changed text without binary sums gives "a.qs@mod@AA@@BB@", which reportChanges splits again
    // by position.
    auto record = [](const QString& name, const char* state, const QVariantMap& o, const QVariantMap& n) {
        return QStringList{name,
                           QString::fromLatin1(state),
                           o.value(QStringLiteral("shatext")).toString(),
                           o.value(QStringLiteral("shabinary")).toString(),
                           n.value(QStringLiteral("shatext")).toString(),
                           n.value(QStringLiteral("shabinary")).toString()}
            .join(QLatin1Char('@'));
    };
    for (auto it = oldSide.cbegin(); it != oldSide.cend(); ++it) {
        const QVariantMap o = it.value().toMap();
        if (!newSide.contains(it.key())) {
            changes.insert(it.key(), record(it.key(), "del", o, QVariantMap()));
            continue;
        }
        const QVariantMap n = newSide.value(it.key()).toMap();
        const QString ob = o.value(QStringLiteral("shabinary")).toString(), nb = n.value(QStringLiteral("shabinary")).toString();
        const bool textDiffers = o.value(QStringLiteral("shatext")) != n.value(QStringLiteral("shatext"));
        // Binary sums count only when both sides have one. xmlFilesDefBd writes none, so a looser
        // test would report each script whose package entry has a binary sum.
        const bool binaryDiffers = !ob.isEmpty() && !nb.isEmpty() && ob != nb;
        if (textDiffers || binaryDiffers) changes.insert(it.key(), record(it.key(), "mod", o, n));
    }
    for (auto it = newSide.cbegin(); it != newSide.cend(); ++it)
        if (!oldSide.contains(it.key())) changes.insert(it.key(), record(it.key(), "new", QVariantMap(), it.value().toMap()));
    // The count is taken before the "size" key goes in, otherwise it would be one too high.
    const int size = changes.size();
    changes.insert(QStringLiteral("size"), size);
    return changes;
}

QVariantMap HXPackageLoader::localChanges() {
    const QVariantMap none{{QStringLiteral("size"), 0}};
    if (!conn_ || !ensureTable(QStringLiteral("hxupdates"))) return none;
    ModuleDb db(conn_);
    const std::optional<QString> logged =
        db.value(QStringLiteral("SELECT filesdef FROM hxupdates WHERE actual = %1").arg(db.lit(true, QStringLiteral("bool"))));
    // With no recorded load there is nothing to compare with, so a first load raises no question
    // about local changes.
    if (!logged) return none;
    QDomDocument newDoc, oldDoc;
    // A recorded definition that does not parse is shown to the user and then treated as no
    // changes, so the load can go on.
    if (!setDomContent(newDoc, *logged)) {
        UserPrompt::get().critical(nullptr, QStringLiteral("Error"), kFilesDefXml);
        return none;
    }
    // The old side is the database as it stands and the new side the recorded package. For an
    // edited file, the old sum is therefore that of the edited text.
    setDomContent(oldDoc, xmlFilesDefBd());
    return diffXmlFilesDef(filesDefToArray(oldDoc), filesDefToArray(newDoc));
}

// Lists the changes in name order, with the text sums only (fields 2 and 4). The "size" entry is a
// number, not a record, and is passed over; a value with fewer than six fields is skipped before
// it is indexed.
QString HXPackageLoader::reportChanges(const QVariantMap& changes) {
    QString out;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.key() == QLatin1String("size")) continue;
        const QStringList f = it.value().toString().split(QLatin1Char('@'));
        if (f.size() < 6) continue;
        out += QStringLiteral("Nombre: %1 \n").arg(f[0]) + QStringLiteral("Estado: %1 \n").arg(f[1]) +
               QStringLiteral("ShaOldTxt: %1 \n").arg(f[2]) + QStringLiteral("ShaNewTxt: %1 \n").arg(f[4]) +
               QString(43, QLatin1Char('#')) + QLatin1Char('\n');
    }
    return out;
}

// True means that the load may go on. A map without "size" counts as zero changes, and Cancel is
// the default answer.
bool HXPackageLoader::warnLocalChanges(const QVariantMap& changes) {
    if (changes.value(QStringLiteral("size")).toInt() == 0) return true;
    const QString text = QStringLiteral("¡¡ CUIDADO !! DETECTADOS CAMBIOS LOCALES\n\n") +
                         QStringLiteral("Se han detectado cambios locales en los módulos desde\n") +
                         QStringLiteral("la última actualización/instalación de un paquete de módulos.\n") +
                         QStringLiteral("Si continua es posible que estos cambios sean sobreescritos por\n") +
                         QStringLiteral("los cambios que incluye el paquete que quiere cargar.\n\n") + QStringLiteral("\n\n") +
                         QStringLiteral("Registro de cambios") + QLatin1Char('\n') + reportChanges(changes) +
                         QStringLiteral("¿Que desea hacer?");
    return UserPrompt::get().question(nullptr, QStringLiteral("Detectados cambios locales"), text,
                                      QMessageBox::Cancel | QMessageBox::Ok, QMessageBox::Cancel,
                                      QMessageBox::Warning) == QMessageBox::Ok;
}

}  // namespace corvane
