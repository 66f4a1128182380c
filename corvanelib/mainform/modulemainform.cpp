/*
 * Turns a module's Designer 3 form text into a plain record of tool-bar names and actions, without
 * building any widget, and runs such an action on the project. load fetches the text from the
 * module manager and hands it to fromUi, which reads images first, then actions, then connections,
 * since each step looks up what the one before it stored. The separate ProjectAreas::read copies
 * the area and module lists from the same manager. A missing connection or manager gives no record
 * and empty lists.
 */
#include "mainform/modulemainform.h"

#include "application/iproject.h"
#include "core/logging.h"
#include "core/xmltree.h"
#include "project/hxmanagermodules.h"
#include "sql/xjconnection.h"

#include <QByteArray>
#include <QImage>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvane.mainform")); }

HXManagerModules* managerOf(IProject& project) {
    XJConnection* conn = project.conn();
    return conn ? qobject_cast<HXManagerModules*>(conn->managerModules()) : nullptr;
}

// The value of <property name="...">: the text of its one child element.
QString property(const XmlElement& element, const QString& name) {
    // The first property of that name wins. A property such as <property
    // name="text"><string>Open</string></property> gives "Open"; one without a child element gives
    // its own text, and a missing one an empty string.
    for (const XmlElement* p : element.findall(QStringLiteral("property")))
        if (p->get(QStringLiteral("name")) == name)
            return p->children.empty() ? p->text.trimmed() : p->children.front().text.trimmed();
    return QString();
}

// Images of a Designer 3 form: hex data, "XPM.GZ" compressed with a length.
QPixmap decodeImage(const XmlElement& data) {
    const QString format = data.get(QStringLiteral("format"));
    QByteArray bytes = QByteArray::fromHex(data.text.trimmed().toLatin1());
    QString kind = format;
    if (format.endsWith(QLatin1String(".GZ"))) {
        // The stored length becomes the four-byte prefix, highest byte first: 1000 is 0x3E8 and
        // gives the bytes 00 00 03 E8.
        const quint32 length = data.get(QStringLiteral("length")).toUInt();
        QByteArray framed(4, '\0');
        framed[0] = char((length >> 24) & 0xff);
        framed[1] = char((length >> 16) & 0xff);
        framed[2] = char((length >> 8) & 0xff);
        framed[3] = char(length & 0xff);
        // qUncompress reads zlib data behind a big-endian length.
        bytes = qUncompress(framed + bytes);
        // Drops ".GZ", so "XPM.GZ" leaves "XPM", the format name the image loader expects.
        kind.chop(3);
    }
    QImage image;
    // Data that cannot be read leaves the image null, and the pixmap made from it is null too.
    image.loadFromData(bytes, kind.toLatin1().constData());
    return QPixmap::fromImage(image);
}

void collectToolbar(const XmlElement& root, QStringList& out) {
    if (const XmlElement* toolbars = root.find(QStringLiteral("toolbars")))
        for (const XmlElement* bar : toolbars->findall(QStringLiteral("toolbar")))
            for (const XmlElement* a : bar->findall(QStringLiteral("action"))) {
                const QString name = a->get(QStringLiteral("name"));
                // An action that stands on several tool bars is listed once, at its first place.
                if (!name.isEmpty() && !out.contains(name)) out << name;
            }
}

}  // namespace

std::optional<MainFormRecord> MainFormRecord::fromUi(const QString& module, const QString& text) {
    const XmlParseResult parsed = parseXml(text);
    if (!parsed.root || parsed.root->tag != QLatin1String("UI")) return std::nullopt;
    const XmlElement& root = *parsed.root;
    MainFormRecord record;
    record.module = module;
    // The map points into the parsed tree and is valid just as long as parsed lives; the record
    // itself takes copies.
    QMap<QString, const XmlElement*> images;
    if (const XmlElement* list = root.find(QStringLiteral("images")))
        for (const XmlElement* image : list->findall(QStringLiteral("image")))
            images.insert(image->get(QStringLiteral("name")), image->find(QStringLiteral("data")));
    if (const XmlElement* actions = root.find(QStringLiteral("actions")))
        for (const XmlElement* a : actions->findall(QStringLiteral("action"))) {
            MainFormAction action;
            action.name = property(*a, QStringLiteral("name"));
            if (action.name.isEmpty()) continue;
            action.text = property(*a, QStringLiteral("text"));
            action.iconName = property(*a, QStringLiteral("iconSet"));
            // Null both for an unknown image name and for an image without a data element; the
            // action then keeps an empty icon.
            if (const XmlElement* data = images.value(action.iconName)) {
                action.iconData = data->text.trimmed();
                action.icon = decodeImage(*data);
            }
            // If a name is declared twice, the later action replaces the earlier one.
            record.actions.insert(action.name, action);
        }
    if (const XmlElement* connections = root.find(QStringLiteral("connections")))
        for (const XmlElement* c : connections->findall(QStringLiteral("connection"))) {
            // Connections whose sender is not a recorded action are passed over. With several
            // "activated()" connections for one action, the last slot stays.
            auto it = record.actions.find(c->findtext(QStringLiteral("sender")).trimmed());
            if (it != record.actions.end() && c->findtext(QStringLiteral("signal")).trimmed() == QLatin1String("activated()"))
                it->slot = c->findtext(QStringLiteral("slot")).trimmed();
        }
    collectToolbar(root, record.toolbar);
    return record;
}

std::optional<MainFormRecord> MainFormRecord::load(IProject& project, const QString& module) {
    HXManagerModules* mm = managerOf(project);
    if (!mm) return std::nullopt;
    const std::optional<QString> text = mm->contentCached(module + QStringLiteral(".ui"));
    if (!text) return std::nullopt;
    return fromUi(module, *text);
}

bool MainFormAction::run(IProject& project) const {
    // The project's action is checked before the slot, so a missing action gives the warning
    // whatever its slot says. Slots are compared as whole text with their parentheses, and an
    // empty slot ends in the error below.
    if (!project.hasAction(name)) {
        log().warning(QStringLiteral("No existe la acción %s"), name);
        return false;
    }
    if (slot == QLatin1String("openDefaultForm()")) {
        project.openActionMasterForm(name);
        return true;
    }
    if (slot == QLatin1String("execDefaultScript()")) {
        project.execMainScript(name);
        return true;
    }
    log().error(QStringLiteral("Executing unknown script for Action %s"), name);
    return false;
}

ProjectAreas ProjectAreas::read(IProject& project) {
    ProjectAreas out;
    HXManagerModules* mm = managerOf(project);
    if (!mm) return out;
    // The maps sort by id, so the manager's own order of areas and modules is not kept.
    for (const QString& area : mm->listIdAreas()) out.areas.insert(area, mm->idAreaToDescription(area));
    for (const QString& id : mm->listAllIdModules()) {
        Module m;
        m.id = id;
        // A module without info is still listed, with an empty area.
        if (const std::optional<HXInfoMod> info = mm->infoMod(id)) m.area = info->idArea;
        m.description = mm->idModuleToDescription(id);
        m.icon = mm->iconModule(id);
        out.modules.insert(id, m);
    }
    return out;
}

}  // namespace corvane
