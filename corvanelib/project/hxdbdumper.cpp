/*
 * Backs up a database to disk under one path stem, fileName_. dumpDatabase picks the way by driver
 * name: PostgreSQL and MySQL run their own tool through launchProc and fall back to CSV files if
 * that fails, while other drivers go straight to CSV, with a file copy added for SQLite. Tool
 * output passes through addLog to the log list, the logger and a signal, and the outcome is kept
 * in ok_ and msg_. dumpDatabase checks that there is a connection before it calls the engine
 * methods, which use conn_ unchecked.
 */
#include "project/hxdbdumper.h"

#include "core/logging.h"
#include "core/userprompt.h"
#include "project/moduledb.h"
#include "project/project.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextCodec>

#include <sqlite3.h>

namespace corvane {

namespace {
const Logger& log() { return Logger::get(QStringLiteral("main.HXDbDumper")); }

QString exe(const char* name) {
#ifdef Q_OS_WIN
    return QString::fromLatin1(name) + QStringLiteral(".exe");
#else
    return QString::fromLatin1(name);
#endif
}

QString toolMissing(const QString& program) {
    return QStringLiteral("No se ha podido volcar la base de datos a disco.\n") +
           QStringLiteral("Es posible que no tenga instalada la herramienta ") + program;
}
}  // namespace

const QString HXDbDumper::kSeparator = QStringLiteral("\u00B6");

// The connection is borrowed and can still be null after the fallback to the project's. The file
// name is fixed here, so two dumps from one object write to the same paths unless setDirBase runs
// between them.
HXDbDumper::HXDbDumper(XJConnection* conn, const QString& dirBase, QObject* parent)
    : QObject(parent), conn_(conn), dirBase_(dirBase.isEmpty() ? QDir::homePath() : dirBase) {
    if (!conn_)
        conn_ = projectConnection();
    fileName_ = genFileName();
}

QVariantMap HXDbDumper::connectionInfo() const {
    if (!conn_) return {};
    return {{QStringLiteral("driver"), conn_->driverNameToDriverAlias(conn_->driverName())},
            {QStringLiteral("database"), conn_->DBName()},
            {QStringLiteral("host"), conn_->host()},
            {QStringLiteral("port"), conn_->port()},
            {QStringLiteral("user"), conn_->user()}};
}

void HXDbDumper::setDirBase(const QString& dir) {
    dirBase_ = dir;
    fileName_ = genFileName();
}

// The path has no extension: the dumps add one or, for CSV, use it as a folder. Dashes and colons
// leave the stamp, since Windows allows no colon in file names: 2024-03-05T14:07:09 becomes
// 20240305T140709.
QString HXDbDumper::genFileName() const {
    QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    stamp.remove(QLatin1Char('-')).remove(QLatin1Char(':'));
    QString db = conn_ ? conn_->DBName() : QString();
    // A database name can be a path: "/data/shop.db" gives "shop.db". Without a slash lastIndexOf
    // returns -1, so mid(0) keeps the whole name.
    db = db.mid(db.lastIndexOf(QLatin1Char('/')) + 1);
    return QDir::toNativeSeparators(QDir::cleanPath(dirBase_ + QStringLiteral("/dump_") + db + QLatin1Char('_') + stamp));
}

void HXDbDumper::setState(bool ok, const QString& msg) {
    ok_ = ok;
    msg_ = msg;
}

void HXDbDumper::addLog(const QString& text) {
    log_ << text;
    log().info(text);
    emit logLine(text);
}

bool HXDbDumper::dumpDatabase() {
    if (!conn_) {
        setState(false, QStringLiteral("Sin conexión"));
        addLog(msg_);
        return false;
    }
    const QString driver = conn_->driverName();
    bool ok = false;
    if (driver.startsWith(QLatin1String("HXQPSQL"), Qt::CaseInsensitive)) {
        ok = dumpPostgreSQL();
    } else if (driver.startsWith(QLatin1String("HXMYSQL"), Qt::CaseInsensitive)) {
        ok = dumpMySQL();
    } else {
        // The state can be set before the CSV files are written because the table dumps only add
        // log lines. The result stays false even when the files and the SQLite copy succeed: true
        // means that the engine's own tool did the dump.
        setState(false, QStringLiteral("Este tipo de base de datos no soporta el volcado a disco."));
        addLog(msg_);
        dumpAllTablesToCsv();
        if (driver.startsWith(QLatin1String("HXsqlite"), Qt::CaseInsensitive)) dumpSQLiteCopy();
        return false;
    }
    if (!ok) {
        // The state is set after the engine method has run, so this general message replaces the
        // one about the tool, which remains in the log.
        dumpAllTablesToCsv();
        setState(false, QStringLiteral("No se ha podido realizar la copia de seguridad."));
    } else {
        setState(true, QStringLiteral("Copia de seguridad realizada con éxito en:\n%1").arg(fileName_));
    }
    addLog(msg_);
    return ok;
}

bool HXDbDumper::dumpPostgreSQL() {
    const QString program = exe("pg_dump");
    QStringList args;
#ifndef Q_OS_WIN
    args << QStringLiteral("-v");
#endif
    args << QStringLiteral("-f") << fileName_ + QStringLiteral(".sql") << QStringLiteral("-h") << conn_->host()
         << QStringLiteral("-p") << conn_->port() << QStringLiteral("-U") << conn_->user() << conn_->DBName();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), conn_->password());
    if (!launchProc(program, args, env)) {
        setState(false, toolMissing(program));
        addLog(msg_);
        return false;
    }
    return true;
}

bool HXDbDumper::dumpMySQL() {
    const QString program = exe("mysqldump");
    // The password in an option file only this user reads.
    QTemporaryFile options(QDir::temp().filePath(QStringLiteral("corvane-mysqldump-XXXXXX.cnf")));
    // QTemporaryFile deletes its file when options goes out of scope, so the tool has to finish
    // before this method returns.
    if (!options.open()) {
        setState(false, toolMissing(program));
        addLog(msg_);
        return false;
    }
    options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString pw = conn_->password();
    // Backslashes are doubled first; in the other order, those added before quotes would be
    // doubled too. The password a"b\c becomes a\"b\\c.
    pw.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    options.write(QStringLiteral("[client]\npassword=\"%1\"\n").arg(pw).toUtf8());
    // Without the flush the text could still sit in Qt's buffer when mysqldump opens the file by
    // its name.
    options.flush();
    QStringList args{QStringLiteral("--defaults-extra-file=") + options.fileName(), QStringLiteral("-v"),
                     QStringLiteral("--result-file=") + fileName_ + QStringLiteral(".sql"),
                     QStringLiteral("--host=") + conn_->host(), QStringLiteral("--port=") + conn_->port(),
                     QStringLiteral("--user=") + conn_->user(), conn_->DBName()};
    if (!launchProc(program, args)) {
        setState(false, toolMissing(program));
        addLog(msg_);
        return false;
    }
    return true;
}

// True only for a normal exit with code 0. Waits of 100 ms alternate with processEvents to keep
// the interface alive, so other slots can run, and even call this object, before the method
// returns.
bool HXDbDumper::launchProc(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess proc;
    proc.setProcessEnvironment(env);
    QTextCodec* codec = QTextCodec::codecForLocale();
    auto drain = [&](QProcess::ProcessChannel channel) {
        proc.setReadChannel(channel);
        while (proc.canReadLine()) {
            const QString line = codec->toUnicode(proc.readLine()).trimmed();
            if (!line.isEmpty()) addLog(line);
        }
    };
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, [&] { drain(QProcess::StandardOutput); });
    QObject::connect(&proc, &QProcess::readyReadStandardError, [&] { drain(QProcess::StandardError); });
    proc.start(program, args);
    if (!proc.waitForStarted()) return false;
    while (!proc.waitForFinished(100)) {
        // waitForFinished also returns false for a process that has already ended, for instance
        // during processEvents; without this test the loop would not stop.
        if (proc.state() == QProcess::NotRunning) break;
        QCoreApplication::processEvents();
    }
    drain(QProcess::StandardOutput);
    drain(QProcess::StandardError);
    // What the drains leave is a last line without a newline, which canReadLine does not report.
    for (QProcess::ProcessChannel ch : {QProcess::StandardOutput, QProcess::StandardError}) {
        proc.setReadChannel(ch);
        const QString rest = codec->toUnicode(proc.readAll()).trimmed();
        if (!rest.isEmpty()) addLog(rest);
    }
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

// Null gives nothing and an empty text gives two quotes, so a reader can tell them apart. Dates
// and booleans get fixed forms such as 2024-03-05 and True, and the text 5" pipe becomes "5""
// pipe".
QString HXDbDumper::csvField(const QVariant& v) {
    if (v.isNull()) return QString();
    QString text = ModuleDb::textOf(v);
    if (v.userType() == QMetaType::QDate) text = v.toDate().toString(Qt::ISODate);
    else if (v.userType() == QMetaType::QDateTime) text = v.toDateTime().toString(Qt::ISODate);
    else if (v.userType() == QMetaType::Bool) text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool HXDbDumper::dumpTableToCsv(const QString& table, const QString& folder) {
    // The name goes unquoted into the SELECT and also names the file, so "order lines" and "a/b"
    // are refused, as is a name that begins with a digit.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(table).hasMatch()) {
        addLog(QStringLiteral("%1: nombre de tabla no válido").arg(table));
        return false;
    }
    std::unique_ptr<XJSqlStatement> cur = conn_->cursor();
    if (!cur || !cur->execute(QStringLiteral("SELECT * FROM %1").arg(table))) {
        addLog(QStringLiteral("%1: %2").arg(table, cur ? cur->lastError() : QStringLiteral("sin conexión")));
        return false;
    }
    // QSaveFile writes to a temporary file and renames it in commit(), so a return before that
    // leaves an earlier CSV file as it was.
    QSaveFile out(QDir(folder).filePath(table + QStringLiteral(".csv")));
    if (!out.open(QIODevice::WriteOnly)) return false;
    const XJRows rows = cur->fetchAll();
    QStringList head;
    for (const QString& c : cur->columnNames()) head << csvField(c);
    out.write((head.join(kSeparator) + QStringLiteral("\r\n")).toUtf8());
    UserPrompt& prompt = UserPrompt::get();
    prompt.progressStart(QStringLiteral("Haciendo copia en CSV de ") + table, QString(), rows.size());
    int n = 0;
    for (const XJRow& r : rows) {
        QStringList fields;
        for (const QVariant& v : r) fields << csvField(v);
        out.write((fields.join(kSeparator) + QStringLiteral("\r\n")).toUtf8());
        prompt.progressSet(++n);
    }
    prompt.progressEnd();
    return out.commit();
}

bool HXDbDumper::dumpAllTablesToCsv() {
    if (!QDir().mkpath(fileName_)) return false;
    bool all = true;
    // The call stands before "&& all" so that the remaining tables are still tried after one
    // fails.
    for (const QString& t : conn_->tables()) all = dumpTableToCsv(t, fileName_) && all;
    return all;
}

bool HXDbDumper::dumpSQLiteCopy() {
    ModuleDb db(conn_);
    // A row of database_list holds sequence, name and file, hence indexes 1 and 2. An in-memory
    // database has an empty file and a failed query gives no rows; both end in false with no copy.
    const auto list = db.rows(QStringLiteral("PRAGMA database_list"));
    QString source;
    for (const XJRow& r : list.value_or(XJRows()))
        if (r.size() > 2 && ModuleDb::textOf(r.value(1)) == QLatin1String("main")) source = ModuleDb::textOf(r.value(2));
    if (source.isEmpty()) return false;
    const QString target = fileName_ + QStringLiteral(".sqlite3");
    sqlite3 *from = nullptr, *to = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(from, 5000);
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        // A step of -1 copies all remaining pages in one call, so any result but SQLITE_DONE is a
        // failure.
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        // This frees the backup handle, which has to happen before the target connection is
        // closed.
        if (b) sqlite3_backup_finish(b);
        ok = ok && sqlite3_errcode(to) == SQLITE_OK;
    }
    sqlite3_close_v2(from);
    sqlite3_close_v2(to);
    if (!ok) {
        QFile::remove(target);
        addLog(QStringLiteral("No se ha podido copiar la base de datos en %1").arg(target));
        return false;
    }
    addLog(QStringLiteral("Copia de la base de datos en %1").arg(target));
    return true;
}

}  // namespace corvane
