/*
 * Builds a live Qt widget tree from the element tree of a form's XML, creating widgets by class
 * name and turning property elements into setter calls through the meta-object system. A load
 * first resets the loader's state, then reads images, widgets, actions, connections, menu bar and
 * tool bars in that order; images lead because property values are resolved against ICONS.
 * loadWidget recurses through the widgets, holding back each one's properties and box or grid
 * layouts until its other child elements are done. Named objects are found later through the "ui_"
 * map kept as a dynamic property on the form, and attributes_ carries values such as tab titles
 * from a child's elements to the code that places it.
 */
#include "formloader/xjqt3ui.h"

#include "core/hxsettings.h"
#include "core/logging.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QAbstractSpinBox>
#include <QSpacerItem>
#include <QTabWidget>
#include <QToolBar>
#include <QUiLoader>

#include "dgi/dgi_schema.h"

#include <map>

namespace corvane {
namespace formloader {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("xjqt3ui")); }
const QString kModule = QStringLiteral("corvanelib.xjqt3ui");
// Dynamic property set on the frames createWidget makes for "Line". It tells applyProperty that
// the target is a QFrame whose orientation has to become a frame shape.
const char* const kLineMark = "_qt3line";

// Built on first use, so a class can be registered at whatever point during start-up. The key
// order of the map is also the order in which createWidget asks the modules.
std::map<WidgetModule, QHash<QString, WidgetCreator>>& moduleClasses() {
    static std::map<WidgetModule, QHash<QString, WidgetCreator>> m;
    return m;
}

QUiLoader& qtClasses() {
    static QUiLoader loader;
    return loader;
}

// Qt's own widget classes by name (QUiLoader knows every one of them).
QWidget* createQtClass(const QString& name, QWidget* parent) {
    // Read once, on the first call. The check makes an unlisted name come back as null, which lets
    // createWidget go on to the registered classes.
    static const QStringList known = qtClasses().availableWidgets();
    if (!known.contains(name)) return nullptr;
    return qtClasses().createWidget(name, parent);
}

// Tries an invokable constructor taking a QWidget* first. When the class declares none, or none
// matches that argument, the class name goes to Qt's own loader instead. An object that turns out
// not to be a widget is deleted and null returned, so the caller can try its other sources.
QWidget* createRegistered(const QMetaObject* meta, QWidget* parent) {
    if (meta->constructorCount() > 0) {
        if (QObject* made = meta->newInstance(Q_ARG(QWidget*, parent))) {
            if (QWidget* w = qobject_cast<QWidget*>(made)) return w;
            delete made;
            return nullptr;
        }
    }
    return createQtClass(QString::fromLatin1(meta->className()), parent);
}

// Counts nested "widget" elements only; layouts and other tags in between add nothing. Started at
// 0, a root holding widget > hbox > widget gives 2. Scanning of siblings stops once the limit is
// passed, so a result above kMaxWidgetDepth says "too deep" and need not be the full depth.
int widgetDepth(const XmlElement& e, int depth) {
    int deepest = depth;
    for (const XmlElement& c : e.children) {
        const int d = widgetDepth(c, c.tag == QLatin1String("widget") ? depth + 1 : depth);
        if (d > deepest) deepest = d;
        if (deepest > kMaxWidgetDepth) break;
    }
    return deepest;
}

// "pixmap" gives "setPixmap". The empty name is handled apart because at(0) needs at least one
// character.
QString setterName(const QString& name) {
    return name.isEmpty() ? QStringLiteral("set") : QStringLiteral("set") + name.at(0).toUpper() + name.mid(1);
}

// Calls target's one-argument operation "set" + Name (a writable property of that
// name, or an invokable method). Missing: false with *missing set; failing: false
// with the reason.
bool callSetter(QObject* target, const QString& name, QVariant value, bool* missing, QString* reason) {
    const QMetaObject* meta = target->metaObject();
    const int pi = meta->indexOfProperty(name.toLatin1().constData());
    *missing = false;
    // A writable property is preferred and settles the call either way: if the write is refused,
    // the methods are not tried. A read-only property falls through to the method search.
    if (pi >= 0 && meta->property(pi).isWritable()) {
        QMetaProperty p = meta->property(pi);
        // A form hands images over as icons, so a pixmap property needs one drawn from the icon:
        // at the last size the icon lists, or at 22x22 when it lists none.
        if (p.type() == QVariant::Pixmap && value.canConvert<QIcon>() && value.userType() == qMetaTypeId<QIcon>()) {
            const QIcon icon = value.value<QIcon>();
            const QList<QSize> sizes = icon.availableSizes();
            value = icon.pixmap(sizes.isEmpty() ? QSize(22, 22) : sizes.last());
        }
        if (p.write(target, value)) return true;
        *reason = QStringLiteral("%1 does not take a %2").arg(setterName(name), QString::fromLatin1(value.typeName()));
        return false;
    }
    const QByteArray wanted = setterName(name).toLatin1();
    // Meta-object indexes start with the base classes, so counting down finds a derived class's
    // method before an inherited one. The first one-argument match decides: if its type does not
    // accept the value, no other overload is tried.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        QMetaMethod m = meta->method(i);
        if (m.name() != wanted || m.parameterCount() != 1) continue;
        QVariant arg = value;
        const int type = m.parameterType(0);
        // The conversion works on the copy, which leaves value with its original type for the
        // message.
        if (type != QMetaType::QVariant && !arg.convert(type)) {
            *reason = QStringLiteral("%1 does not take a %2").arg(QString::fromLatin1(wanted), QString::fromLatin1(value.typeName()));
            return false;
        }
        // A QVariant parameter needs the variant itself, whereas constData() points at the data
        // inside it. For other types the argument is passed as the parameter's type name plus a
        // pointer to the converted data, as invoke expects.
        const bool ok = type == QMetaType::QVariant ? m.invoke(target, Q_ARG(QVariant, value))
                                                   : m.invoke(target, QGenericArgument(m.parameterTypes().at(0).constData(), arg.constData()));
        if (!ok) *reason = QStringLiteral("%1 failed").arg(QString::fromLatin1(wanted));
        return ok;
    }
    *missing = true;
    return false;
}

// Calls a no-argument or one-text operation by name when the class has it.
bool callByName(QObject* target, const char* method, const QString* text = nullptr) {
    const QMetaObject* meta = target->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        QMetaMethod m = meta->method(i);
        if (m.name() != method) continue;
        if (!text && m.parameterCount() == 0) return m.invoke(target);
        // Overloads with another signature are skipped and the search goes on, unlike in
        // callSetter. The result is false both when nothing fits and when the call itself fails.
        if (text && m.parameterCount() == 1 && m.parameterType(0) == QMetaType::QString)
            return m.invoke(target, Q_ARG(QString, *text));
    }
    return false;
}

// Reads the number from the property's own stdset attribute, not from its child element, and
// halves it with integer division: "11" gives 5 and "1" gives 0. A missing or non-numeric
// attribute gives 0.
int stdsetHalf(const XmlElement& property) {
    bool ok = false;
    const int v = property.get(QStringLiteral("stdset")).trimmed().toInt(&ok);
    return ok ? v / 2 : 0;
}

// Two digits per channel, padded with zero, so red 255, green 8, blue 0 becomes "#ff0800". Alpha
// is dropped.
QString hexColor(const QColor& c) {
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

// Looked up once per property and not repeated on the result. That matters for the icons:
// "iconSet" becomes "icon" and stays so, while a plain "icon" in the form becomes "windowIcon".
const QHash<QString, QString>& nameMap() {
    static const QHash<QString, QString> m{
        {QStringLiteral("caption"), QStringLiteral("windowTitle")},
        {QStringLiteral("name"), QStringLiteral("objectName")},
        {QStringLiteral("icon"), QStringLiteral("windowIcon")},
        {QStringLiteral("iconSet"), QStringLiteral("icon")},
        {QStringLiteral("accel"), QStringLiteral("shortcut")},
        {QStringLiteral("layoutMargin"), QStringLiteral("contentsMargins")},
    };
    return m;
}

// Reads the cell from the attributes of the widget or spacer element. Missing or non-numeric ones
// fall back to cell 0,0 with a span of 1, so row="2" colspan="3" gives row 2, column 0, one row,
// three columns.
void gridPlace(const XmlElement& e, int* row, int* column, int* rowspan, int* colspan) {
    auto num = [&](const char* name, int def) {
        bool ok = false;
        const int v = e.get(QString::fromLatin1(name)).toInt(&ok);
        return ok ? v : def;
    };
    *row = num("row", 0);
    *column = num("column", 0);
    *rowspan = num("rowspan", 1);
    *colspan = num("colspan", 1);
}

}  // namespace

// Registering a name again within the same module replaces the earlier creator.
void registerWidgetClass(WidgetModule module, const QString& className, WidgetCreator creator) {
    moduleClasses()[module].insert(className, std::move(creator));
}

// Tries the loaded dgi's class, then "Line", then Qt's classes, then the registered modules; a
// creator returning null passes the turn to the next module. The result is never null, and the
// callers use it without a check.
QWidget* createWidget(const QString& className, QWidget* parent) {
    // Asked first, so a class the dgi resolves takes precedence over the Qt class of the same
    // name.
    if (dgi_schema* dgi = loadedDgi()) {
        if (const QMetaObject* meta = dgi->resolveObject(className)) {
            if (QWidget* w = createRegistered(meta, parent)) return w;
        }
    }
    if (className == QLatin1String("Line")) {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setProperty(kLineMark, true);
        return line;
    }
    if (QWidget* w = createQtClass(className, parent)) return w;
    for (auto& module : moduleClasses()) {
        auto it = module.second.constFind(className);
        if (it != module.second.constEnd())
            if (QWidget* w = (*it)(parent)) return w;
    }
    log().warning(QStringLiteral("WARN: Class name not found in QtWidgets: %s"), className);
    // An unknown class becomes a plain orange widget, so its children still have a parent, the
    // rest of the form loads and the gap can be seen on screen.
    auto* placeholder = new QWidget(parent);
    placeholder->setStyleSheet(QStringLiteral("* { background-color: #fa3; } "));
    return placeholder;
}

QVariantMap uiMap(const QObject* form) { return form ? form->property("ui_").toMap() : QVariantMap(); }

// The property holds a map by value, so it is copied, changed and stored back. The key is the
// object name at this moment: set the name before calling. A second object with the same name
// replaces the first, and the map does not own what it lists.
void XJQt3Ui::enterUi(QWidget* form, QObject* object) {
    QVariantMap ui = uiMap(form);
    ui.insert(object->objectName(), QVariant::fromValue<QObject*>(object));
    form->setProperty("ui_", ui);
}

bool XJQt3Ui::loadUi(const QString& path, QWidget* form, QWidget* parent) {
    std::optional<XmlElement> root = load2xml(path);
    if (!root) return false;
    return loadDocument(*root, form, parent, path);
}

bool XJQt3Ui::loadDocument(const XmlElement& root, QWidget* form, QWidget* parent, const QString& source) {
    // Checked before the form or the loader's state is touched, because loadWidget and fillLayout
    // recurse once per nested widget. A refused form is left as it was.
    if (widgetDepth(root, 0) > kMaxWidgetDepth) {
        log().error(QStringLiteral("qt3ui: El formulario %s anida widgets a más de %s niveles; no se carga"),
                    source.isEmpty() ? QStringLiteral("(sin fichero)") : source, kMaxWidgetDepth);
        return false;
    }
    // The copy has to last for the whole load: pending layouts keep pointers to its elements, and
    // loadWidgetAction searches its actions section again.
    doc_ = root;
    spacerLegacy_ = HXSettings().boolValue(QStringLiteral("rucomportamiento/spacerLegacy"), false);
    ICONS.clear();
    // The keys are widget pointers from the previous load, which may be gone by now or reused for
    // other widgets.
    attributes_.clear();
    if (!parent) parent = form;
    // Hidden until everything is in place and shown again at the end, so the user does not see the
    // form being assembled.
    form->hide();
    if (const XmlElement* images = doc_.find(QStringLiteral("images"))) {
        std::function<void(const XmlElement&)> walk = [&](const XmlElement& e) {
            for (const XmlElement& c : e.children) {
                if (c.tag == QLatin1String("image")) loadIcon(c);
                else walk(c);
            }
        };
        walk(*images);
    }
    // The outer widget element is applied to the form passed in. No widget is created for it, and
    // its class attribute is not consulted.
    for (const XmlElement* w : doc_.findall(QStringLiteral("widget"))) loadWidget(*w, form, parent, form);
    log().info(QStringLiteral("form: %s"), form->objectName());
    // Runs fn on the elements with this tag at whatever depth in the section, without looking
    // inside a match. A missing section does nothing.
    auto each = [&](const QString& section, const QString& tag, const std::function<void(const XmlElement&)>& fn) {
        const XmlElement* s = doc_.find(section);
        if (!s) return;
        std::function<void(const XmlElement&)> walk = [&](const XmlElement& e) {
            for (const XmlElement& c : e.children) {
                if (c.tag == tag) fn(c);
                else walk(c);
            }
        };
        walk(*s);
    };
    each(QStringLiteral("actions"), QStringLiteral("action"), [&](const XmlElement& a) { loadAction(a, form); });
    // For a main window the connections section is passed over here.
    if (!qobject_cast<QMainWindow*>(form))
        each(QStringLiteral("connections"), QStringLiteral("connection"), [&](const XmlElement& c) { loadConnection(c, form); });
    const XmlElement* menubar = doc_.find(QStringLiteral("menubar"));
    if (menubar && !menubar->children.empty()) loadMenuBar(*menubar, form);
    each(QStringLiteral("toolbars"), QStringLiteral("toolbar"), [&](const XmlElement& t) { loadToolBar(t, form); });
    form->show();
    return true;
}

// A widget keeps its first layout; a later one is dropped with its items (their
// widgets stay children of the widget), as Qt would have left it unowned.
void XJQt3Ui::adoptLayout(QWidget* target, QLayout* layout) {
    // The layout already there can also be the vertical one placeChild makes when a widget element
    // stands directly under the target, since those are placed before the pending layouts are
    // adopted.
    if (!target->layout()) {
        target->setLayout(layout);
        return;
    }
    log().warning(QStringLiteral("qt3ui: %r already has a layout; %s is left out"), className(target), layout->objectName());
    delete layout;
}

// Creates the layout with its name, margin and spacing only; its items are added later by
// fillLayout. Until adoptLayout takes it, the layout has no parent, so whatever is appended to
// pending must be passed on there.
void XJQt3Ui::readLayoutElement(const XmlElement& element, QWidget* target, QVector<PendingLayout>& pending) {
    QLayout* layout = nullptr;
    const bool grid = element.tag == QLatin1String("grid");
    if (grid) layout = new QGridLayout;
    else if (element.tag == QLatin1String("vbox")) layout = new QVBoxLayout;
    else layout = new QHBoxLayout;
    // Used when the form gives no value or an invalid one, in place of the style's own defaults.
    int margin = 2, spacing = 2;
    for (const XmlElement* p : element.findall(QStringLiteral("property"))) {
        const auto prop = loadProperty(*p, &ICONS);
        if (prop.first == QLatin1String("name")) layout->setObjectName(prop.second.toString());
        else if (prop.first == QLatin1String("margin") && prop.second.isValid()) margin = prop.second.toInt();
        else if (prop.first == QLatin1String("spacing") && prop.second.isValid()) spacing = prop.second.toInt();
    }
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    // Once adopted, the layout drives both the minimum and the maximum size of its widget.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    pending.append({&element, layout, grid});
}

// Fills a widget that already exists from its element. Items, child widgets and actions are
// handled in document order, while properties wait until the loop is over, so one that selects an
// entry or a page finds it present.
void XJQt3Ui::loadWidget(const XmlElement& element, QWidget* target, QWidget* parent, QWidget* form) {
    // Created only when absent: this runs for every nested widget, and a fresh map would drop the
    // names entered so far.
    if (!form->property("ui_").isValid()) form->setProperty("ui_", QVariantMap());
    QVector<const XmlElement*> properties;
    QVector<PendingLayout> layouts;
    QVector<QWidget*> children;
    for (const XmlElement& c : element.children) {
        const QString& tag = c.tag;
        if (tag == QLatin1String("property")) {
            properties.append(&c);
        } else if (tag == QLatin1String("vbox") || tag == QLatin1String("hbox") || tag == QLatin1String("grid")) {
            readLayoutElement(c, target, layouts);
        } else if (tag == QLatin1String("layout")) {
            const QString cls = c.get(QStringLiteral("class"));
            QLayout* layout = nullptr;
            if (cls == QLatin1String("QVBoxLayout")) layout = new QVBoxLayout;
            else if (cls == QLatin1String("QHBoxLayout")) layout = new QHBoxLayout;
            else if (cls == QLatin1String("QGridLayout")) layout = new QGridLayout;
            else layout = qtClasses().createLayout(cls);
            if (!layout) {
                log().warning(QStringLiteral("qt3ui: Unknown layout xml tag %s"), cls);
                continue;
            }
            layout->setObjectName(c.get(QStringLiteral("name")));
            // Adopted at once, unlike vbox, hbox and grid, so widget elements that follow directly
            // under the same target go into it through placeChild.
            adoptLayout(target, layout);
        } else if (tag == QLatin1String("item")) {
            if (qobject_cast<QMenu*>(target)) continue;
            QString text;
            for (const XmlElement* p : c.findall(QStringLiteral("property"))) {
                const auto prop = loadProperty(*p, &ICONS);
                if (prop.first == QLatin1String("text")) text = prop.second.toString();
            }
            // addItem of these two Qt classes cannot be reached through the meta-object, hence the
            // casts. Another class has to offer an invokable addItem taking one QString, or the
            // item is logged and skipped.
            if (auto* combo = qobject_cast<QComboBox*>(target)) combo->addItem(text);
            else if (auto* list = qobject_cast<QListWidget*>(target)) list->addItem(text);
            else if (!callByName(target, "addItem", &text))
                log().warning(QStringLiteral("qt3ui: Missing property %s for %r"), QStringLiteral("addItem"), className(target));
        } else if (tag == QLatin1String("attribute")) {
            const QString name = c.get(QStringLiteral("name"));
            const QVariant value = loadVariant(c, target, &ICONS);
            // Entries exist only for children created in the widget branch below. For the form
            // itself, or a widget made by fillLayout, the attribute is logged and not kept.
            auto it = attributes_.find(target);
            if (it != attributes_.end()) {
                it->insert(name, value);
            } else {
                log().warning(QStringLiteral("qt3ui: [NOT ASSIGNED] attribute %r => %r %s %s"), name, value,
                              className(target), tag);
            }
        } else if (tag == QLatin1String("widget")) {
            QWidget* child = createWidget(c.get(QStringLiteral("class")), target);
            child->hide();
            // The entry must exist before the recursive call, which stores the child's attributes
            // in it. placeChild comes after that call because a tab's title is one of them.
            attributes_.insert(child, QVariantMap());
            loadWidget(c, child, target, form);
            // Done after the child has loaded, so it overrides margins set by the child's own
            // properties.
            child->setContentsMargins(0, 0, 0, 0);
            child->show();
            placeChild(child, target);
            children.append(child);
        } else if (tag == QLatin1String("action")) {
            loadWidgetAction(c, target, form);
        } else if (tag == QLatin1String("separator")) {
            if (auto* menu = qobject_cast<QMenu*>(target)) menu->addSeparator();
            else if (auto* bar = qobject_cast<QToolBar*>(target)) bar->addSeparator();
            else callByName(target, "addSeparator");
        } else if (tag == QLatin1String("column")) {
            for (const XmlElement* p : c.findall(QStringLiteral("property"))) {
                const auto prop = loadProperty(*p, &ICONS);
                bool missing = false;
                QString reason;
                if (prop.first == QLatin1String("text")) {
                    const QString text = prop.second.toString();
                    callByName(target, "setHeaderLabel", &text);
                } else if (prop.first == QLatin1String("clickable") || prop.first == QLatin1String("resizable")) {
                    // Both results are ignored: a target without this setter is passed over
                    // without a message.
                    callSetter(target, prop.first, prop.second.toBool(), &missing, &reason);
                }
            }
        } else if (debugLevel() > 50) {
            log().warning(QStringLiteral("%s: Unknown widget xml tag %s %s"), kModule, className(target), tag);
        }
    }
    // layoutSpacing goes to the last pending layout, and has no effect when the widget has no
    // vbox, hbox or grid.
    for (const XmlElement* p : properties) applyProperty(*p, target, layouts.isEmpty() ? nullptr : layouts.last().layout, form);
    for (const PendingLayout& pending : layouts) {
        fillLayout(pending, target, form);
        adoptLayout(target, pending.layout);
    }
    for (QWidget* child : children) {
        // Children take over their parent's font, so a bold or italic set on the target just above
        // would spread to them. Both flags are switched off on each directly placed child,
        // including where its own font property set them; widgets inside pending layouts are not
        // in this list.
        QFont font = child->font();
        font.setBold(false);
        font.setItalic(false);
        child->setFont(font);
    }
}

// Tab widgets, tool bars and main windows take children through their own calls; other targets use
// their layout, getting a vertical one if they have none.
void XJQt3Ui::placeChild(QWidget* child, QWidget* target) {
    if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
        const QVariant title = attributes_.value(child).value(QStringLiteral("title"));
        tabs->addTab(child, title.isValid() ? title.toString() : QStringLiteral("UnnamedTab"));
        return;
    }
    if (auto* bar = qobject_cast<QToolBar*>(target)) {
        bar->addWidget(child);
        return;
    }
    if (auto* main = qobject_cast<QMainWindow*>(target)) {
        // A main window keeps its own layout: the first child is its central widget.
        if (!main->centralWidget()) {
            main->setCentralWidget(child);
            return;
        }
        // Later children of a main window are stacked inside the central widget, below the first
        // child's own content.
        target = main->centralWidget();
    }
    if (!target->layout()) target->setLayout(new QVBoxLayout);
    target->layout()->addWidget(child);
}

// Finds the definition by name in the actions section and builds a new QAction for each reference,
// so an action used in two places is two objects and "ui_" holds the one built last. A name
// without a definition adds nothing.
void XJQt3Ui::loadWidgetAction(const XmlElement& element, QWidget* target, QWidget* form) {
    const QString name = element.get(QStringLiteral("name"));
    const XmlElement* actions = doc_.find(QStringLiteral("actions"));
    if (!actions) return;
    std::function<void(const XmlElement&)> walk = [&](const XmlElement& e) {
        for (const XmlElement& def : e.children) {
            if (def.tag != QLatin1String("action")) {
                walk(def);
                continue;
            }
            bool named = false;
            for (const XmlElement* p : def.findall(QStringLiteral("property")))
                if (p->get(QStringLiteral("name")) == QLatin1String("name") && loadVariant(*p).toString() == name) named = true;
            if (!named) continue;
            QWidget* owner = form;
            QAction* action = nullptr;
            if (dgi_schema* dgi = loadedDgi()) {
                if (const QMetaObject* meta = dgi->resolveObject(QStringLiteral("QAction")))
                    action = qobject_cast<QAction*>(meta->newInstance(Q_ARG(QObject*, owner)));
            }
            if (!action) action = new QAction(owner);
            // The properties include the object name, which enterUi uses as key, so they have to
            // be applied first.
            for (const XmlElement* p : def.findall(QStringLiteral("property"))) applyProperty(*p, action, nullptr, form);
            target->addAction(action);
            enterUi(form, action);
        }
    };
    walk(*actions);
}

// Deals first with names that need special handling, then passes the rest to callSetter. A
// property that cannot be applied is logged or skipped, and loading goes on.
void XJQt3Ui::applyProperty(const XmlElement& property, QObject* target, QLayout* pendingLayout, QWidget* form) {
    const QString raw = property.get(QStringLiteral("name"));
    const QString name = nameMap().value(raw, raw);
    QWidget* widget = qobject_cast<QWidget*>(target);
    if (name == QLatin1String("layoutSpacing")) {
        // The pending layout was created with spacing 2, or its own spacing property; this
        // replaces it. stdset="6" gives 3.
        if (pendingLayout) pendingLayout->setSpacing(stdsetHalf(property));
        return;
    }
    if (name == QLatin1String("margin")) {
        const int m = loadVariant(property, target, &ICONS).toInt();
        if (widget) widget->setContentsMargins(m, m, m, m);
        return;
    }
    if (name == QLatin1String("paletteBackgroundColor") || name == QLatin1String("paletteForegroundColor")) {
        const QColor c = loadVariant(property, target, &ICONS).value<QColor>();
        const QString rule = name == QLatin1String("paletteBackgroundColor") ? QStringLiteral("background-color:")
                                                                             : QStringLiteral("color:");
        // The rule has no selector, so Qt applies it to the widget's children too.
        if (widget) widget->setStyleSheet(rule + hexColor(c));
        return;
    }
    // Skipped quietly here; otherwise it would go on to callSetter.
    if (name == QLatin1String("menuText")) return;
    if (name == QLatin1String("label") && qobject_cast<QToolBar*>(target)) return;
    if (name == QLatin1String("newLine")) {
        // Acts on the form rather than on the target, since the main window arranges the tool bar
        // rows.
        if (auto* main = qobject_cast<QMainWindow*>(form)) main->addToolBarBreak();
        return;
    }
    QString setter = name;
    QVariant value;
    // Only the setter is renamed; name keeps the form's word for the messages. The last three
    // apply to spin boxes alone: there maxValue calls the setter for maximum, while on other
    // classes it is tried as it stands.
    if (name == QLatin1String("movingEnabled")) setter = QStringLiteral("movable");
    else if (name == QLatin1String("toggleAction")) setter = QStringLiteral("checked");
    else if (qobject_cast<QAbstractSpinBox*>(target) && name == QLatin1String("maxValue")) setter = QStringLiteral("maximum");
    else if (qobject_cast<QAbstractSpinBox*>(target) && name == QLatin1String("minValue")) setter = QStringLiteral("minimum");
    else if (qobject_cast<QAbstractSpinBox*>(target) && name == QLatin1String("lineStep")) setter = QStringLiteral("singleStep");

    if (name == QLatin1String("contentsMargins")) {
        // Reached through layoutMargin in the name map, whose number is in stdset: "11" sets 5 on
        // all four sides.
        const int m = stdsetHalf(property);
        if (widget) widget->setContentsMargins(m, m, m, m);
        else log().warning(QStringLiteral("qt3ui: Missing property %s for %r"), name, className(target));
        return;
    }
    if (target->property(kLineMark).toBool() && name == QLatin1String("orientation")) {
        const int o = loadVariant(property, target, &ICONS).toInt();
        // A vertical line is a QFrame with shape VLine. The cast relies on the mark, which
        // createWidget puts on QFrames only.
        static_cast<QFrame*>(target)->setFrameShape(o == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
        return;
    }
    value = loadVariant(property, target, &ICONS);
    // An icon that was not resolved arrives as another type. Stopping here logs its name in place
    // of a failed setter call.
    if ((name == QLatin1String("windowIcon") || name == QLatin1String("icon")) && value.userType() != qMetaTypeId<QIcon>()) {
        log().warning(QStringLiteral("Icono %s no encontrado."), value.toString());
        return;
    }
    bool missing = false;
    QString reason;
    if (callSetter(target, setter, value, &missing, &reason)) return;
    if (missing) log().warning(QStringLiteral("qt3ui: Missing property %s for %r"), name, className(target));
    else log().error(QStringLiteral("%s\n%s"), elementText(property), reason);
}

void XJQt3Ui::fillLayout(const PendingLayout& pending, QWidget* target, QWidget* form) {
    for (const XmlElement& c : pending.element->children) {
        if (c.tag == QLatin1String("property")) continue;
        if (c.tag == QLatin1String("widget")) {
            QWidget* w = createWidget(c.get(QStringLiteral("class")), target);
            // The widget is loaded completely before it is placed. It is created with target as
            // parent, so if adoptLayout later drops the layout, the widget still has an owner.
            loadWidget(c, w, target, form);
            w->show();
            if (pending.grid) {
                int row, column, rowspan, colspan;
                gridPlace(c, &row, &column, &rowspan, &colspan);
                // The cast holds because grid is true only where readLayoutElement created a
                // QGridLayout.
                static_cast<QGridLayout*>(pending.layout)->addWidget(w, row, column, rowspan, colspan);
            } else {
                pending.layout->addWidget(w);
            }
        } else if (c.tag == QLatin1String("spacer")) {
            addSpacer(c, pending.layout, pending.grid);
        } else {
            log().warning(QStringLiteral("qt3ui: Unknown layout xml tag %s"), c.tag);
        }
    }
}

void XJQt3Ui::addSpacer(const XmlElement& spacer, QLayout* layout, bool grid) {
    QSize hint(0, 0);
    int orientation = Qt::Horizontal;
    int sizeType = QSizePolicy::Expanding;
    for (const XmlElement* p : spacer.findall(QStringLiteral("property"))) {
        const auto prop = loadProperty(*p, &ICONS);
        // An unset QSize is -1 by -1; expandedTo raises negative sides to 0, so 20 by -1 becomes
        // 20 by 0.
        if (prop.first == QLatin1String("sizeHint")) hint = prop.second.toSize().expandedTo(QSize(0, 0));
        else if (prop.first == QLatin1String("orientation") && prop.second.isValid()) orientation = prop.second.toInt();
        else if (prop.first == QLatin1String("sizeType") && prop.second.isValid()) sizeType = prop.second.toInt();
    }
    const bool horizontal = orientation == Qt::Horizontal;
    // A horizontal spacer follows its sizeType. A vertical one does so only with the spacerLegacy
    // setting on; otherwise it expands whatever the form says, so a vertical spacer marked Fixed
    // still stretches by default.
    const auto along = horizontal || spacerLegacy_ ? sizePolicyOf(sizeType, QSizePolicy::Expanding) : QSizePolicy::Expanding;
    // The policy found above applies along the spacer's direction and the other direction is
    // Fixed: a vertical 20 by 40 spacer keeps its width of 20 and may grow from 40 in height.
    auto* item = horizontal ? new QSpacerItem(hint.width(), hint.height(), along, QSizePolicy::Fixed)
                            : new QSpacerItem(hint.width(), hint.height(), QSizePolicy::Fixed, along);
    if (grid) {
        int row, column, rowspan, colspan;
        gridPlace(spacer, &row, &column, &rowspan, &colspan);
        static_cast<QGridLayout*>(layout)->addItem(item, row, column, rowspan, colspan);
    } else {
        layout->addItem(item);
    }
}

// Uses a fresh loader per call, so icons and attributes do not carry over between forms; the "ui_"
// map remains on the form afterwards.
bool loadUi(const QString& path, QWidget* form, QWidget* parent) {
    XJQt3Ui loader;
    return loader.loadUi(path, form, parent);
}

}  // namespace formloader
}  // namespace corvane
