// A module catalogue for the main-window styles: area A with m1 (a window form
// whose one action opens a master form) and m2 (no readable window form).
#pragma once

#include "mainform/mainformenv.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace corvane::test {

// Answers from fixed data and records what it is asked to do, so a test can drive a style without
// a database or scripts and then read the two lists. calls keeps prefixed entries such as
// "active:m1" in the order they were made; opened keeps bare action names.
class StyleEnv : public MainFormEnv {
public:
    QStringList calls, opened;
    QStringList listIdAreas() override { return {QStringLiteral("A")}; }
    // An area other than A has no modules.
    QStringList listIdModules(const QString& idA) override {
        return idA == QLatin1String("A") ? QStringList{QStringLiteral("m1"), QStringLiteral("m2")} : QStringList();
    }
    QString idAreaToDescription(const QString& idA) override { return QStringLiteral("Area ") + idA; }
    QString idModuleToDescription(const QString& idM) override { return QStringLiteral("Mod ") + idM; }
    QPixmap iconModule(const QString&) override { return QPixmap(); }
    // Only "m1.ui" has content. A request for "m2.ui" gives nullopt, which makes m2 the module
    // without a form. In the form, the toolbar, the action and the connection refer to each other
    // by the name a1, so rename it in all three.
    std::optional<QString> contentCached(const QString& n) override {
        if (n != QLatin1String("m1.ui")) return std::nullopt;
        return QStringLiteral(
            "<!DOCTYPE UI><UI version=\"3.3\" stdsetdef=\"1\"><class>m1</class><widget class=\"QMainWindow\">"
            "<property name=\"name\"><cstring>m1</cstring></property></widget><toolbars><toolbar dock=\"2\">"
            "<action name=\"a1\"/></toolbar></toolbars><actions><action><property name=\"name\"><cstring>a1</cstring>"
            "</property><property name=\"text\"><string>Uno</string></property></action></actions><connections>"
            "<connection><sender>a1</sender><signal>activated()</signal><receiver>m1</receiver>"
            "<slot>openDefaultForm()</slot></connection></connections></UI>");
    }
    std::optional<QString> idModuleOfFile(const QString&) override { return std::nullopt; }
    void setActiveIdModule(const QString& idM) override { calls << QStringLiteral("active:") + idM; }
    // The parent owns the new widget; with a null parent the caller must delete it. For a1 the
    // title is "Form a1", by which a test can recognise the form.
    QWidget* createMasterForm(const QString& actionName, QWidget* parent) override {
        opened << actionName;
        auto* w = new QWidget(parent);
        w->setWindowTitle(QStringLiteral("Form ") + actionName);
        return w;
    }
    // Nothing is run; script and system calls share one list with the module changes, so their
    // relative order can be checked.
    void execMainScript(const QString& actionName) override { calls << QStringLiteral("exec:") + actionName; }
    void callSilent(const QString& function) override { calls << QStringLiteral("silent:") + function; }
    void callSys(const QString& function) override { calls << QStringLiteral("sys:") + function; }
    QString databaseName() override { return QStringLiteral("testdb"); }
    QString nameUser() override { return QStringLiteral("ana"); }
    QString nameBD() override { return QStringLiteral("testdb"); }
    bool isUserBuild() override { return false; }
    QString sharedSetting(const QString&) override { return QString(); }
};

}  // namespace corvane::test
