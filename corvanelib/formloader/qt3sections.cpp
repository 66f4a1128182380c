// The document's sections besides the widget tree: images, action definitions,
// the menu bar, tool bars and connections.
#include "formloader/xjqt3ui.h"

#include "core/logging.h"
#include "script/pycall.h"

#include <QAction>
#include <QBuffer>
#include <QImageReader>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPixmap>
#include <QToolBar>

#include <zlib.h>

namespace corvane {
namespace formloader {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("xjqt3ui")); }

// The part before the first parenthesis: "clicked()" gives "clicked". Text without one comes back
// whole.
QString plainName(const QString& text) {
    const int paren = text.indexOf(QLatin1Char('('));
    return paren < 0 ? text : text.left(paren);
}

QString childText(const XmlElement& e, const char* tag) { return e.findtext(QString::fromLatin1(tag)).trimmed(); }

// The first widget below the form with that object name.
QWidget* findWidget(QWidget* form, const QString& name) { return form->findChild<QWidget*>(name); }

// Finds a method's index, or -1 if no method has that name. Both signatures are compared in
// normalized form, so "textChanged(const QString&)" matches as "textChanged(QString)". Without an
// exact match the overload with the lowest index is taken. Asking for a signal accepts signals
// alone; asking for a slot accepts a method of whatever kind, so a signal can also be the
// receiving end.
int methodNamed(const QMetaObject* meta, const QString& name, const QString& signature, QMetaMethod::MethodType type) {
    const QByteArray wanted = name.toLatin1();
    const QByteArray exact = QMetaObject::normalizedSignature(signature.toLatin1().constData());
    int first = -1;
    // Inherited methods have the lower indexes, so counting down meets the most derived class's
    // exact match first.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.name() != wanted) continue;
        if (type == QMetaMethod::Signal && m.methodType() != QMetaMethod::Signal) continue;
        if (m.methodSignature() == exact) return i;
        first = i;
    }
    return first;
}

}  // namespace

// Unpacks a zlib stream, keeping at most limit bytes. It is all or nothing: damaged, truncated or
// oversized data gives an empty array and *ok false, and partial output is dropped.
QByteArray inflateBounded(const QByteArray& data, qint64 limit, bool* ok) {
    *ok = false;
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK) return {};
    QByteArray out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const qint64 made = qint64(sizeof buffer) - z.avail_out;
        // Checked before appending, so out stays within the limit. With a limit of 100000, a first
        // full block of 65536 fits; a second would make 131072 and ends the loop.
        if (out.size() + made > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.append(buffer, int(made));
        // The input ran out before the end of the stream and nothing more came out. rc is still
        // Z_OK here, which the test after the loop treats as failure.
        if (rc == Z_OK && z.avail_in == 0 && made == 0) break;
    }
    // The loop leaves by break rather than return so that zlib's state is released here on success
    // and failure alike.
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return {};
    *ok = true;
    return out;
}

// Decodes an image stored as hexadecimal text and files it in ICONS under its name. This has to
// run before the elements that use the image are converted, because loadVariant looks the name up
// at that moment. A failed image is still entered, as an empty icon, so a later lookup finds an
// icon and not the bare name.
void XJQt3Ui::loadIcon(const XmlElement& image) {
    const QString name = image.get(QStringLiteral("name"));
    const XmlElement* data = image.find(QStringLiteral("data"));
    QByteArray bytes = data ? QByteArray::fromHex(data->text.trimmed().toLatin1()) : QByteArray();
    QString format = data ? data->get(QStringLiteral("format")) : QString();
    if (format == QLatin1String("XPM.GZ")) {
        bool ok = false;
        bytes = inflateBounded(bytes, kMaxInflatedImage, &ok);
        if (!ok) {
            log().warning(QStringLiteral("qt3ui: Imagen %s: datos XPM.GZ ilegibles o de más de %s bytes"), name,
                          kMaxInflatedImage);
            bytes.clear();
        }
        format = QStringLiteral("XPM");
    }
    QPixmap pixmap;
    if (!bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, format.toLatin1());
        // The size is asked for before decoding, so an oversized image is refused before its
        // pixels are allocated. The product is taken in 64 bits: 70000 x 70000 is 4900000000, too
        // large for an int. When the reader cannot tell the size in advance, decoding goes ahead.
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels) {
            log().warning(QStringLiteral("qt3ui: Imagen %s: %sx%s puntos, más de los %s admitidos"), name, size.width(),
                          size.height(), kMaxImagePixels);
        } else {
            pixmap = QPixmap::fromImageReader(&reader);
        }
    }
    ICONS.insert(name, QIcon(pixmap));
}

// Makes a definition: an action that belongs to the form but is placed on no widget. Menus and
// tool bars later copy from it through load_action, so definitions must be loaded before the bars
// that name them.
void XJQt3Ui::loadAction(const XmlElement& element, QWidget* form) {
    auto* action = new QAction(form);
    for (const XmlElement* p : element.findall(QStringLiteral("property"))) {
        const QString name = p->get(QStringLiteral("name"));
        const QVariant value = loadVariant(*p, action, &ICONS);
        if (name == QLatin1String("name")) action->setObjectName(value.toString());
        else if (name == QLatin1String("text")) action->setText(value.toString());
        else if (name == QLatin1String("iconSet")) {
            // An image name that is not in ICONS converts to plain text; the type check then
            // leaves the action without an icon.
            if (value.userType() == qMetaTypeId<QIcon>()) action->setIcon(value.value<QIcon>());
        } else if (name == QLatin1String("toolTip")) action->setToolTip(value.toString());
        else if (name == QLatin1String("statusTip")) action->setStatusTip(value.toString());
        else if (name == QLatin1String("whatsThis")) action->setWhatsThis(value.toString());
    }
}

// Fills a placed action from the form's definition with the same object name. Looking at direct
// children alone keeps copies that sit in menus and tool bars from serving as the source. Without
// a definition the action stays as it was.
void XJQt3Ui::load_action(QAction* action, QWidget* form) {
    const QAction* source = nullptr;
    for (const QAction* a : form->findChildren<QAction*>(action->objectName(), Qt::FindDirectChildrenOnly))
        if (a != action) {
            source = a;
            break;
        }
    if (!source) return;
    action->setText(source->text());
    action->setIcon(source->icon());
    action->setToolTip(source->toolTip());
    action->setStatusTip(source->statusTip());
    action->setWhatsThis(source->whatsThis());
}

// Gives the menu or bar an action of its own, so one definition can appear in several places.
// These are copies: changing the definition later does not reach them. The initial text is the
// name, which remains visible when no definition exists.
void XJQt3Ui::addNamedAction(QWidget* to, const QString& name, QWidget* form) {
    auto* action = new QAction(name, to);
    // Must come before load_action, which finds the definition by this name.
    action->setObjectName(name);
    to->addAction(action);
    load_action(action, form);
}

// Children are handled in document order: properties set up the bar itself, and items become its
// menus.
void XJQt3Ui::loadMenuBar(const XmlElement& menubar, QWidget* form) {
    auto* bar = new QMenuBar(form);
    for (const XmlElement& c : menubar.children) {
        if (c.tag == QLatin1String("property")) {
            const QString name = c.get(QStringLiteral("name"));
            const XmlElement* v = c.children.empty() ? nullptr : &c.children.front();
            // Stricter than toBool: here "1" or "True" counts as false.
            const bool exactlyTrue = v && v->text.trimmed() == QLatin1String("true");
            if (name == QLatin1String("name")) bar->setObjectName(loadVariant(c).toString());
            else if (name == QLatin1String("geometry")) bar->setGeometry(loadVariant(c).toRect());
            else if (name == QLatin1String("acceptDrops")) bar->setAcceptDrops(exactlyTrue);
            else if (name == QLatin1String("defaultUp")) bar->setDefaultUp(exactlyTrue);
        } else if (c.tag == QLatin1String("item")) {
            process_item(c, bar, form);
        }
    }
}

// Adds one menu to a bar, or a submenu to a menu, and calls itself for nested items, so the depth
// follows the document. A parent of another kind gets nothing.
void XJQt3Ui::process_item(const XmlElement& item, QWidget* parent, QWidget* form) {
    QMenu* menu = nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(parent)) menu = bar->addMenu(item.get(QStringLiteral("text")));
    else if (auto* up = qobject_cast<QMenu*>(parent)) menu = up->addMenu(item.get(QStringLiteral("text")));
    if (!menu) return;
    menu->setObjectName(item.get(QStringLiteral("name")));
    for (const XmlElement& c : item.children) {
        if (c.tag == QLatin1String("action")) {
            addNamedAction(menu, c.get(QStringLiteral("name")), form);
        } else if (c.tag == QLatin1String("item")) {
            process_item(c, menu, form);
        }
    }
}

// The name and label are collected in a first pass because the constructor needs the name. They
// are read straight from their cstring and string children, so a value stored under another tag
// counts as empty.
void XJQt3Ui::loadToolBar(const XmlElement& toolbar, QWidget* form) {
    QString name, label;
    for (const XmlElement* p : toolbar.findall(QStringLiteral("property"))) {
        if (p->get(QStringLiteral("name")) == QLatin1String("name")) name = p->findtext(QStringLiteral("cstring")).trimmed();
        else if (p->get(QStringLiteral("name")) == QLatin1String("label")) label = p->findtext(QStringLiteral("string")).trimmed();
    }
    auto* main = qobject_cast<QMainWindow*>(form);
    auto* bar = new QToolBar(name, form);
    bar->setObjectName(name);
    bar->setProperty("label", label);
    for (const XmlElement& c : toolbar.children) {
        if (c.tag == QLatin1String("action")) {
            addNamedAction(bar, c.get(QStringLiteral("name")), form);
        } else if (c.tag == QLatin1String("separator")) {
            bar->addSeparator()->setText(QStringLiteral("separator"));
        }
    }
    // In a form that is not a main window the bar is still built and owned by the form, but no
    // area receives it.
    if (main) main->addToolBar(bar);
    else log().warning(QStringLiteral("qt3ui: La barra %s necesita una ventana principal; queda sin colocar"), name);
}

// Connects in one of two ways. When the receiver is the form itself, the slot is looked up on its
// script object and joined by the script side's connect; a compiled slot of the form is not tried
// directly. Between other widgets the two methods are found by name and connected by Qt. Failures
// are logged and do not stop the loading.
void XJQt3Ui::loadConnection(const XmlElement& connection, QWidget* form) {
    const QString senderText = childText(connection, "sender");
    const QString signalText = childText(connection, "signal");
    const QString receiverText = childText(connection, "receiver");
    const QString slotText = childText(connection, "slot");
    // findChild searches below the form and does not return the form itself, hence the comparison
    // first.
    QWidget* sender = senderText == form->objectName() ? form : findWidget(form, senderText);
    if (!sender) log().warning(QStringLiteral("Connection sender not found:%s"), senderText);
    const QString signalName = plainName(signalText);
    const QString slotName = plainName(slotText);
    QWidget* receiver = nullptr;
    if (receiverText == form->objectName()) {
        receiver = form;
        // The script lookup needs the bare name: "accept()" loses its closing and then its opening
        // parenthesis, leaving "accept".
        QString function = slotText;
        while (function.endsWith(QLatin1Char('(')) || function.endsWith(QLatin1Char(')'))) function.chop(1);
        log().debug(QStringLiteral("Conectando de UI a QS: (%r.%r -> %r.%r)"), senderText, signalText, receiverText, function);
        if (!sender || !Py_IsInitialized()) return;
        // The lock is declared before the Python references so that it is destroyed after them:
        // they must be released while it is held. The interpreter check above has to come first,
        // since the lock needs a running interpreter.
        script::GilLock gil;
        PyRef self = script::wrap(form);
        PyRef member = self ? script::lookup(self.get(), function) : PyRef();
        if (!member || script::isNone(member.get())) return;  // the lookup chain answers None for names nobody has
        script::PyError error;
        PyRef made = script::callDotted(
            QStringLiteral("corvanelib.xjcontrolsfactory.connect"),
            {QVariant::fromValue<QObject*>(sender), signalText, QVariant::fromValue<QObject*>(form), function}, &error);
        // Both a call that failed and one that returned a false value count as not connected; the
        // traceback tells them apart.
        if (!made || !script::isTrue(made.get()))
            log().error(QStringLiteral("Error connecting: %s %s %s %s %s\n%s"), senderText, signalText, receiverText,
                        slotText, function, error.traceback);
        return;
    }
    receiver = findWidget(form, receiverText);
    if (!receiver) log().warning(QStringLiteral("Connection receiver not found:%s"), receiverText);
    // Tested after both lookups, so that a connection with two missing ends logs both.
    if (!sender || !receiver) return;
    const int si = methodNamed(sender->metaObject(), signalName, signalText, QMetaMethod::Signal);
    const int ri = methodNamed(receiver->metaObject(), slotName, slotText, QMetaMethod::Slot);
    QString reason;
    // The order matters: connect is reached with two valid indexes alone. It refuses when the
    // slot's arguments do not match the signal's, and that becomes the third reason.
    if (si < 0) reason = QStringLiteral("%1 has no signal %2").arg(className(sender), signalName);
    else if (ri < 0) reason = QStringLiteral("%1 has no member %2").arg(className(receiver), slotName);
    else if (!QObject::connect(sender, sender->metaObject()->method(si), receiver, receiver->metaObject()->method(ri)))
        reason = QStringLiteral("the signal's values do not fit the member");
    if (!reason.isEmpty())
        log().error(QStringLiteral("Error connecting: %s %s %s %s\n%s"), senderText, signalText, receiverText, slotText, reason);
}

}  // namespace formloader
}  // namespace corvane
