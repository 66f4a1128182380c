// A project on a fresh SQLite database in a temporary folder, with helpers to
// store module files and to read what the cache holds.
#pragma once

#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/pyinterp.h"
#include "cursor/hxutil.h"
#include "metadata/hxmanager.h"
#include "project/project.h"
#include "sql/xjconnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace corvane {
namespace test {

}  // namespace test
}  // namespace corvane

extern "C" PyObject* PyInit__corvane();

namespace corvane {
namespace test {

// The interpreter as the program starts it for scripts: our binding module
// built in, Debian's PyQt5 on the search path, our logging.
inline void ensurePython() {
    static bool started = false;
    if (started) return;
    started = true;
    ASSERT_EQ(PyImport_AppendInittab("_corvane", PyInit__corvane), 0);
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.site_import = 0;
    config.install_signal_handlers = 0;
    config.inspect = 1;
    PyStatus st = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    ASSERT_FALSE(PyStatus_Exception(st)) << st.err_msg;
    ASSERT_TRUE(installPythonLogging());
    ASSERT_TRUE(installExceptHook());
    PyRef r = PyRef::steal(PyRun_String("import sys\nsys.path.append('/usr/lib/python3/dist-packages')\n",
                                        Py_file_input, PyModule_GetDict(PyImport_AddModule("__main__")),
                                        PyModule_GetDict(PyImport_AddModule("__main__"))));
    ASSERT_TRUE(r);
}

// Collects log lines while alive.
struct LogCapture {
    LogCapture() {
        setStderrLogging(false);
        id = addLogSink([this](const LogRecord& r) { lines << r.message; });
    }
    ~LogCapture() { removeLogSink(id); }
    bool has(const QString& part) const {
        for (const QString& l : lines)
            if (l.contains(part)) return true;
        return false;
    }
    int count(const QString& part) const {
        int n = 0;
        for (const QString& l : lines) n += l.contains(part) ? 1 : 0;
        return n;
    }
    QStringList lines;
    int id;
};

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ensurePython();
        Logger::root().setLevel(Level::Trace);
        ASSERT_TRUE(dir.isValid());
        HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SYSTEM_TABLES));
        tmp = dir.filePath(QStringLiteral("tempdata"));
        HXSettings().writeEntry(QStringLiteral("rucomportamiento/kugar_temp_dir"), tmp);
        HXSettings().writeEntry(QStringLiteral("rucomportamiento/keep_general_cache"), QStringLiteral("false"));
        dbfile = dir.filePath(QStringLiteral("fixture.sqlite3"));
        sysdir = dir.filePath(QStringLiteral("share/corvane"));
        QDir().mkpath(sysdir);
        makeProject();
        // The first run creates the system tables.
        ASSERT_TRUE(project->run());
    }
    void TearDown() override { project.reset(); }

    void makeProject() {
        project.reset();
        project = std::make_unique<Project>();
        project->setSystemDir(sysdir);
        project->load_db(dbfile, QString(), QString(), QString(), QString(), QStringLiteral("SQLite3"));
    }

    void exec(const QString& sql, const QVariantList& params = {}) {
        auto cur = project->conn->cursor();
        ASSERT_TRUE(cur->execute(sql, params)) << sql.toStdString() << " " << cur->lastError().toStdString();
    }
    void addArea(const QString& id) {
        exec(QStringLiteral("INSERT INTO hxareas (idarea, descripcion, bloqueo) VALUES (?1, ?2, 1)"), {id, id + "!"});
    }
    void addModule(const QString& area, const QString& id, bool bloqueo = true) {
        exec(QStringLiteral("INSERT INTO hxmodules (idarea, idmodulo, descripcion, version, icono, bloqueo) "
                            "VALUES (?1, ?2, ?3, '0.1', '', ?4)"),
             {area, id, QStringLiteral("Módulo ") + id, bloqueo ? 1 : 0});
    }
    // Stores a file with the SHA-1 of its text (or the given one); a null text stores NULL.
    QString addFile(const QString& module, const QString& name, const QString& text, QString sha = QString()) {
        if (sha.isNull()) sha = HXUtil::sha1(text);
        exec(QStringLiteral("INSERT INTO hxfiles (idmodulo, nombre, sha, contenido, bloqueo) VALUES (?1, ?2, ?3, ?4, 1)"),
             {module, name, sha, text.isNull() ? QVariant() : QVariant(text)});
        return sha;
    }
    QString cachePath(const QString& module, const QString& name, const QString& sha) const {
        File f(*project, module, name, sha);
        return f.path;
    }

    QTemporaryDir dir;
    QString tmp, dbfile, sysdir;
    std::unique_ptr<Project> project;
};

}  // namespace test
}  // namespace corvane
