/*
 * Finds the module file that names a requested action and turns its XML element into an HXAction.
 * readActionDefinition first searches the files as raw text, parses the one it settles on, then
 * feeds the tags of the first matching element to the setters. Captions and descriptions pass
 * through translatedMetadataText on the way. A failed load is logged and still yields an object
 * carrying the requested name.
 */
#include "metadata/hxaction.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "core/logging.h"
#include "core/xmltree.h"

namespace corvane {

namespace {
const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxmanager")); }
}  // namespace

QString translatedMetadataText(const QString& text) {
    if (!text.contains(QLatin1String("QT_TRANSLATE_NOOP"))) return text;
    // QT_TRANSLATE_NOOP("Context","Text"): the second quoted argument.
    static const QRegularExpression re(QStringLiteral("QT_TRANSLATE_NOOP\\s*\\(\\s*[\"'][^\"']*[\"']\\s*,\\s*[\"'](.*)[\"']\\s*\\)"));
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return text;
    return QCoreApplication::translate("Metadata", m.captured(1).toUtf8().constData());
}

HXActionPtr readActionDefinition(const QString& name, const QStringList& moduleIds,
                                 const std::function<std::optional<QString>(const QString&)>& content) {
    auto action = std::make_shared<HXAction>();
    std::optional<QString> text;
    // This raw-text test avoids parsing each module's file. It needs the name without surrounding
    // blanks, while the comparison after parsing trims them.
    const QString marker = QStringLiteral("<name>%1</name>").arg(name);
    for (const QString& id : moduleIds) {
        text = content(id + QStringLiteral(".xml"));
        // Without a hit, text keeps what the last module gave, and that is what gets parsed below.
        if (text && text->contains(marker)) break;
    }
    action->setName(name);
    // A name that is also a module id needs no action element, so it returns before the load
    // warning can be logged.
    if (moduleIds.contains(name)) return action;

    XmlParseResult parsed = text ? parseXml(*text) : XmlParseResult{std::nullopt, QStringLiteral("no file")};
    if (!parsed.root) {
        log().warning("%s", QStringLiteral("HXManager : ") +
                                QCoreApplication::translate("HXManager", "Error al cargar la accion ") + name);
        return action;
    }
    for (const XmlElement* el : parsed.root->findall(QStringLiteral("action"))) {
        const XmlElement* nameEl = el->find(QStringLiteral("name"));
        if (!nameEl) {
            log().warning("Debe indicar la etiqueta <name> en acción '%s'", name);
            continue;
        }
        if (nameEl->text.trimmed() != name) continue;
        if (el->children.empty()) {
            log().debug("WARN: Se encontró una acción vacia para '%s'.", name);
        } else if (el->children.front().tag != QLatin1String("name")) {
            log().debug("WARN: El primer tag de la acción '%s' no es name, se encontró '%s'.", name,
                        el->children.front().tag);
        }
        for (const XmlElement& child : el->children) {
            const QString value = child.text.trimmed();
            const QString& tag = child.tag;
            // Tags apply in document order. A description is taken only while no caption is set,
            // so it is dropped after a caption but kept before one. Between caption and alias, the
            // later one wins.
            if (tag == QLatin1String("name")) action->setName(value);
            else if (tag == QLatin1String("table")) action->setTable(value);
            else if (tag == QLatin1String("form")) action->setForm(value);
            else if (tag == QLatin1String("formrecord")) action->setFormRecord(value);
            else if (tag == QLatin1String("scriptform")) action->setScriptForm(value);
            else if (tag == QLatin1String("scriptformrecord")) action->setScriptFormRecord(value);
            else if (tag == QLatin1String("caption") || tag == QLatin1String("alias"))
                action->setCaption(translatedMetadataText(value));
            else if (tag == QLatin1String("description") && action->caption().isEmpty())
                action->setDescription(translatedMetadataText(value));
        }
        break;
    }
    return action;
}

}  // namespace corvane
