// Database backups: the engine's own dump tool (pg_dump, mysqldump) or, when it
// cannot run, CSV files per table; SQLite also gets a real copy of the database
// through SQLite's online backup API.
//
// Contract:
// - Tools run from an argument list, never a shell line. Passwords never reach an
//   argument list or a log line: pg_dump gets PGPASSWORD in its own environment,
//   mysqldump a 0600 option file given as its first argument
//   (--defaults-extra-file), removed after the run.
// - CSV files are UTF-8, fields separated by "¶" and quoted as RFC 4180 says
//   (a quote doubled inside), so separators and line breaks in values are kept;
//   a null value is an empty unquoted field.
// - state: ok flag and message of the last dump; every log line also goes to the
//   signal logLine.
#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QVariantMap>

namespace corvane {

class XJConnection;

class HXDbDumper : public QObject {
    Q_OBJECT
public:
    // No connection: the project's; no folder: the home folder.
    explicit HXDbDumper(XJConnection* conn = nullptr, const QString& dirBase = QString(), QObject* parent = nullptr);
    explicit HXDbDumper(const QString& dirBase, QObject* parent = nullptr) : HXDbDumper(nullptr, dirBase, parent) {}

    QString dirBase() const { return dirBase_; }
    void setDirBase(const QString& dir);
    QString fileName() const { return fileName_; }
    QString genFileName() const;

    bool dumpDatabase();
    bool dumpPostgreSQL();
    bool dumpMySQL();
    bool dumpAllTablesToCsv();
    bool dumpTableToCsv(const QString& table, const QString& folder);
    // SQLite: a copy of the database beside the CSV files (fileName + ".sqlite3").
    bool dumpSQLiteCopy();
    bool launchProc(const QString& program, const QStringList& args,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

    // What the backup dialog shows: "driver" (the driver's alias), "database",
    // "host", "port", "user"; never the password.
    QVariantMap connectionInfo() const;

    bool stateOk() const { return ok_; }
    QString stateMsg() const { return msg_; }
    void setState(bool ok, const QString& msg);
    void addLog(const QString& text);
    QStringList logLines() const { return log_; }

    static const QString kSeparator;  // "¶"
    // One CSV field: quoted, quotes doubled; none is empty.
    static QString csvField(const QVariant& v);

signals:
    void logLine(const QString& text);

private:
    XJConnection* conn_;
    QString dirBase_, fileName_;
    bool ok_ = false;
    QString msg_;
    QStringList log_;
};

}  // namespace corvane
