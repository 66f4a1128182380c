/*
 * Turns Designer 3 XML text into an unshown main window whose child actions carry the described
 * commands, unless a replacement builder is installed, which then gets every request. The built-in
 * path checks the root's widget first, then decodes the embedded images into a name-to-pixmap
 * table, and last creates the actions, which look up their icons in that table. Layouts, menus and
 * toolbars in the description are not read.
 */
#include "mainform/windowform.h"

#include "core/xmltree.h"

#include <QAction>
#include <QDomDocument>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QMap>
#include <QPixmap>

namespace corvane {

namespace {

// A function-local static exists from its first use, so a builder can be set even during static
// initialisation. While it is empty, the built-in reader runs.
WindowFormBuilder& builderSlot() {
    static WindowFormBuilder builder;
    return builder;
}

// The value of a <property name="..."> child: its one element's text.
QMap<QString, QString> properties(const QDomElement& e) {
    // Looks at direct children only, so an action's properties never mix with those of nested
    // elements. A repeated name keeps its last value.
    QMap<QString, QString> out;
    for (QDomElement p = e.firstChildElement(QStringLiteral("property")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("property")))
        out.insert(p.attribute(QStringLiteral("name")), p.firstChildElement().text());
    return out;
}

QMap<QString, QPixmap> images(const QDomElement& root) {
    QMap<QString, QPixmap> out;
    const QDomElement imgs = root.firstChildElement(QStringLiteral("images"));
    for (QDomElement i = imgs.firstChildElement(QStringLiteral("image")); !i.isNull();
         i = i.nextSiblingElement(QStringLiteral("image"))) {
        const QDomElement data = i.firstChildElement(QStringLiteral("data"));
        const QString format = data.attribute(QStringLiteral("format"));
        if (format.compare(QLatin1String("PNG"), Qt::CaseInsensitive) != 0 &&
            format.compare(QLatin1String("XPM.GZ"), Qt::CaseInsensitive) != 0)
            continue;
        QPixmap pix;
        // No format is passed, so Qt detects it from the decoded bytes. An image that fails to
        // load gets no entry, and actions naming it stay without an icon.
        if (pix.loadFromData(QByteArray::fromHex(data.text().trimmed().toLatin1()))) out.insert(i.attribute(QStringLiteral("name")), pix);
    }
    return out;
}

bool falseText(const QString& v) { return v.trimmed() == QLatin1String("false"); }

}  // namespace

void setWindowFormBuilder(WindowFormBuilder builder) { builderSlot() = std::move(builder); }

QWidget* buildWindowForm(const QString& fileName, const QString& text) {
    if (builderSlot()) return builderSlot()(fileName, text);
    QDomDocument doc;
    if (!setDomContent(doc, text)) return nullptr;
    const QDomElement root = doc.documentElement();
    const QDomElement widget = root.firstChildElement(QStringLiteral("widget"));
    // A missing widget element yields an empty class and also fails here, before anything is
    // allocated.
    if (widget.attribute(QStringLiteral("class")) != QLatin1String("QMainWindow")) return nullptr;
    // Has no parent, so the caller owns it; deleting it deletes the actions too.
    auto* window = new QMainWindow;
    const QMap<QString, QString> wp = properties(widget);
    window->setObjectName(wp.value(QStringLiteral("name")));
    window->setWindowTitle(wp.value(QStringLiteral("caption")));
    window->setWhatsThis(wp.value(QStringLiteral("whatsThis")));
    const QMap<QString, QPixmap> pix = images(root);
    const QDomElement actions = root.firstChildElement(QStringLiteral("actions"));
    // Searches all depths, so actions nested inside groups are found as well, in document order.
    const QDomNodeList list = actions.elementsByTagName(QStringLiteral("action"));
    for (int i = 0; i < list.size(); ++i) {
        const QMap<QString, QString> p = properties(list.at(i).toElement());
        auto* a = new QAction(window);
        a->setObjectName(p.value(QStringLiteral("name")));
        a->setText(p.value(QStringLiteral("menuText"), p.value(QStringLiteral("text"))));
        a->setIconText(p.value(QStringLiteral("text")));
        a->setToolTip(p.value(QStringLiteral("toolTip")));
        a->setStatusTip(p.value(QStringLiteral("statusTip")));
        a->setWhatsThis(p.value(QStringLiteral("whatsThis")));
        if (p.contains(QStringLiteral("accel"))) a->setShortcut(QKeySequence(p.value(QStringLiteral("accel"))));
        if (pix.contains(p.value(QStringLiteral("iconSet")))) a->setIcon(QIcon(pix.value(p.value(QStringLiteral("iconSet")))));
        a->setCheckable(p.value(QStringLiteral("toggleAction")).trimmed() == QLatin1String("true"));
        // An absent property reads as empty, not "false", so actions default to enabled and
        // visible, whereas checkable needs an explicit "true".
        a->setEnabled(!falseText(p.value(QStringLiteral("enabled"))));
        a->setVisible(!falseText(p.value(QStringLiteral("visible"))));
    }
    return window;
}

}  // namespace corvane
