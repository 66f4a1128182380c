// The scripts' system object `sys` and environment object `System`.
//
// SysType answers the operations of the system object from the project's
// connection and the application object; names it does not define are
// forwarded to the system script by its Python subclass (corvanelib.xjcontrolsfactory),
// which also runs runTransaction over the transaction level kept here.
// Failures answer by result (false, empty text); an unknown encoding raises.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace corvane {

class XJConnection;

class SysType : public QObject {
    Q_OBJECT
public:
    explicit SysType(QObject* parent = nullptr);

    // Where the project's connection comes from: the application object's
    // by default; tests install their own (an empty function restores it).
    using ConnectionSource = std::function<XJConnection*()>;
    static void setConnectionSource(ConnectionSource source);

    QString nameUser() const;
    QString interactiveGUI() const { return QStringLiteral("Corvane"); }
    bool isLoadedModule(const QString& modulename) const;
    // One argument: the context is "scripts"; two: the first is the context.
    QString translate(const QString& first, const QString& second = QString()) const;
    QString osName() const;
    QString nameBD() const;
    // Encodes in the named encoding, decodes as UTF-8 (and the reverse);
    // invalid sequences are replaced. An unknown encoding throws.
    static QString toUnicode(const QString& val, const QString& format);
    static QString fromUnicode(const QString& val, const QString& format);
    void Mr_Proper();
    QString installPrefix() const;
    void installACL(const QString& idacl);
    QString version() const;
    void processEvents();
    // Writes the text in the encoding, replacing the file as a whole.
    bool write(const QString& encode_, const QString& dir_, const QString& contenido);
    void cleanupMetaData(const QString& connName = QStringLiteral("default"));
    void updateAreas();
    bool isDebuggerMode() const;
    void reinit();
    void setCaptionMainWidget(const QString& t);
    bool isDebuggerEnabled() const { return true; }
    QString nameDriver(const QString& connName = QStringLiteral("default")) const;
    bool addDatabase(const QString& connName = QStringLiteral("default"));
    bool removeDatabase(const QString& connName = QStringLiteral("default"));

    // The transaction level runTransaction works in: one nesting level of the
    // project's connection, then committed or rolled back. False without a
    // connection or an open level.
    bool transactionBegin();
    bool transactionCommit();
    bool transactionRollback();

    ~SysType() override;

private:
    XJConnection* conn(const QString& connName = QStringLiteral("default")) const;
    // Holds the levels runTransaction opens (the record cursor on hxfiles
    // takes this place once it exists).
    class LevelHolder;
    std::unique_ptr<LevelHolder> levels_;
};

class System_class : public QObject {
    Q_OBJECT
public:
    explicit System_class(QObject* parent = nullptr) : QObject(parent) {}
    void setenv(const QString& name, const QString& val);
    // The empty text when the variable is not set.
    QString getenv(const QString& name) const;
};

}  // namespace corvane
