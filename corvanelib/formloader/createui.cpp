/*
 * Turns a form name into a filled widget. createUI finds the file, parses it once to read its
 * version, picks the receiving widget and hands over to one of three builders: XJQt3Ui gets the
 * parsed tree, while loadQt4 and the display interface's loadUI get the path and read the file
 * again. FormUiLoader lets the Qt loader build classes from outside Qt. The Qt loader and its
 * plugin path are set up at the first later-format form and reused afterwards.
 */
#include "formloader/createui.h"

#include "core/logging.h"
#include "core/package.h"
#include "dgi/dgi_schema.h"
#include "formloader/xjqt3ui.h"
#include "project/hxmanagermodules.h"

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QWidget>

namespace corvane {
namespace formloader {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("HXManagerModules")); }

// Qt's loader, asking our class lookup for the names Qt does not have.
class FormUiLoader : public QUiLoader {
public:
    // The display interface is asked first, so a class it resolves wins over a Qt class of the
    // same name; a name unknown to both goes to our lookup too. Qt's list of class names is read
    // once, at the first widget. Our createWidget takes no object name, hence the name is set here
    // for both routes.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        static const QStringList qt = availableWidgets();
        QWidget* w = nullptr;
        const bool ours = (loadedDgi() && loadedDgi()->resolveObject(className)) || !qt.contains(className);
        w = ours ? formloader::createWidget(className, parent) : QUiLoader::createWidget(className, parent, name);
        if (w) w->setObjectName(name);
        return w;
    }
};

// False means that the file did not open or that Qt's loader rejected it; the target's name, title
// and size are then untouched.
bool loadQt4(const QString& path, QWidget* target) {
    static bool pathAdded = false;
    static FormUiLoader loader;
    if (!pathAdded) {
        const QString plugins = filedir(QStringLiteral("corvanelib"), QStringLiteral("plugins"), QStringLiteral("qtwidgetsplugins"));
        log().info(QStringLiteral("Añadiendo path %s a uic.widgetPluginPath"), plugins);
        loader.addPluginPath(plugins);
        pathAdded = true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The built widget is a child of the target from the start, so the target owns it.
    QWidget* built = loader.load(&file, target);
    if (!built) {
        log().error(QStringLiteral("%s: %s"), path, loader.errorString());
        return false;
    }
    // The document's top widget fills the receiving widget, which takes its name and title.
    if (target->objectName().isEmpty()) target->setObjectName(built->objectName());
    if (!built->windowTitle().isEmpty()) target->setWindowTitle(built->windowTitle());
    // WA_Resized is set once a size has been given explicitly. A target already resized to 800x600
    // keeps that size; a fresh one takes the form's.
    if (target->size().isEmpty() || !target->testAttribute(Qt::WA_Resized)) target->resize(built->size());
    // A dialog or main window as the document's top widget would otherwise stay a separate window
    // instead of sitting inside the target. Changing these flags can hide the widget, which is why
    // show() follows below.
    built->setWindowFlags(Qt::Widget);
    if (auto* main = qobject_cast<QMainWindow*>(target)) {
        // A main window keeps its own layout: the form is its central widget.
        if (main->centralWidget() != built) main->setCentralWidget(built);
    } else {
        if (!target->layout()) {
            auto* box = new QVBoxLayout(target);
            box->setContentsMargins(0, 0, 0, 0);
        }
        target->layout()->addWidget(built);
    }
    built->show();
    return true;
}

}  // namespace

QWidget* createUI(const QString& name, QWidget* parent, QString* error) {
    QString n = name;
    if (!n.contains(QLatin1String(".ui"))) n += QLatin1String(".ui");
    QString path;
    if (QFileInfo(n).isFile()) {
        path = n;
    } else if (auto p = _path(n)) {
        path = *p;
    } else {
        if (error) *error = pyformat(QStringLiteral("File %r not found in project"), {n});
        log().error(QStringLiteral("File %r not found in project"), n);
        return nullptr;
    }
    // An unreadable document leaves *error unset, and the result is null if the caller gave no
    // parent.
    std::optional<XmlElement> root = load2xml(path);
    if (!root) return parent;
    const QString version = root->get(QStringLiteral("version"));
    if (!parent) {
        const XmlElement* top = root->find(QStringLiteral("widget"));
        parent = createWidget(top ? top->get(QStringLiteral("class")) : QStringLiteral("QWidget"), nullptr);
    }
    QWidget* target = parent;
    if (QWidget* member = parent->property("widget").value<QWidget*>()) target = member;
    log().info(QStringLiteral("Procesando %s (v%s)"), n, version);
    dgi_schema* dgi = loadedDgi();
    // With no display interface loaded, the form is built here as on a local desktop.
    if (!dgi || dgi->localDesktop()) {
        // This is a comparison of text: "3.3" sorts below "4.0" and takes the older route, as does
        // an empty version.
        if (version < QLatin1String("4.0")) {
            XJQt3Ui loader;
            loader.loadDocument(*root, target, nullptr, path);
        } else {
            loadQt4(path, target);
        }
    } else {
        dgi->loadUI(path, target);
    }
    return target;
}

void registerFormLoader() {
    installPropertyReader();
    HXManagerModules::setCreateUIHook(
        [](const QString& n, QWidget* parent, QString* error) { return createUI(n, parent, error); });
}

}  // namespace formloader
}  // namespace corvane
