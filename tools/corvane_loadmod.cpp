// corvane-loadmod DATABASE MODULE_FOLDER [DRIVER_ALIAS]
//
// Stores a module folder (its description <id>.mod, the action file, the main
// form and every file of forms/, scripts/, queries/, reports/, tables/ and
// translations/) in the database: the area and module rows and one hxfiles row
// per file with the SHA-1 of its text. Rows of the module are replaced, in one
// transaction. The system tables are created when missing.
#include "core/logging.h"
#include "core/xmltree.h"
#include "cursor/hxutil.h"
#include "metadata/hxmanager.h"
#include "sql/xjconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <cstdio>

using namespace corvane;

namespace {

// Prints the message to stderr and returns 1, so main can report an error and exit in one
// statement. Once the transaction is open, the return value is ignored and only the message is
// used, because main still has to roll back before it exits.
int fail(const QString& text) {
    std::fprintf(stderr, "corvane-loadmod: %s\n", text.toUtf8().constData());
    return 1;
}

// UTF-8 when the bytes are valid UTF-8, else ISO-8859-15.
QString decode(const QByteArray& bytes) {
    // The converter state counts the invalid sequences. One is enough to decode the whole buffer
    // again, so a text never mixes both encodings: in the bytes of "España" with ñ as F1, the "a"
    // after F1 breaks the UTF-8 sequence and the fallback reads ñ.
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0) return text;
    return QTextCodec::codecForName("ISO-8859-15")->toUnicode(bytes);
}

// The flag tells an unreadable file from an empty one, since both give an empty string.
QString readText(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? decode(f.readAll()) : QString();
}

// Takes the second literal out of a translation macro: QT_TRANSLATE_NOOP("MetaData","Clientes")
// gives Clientes. Text without the macro is only trimmed.
QString plainText(const QString& text) {
    static const QRegularExpression wrapper(QStringLiteral("QT_TRANSLATE_NOOP\\(\\s*\"[^\"]*\"\\s*,\\s*\"([^\"]*)\"\\s*\\)"));
    const QRegularExpressionMatch m = wrapper.match(text);
    return m.hasMatch() ? m.captured(1) : text.trimmed();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as an argument, so 3 or 4 means two or three given by the user.
    // Wrong usage exits with 2, other failures with 1.
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "uso: corvane-loadmod BASEDEDATOS CARPETA_DEL_MODULO [DRIVER]\n");
        return 2;
    }
    const QString database = args.at(1);
    const QDir folder(args.at(2));
    const QString driver = args.size() == 4 ? args.at(3) : QStringLiteral("SQLite3");

    const QStringList mods = folder.entryList(QStringList{QStringLiteral("*.mod")}, QDir::Files);
    if (mods.size() != 1) return fail(QStringLiteral("%1 debe tener una descripción de módulo (.mod)").arg(folder.path()));
    const std::optional<XmlElement> mod = load2xml(folder.filePath(mods.first()));
    if (!mod) return fail(QStringLiteral("no se puede leer %1").arg(mods.first()));
    const QString id = mod->findtext(QStringLiteral("name")).trimmed();
    const QString area = mod->findtext(QStringLiteral("area")).trimmed();
    // The id becomes part of the file names looked up below, so a slash or ".." is refused to keep
    // those paths inside the module folder.
    if (id.isEmpty() || area.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1String("..")))
        return fail(QStringLiteral("la descripción del módulo necesita name y area válidos"));

    // Files: the action file, the main form and the files of the known sub-folders.
    QStringList paths;
    // Both files are optional: one that doesn't exist is skipped without a message.
    for (const QString& own : {id + QStringLiteral(".xml"), id + QStringLiteral(".ui")})
        if (QFileInfo(folder.filePath(own)).isFile()) paths << folder.filePath(own);
    for (const char* sub : {"forms", "scripts", "queries", "reports", "tables", "translations"}) {
        QDirIterator it(folder.filePath(QString::fromLatin1(sub)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) paths << it.next();
    }
    // The directory iterator promises no order; sorting makes the files go in the same order on
    // each run.
    paths.sort();

    // Registered before the connection is created, because the connection's manager is cast to
    // HXManager below. With a manager of another type the cast gives null and no table is created
    // here.
    HXManager::registerFactory();
    if (!QDir(HXManager::systemTablesDir()).exists()) HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SOURCE_TABLES));
    XJConnection conn(database, QString(), QString(), QString(), QString(), driver);
    if (!conn.isOpen()) return fail(QStringLiteral("no se puede abrir %1").arg(database));
    if (auto* mgr = qobject_cast<HXManager*>(conn.manager()))
        for (const char* t : {"hxareas", "hxmodules", "hxfiles"}) mgr->createSystemTable(QString::fromLatin1(t));

    QString icon;
    // An icon that can't be read doesn't stop the load: the module row gets an empty icon.
    if (const QString iconName = mod->findtext(QStringLiteral("icon")).trimmed(); !iconName.isEmpty()) {
        bool ok = false;
        icon = readText(folder.filePath(iconName), &ok);
    }
    std::unique_ptr<XJSqlStatement> cur = conn.cursor();
    // Prints the database error and returns false, so the && chain below stops at the first
    // statement that fails.
    auto run = [&](const QString& sql, const QVariantList& params) {
        if (cur->execute(sql, params)) return true;
        fail(cur->lastError());
        return false;
    };
    if (!conn.transaction()) return fail(conn.lastError());
    // The area row is replaced too, so its description comes from the module loaded last. Deleting
    // all of the module's file rows also drops files that are no longer in the folder.
    bool ok = run(QStringLiteral("DELETE FROM hxareas WHERE idarea = ?1"), {area}) &&
              run(QStringLiteral("INSERT INTO hxareas (idarea, descripcion, bloqueo) VALUES (?1, ?2, ?3)"),
                  {area, plainText(mod->findtext(QStringLiteral("areaname"))), true}) &&
              run(QStringLiteral("DELETE FROM hxfiles WHERE idmodulo = ?1"), {id}) &&
              run(QStringLiteral("DELETE FROM hxmodules WHERE idmodulo = ?1"), {id}) &&
              run(QStringLiteral("INSERT INTO hxmodules (idarea, idmodulo, descripcion, version, icono, bloqueo) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                  {area, id, plainText(mod->findtext(QStringLiteral("alias"))),
                   mod->findtext(QStringLiteral("version")).trimmed(), icon, true});
    int stored = 0;
    for (const QString& path : paths) {
        if (!ok) break;
        bool read = false;
        const QString text = readText(path, &read);
        if (!read) {
            fail(QStringLiteral("no se puede leer %1").arg(path));
            ok = false;
            break;
        }
        // Only the bare file name is stored: forms/clientes.ui becomes clientes.ui. The hash is
        // taken from the decoded text, the same string that goes into the row, not from the bytes
        // on disk.
        ok = run(QStringLiteral("INSERT INTO hxfiles (idmodulo, nombre, sha, contenido, bloqueo) VALUES (?1, ?2, ?3, ?4, ?5)"),
                 {id, QFileInfo(path).fileName(), HXUtil::sha1(text), text, true});
        ++stored;
    }
    // The rollback also undoes the deletes, so after a failure the rows stored earlier for this
    // module are still there.
    if (!ok) {
        conn.rollbackTransaction();
        return 1;
    }
    if (!conn.commitTransaction()) return fail(conn.lastError());
    std::printf("Módulo %s (área %s): %d ficheros guardados en %s\n", id.toUtf8().constData(), area.toUtf8().constData(),
                stored, database.toUtf8().constData());
    return 0;
}
