/*
 * Turns a form file into one line of JSON. After the name check, parse reads the XML tree, toJson
 * maps it recursively to JSON values, prune strips the unwanted keys in place, and compact writes
 * the rest as text. The order matters: compact prints whatever it is given, so the dropped keys
 * must be gone before it runs.
 */
#include "dgi/parserjson.h"

#include "core/xmltree.h"
#include "dgi/jsonrpcparser.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace corvane {

namespace {

const QSet<QString>& droppedKeys() {
    static const QSet<QString> keys{
        QStringLiteral("images"),       QStringLiteral("includehints"), QStringLiteral("layoutdefaults"),
        QStringLiteral("slots"),        QStringLiteral("stdsetdef"),    QStringLiteral("stdset"),
        QStringLiteral("version"),      QStringLiteral("spacer"),       QStringLiteral("connections"),
        QStringLiteral("geometry"),     QStringLiteral("sizePolicy"),   QStringLiteral("margin"),
        QStringLiteral("spacing"),      QStringLiteral("frameShadow"),  QStringLiteral("frameShape"),
        QStringLiteral("maximumSize"),  QStringLiteral("minimumSize"),  QStringLiteral("font"),
        QStringLiteral("focusPolicy"),  QStringLiteral("iconSet"),      QStringLiteral("author"),
        QStringLiteral("comment"),      QStringLiteral("forwards"),     QStringLiteral("includes"),
        QStringLiteral("sizepolicy"),   QStringLiteral("horstretch"),   QStringLiteral("verstretch")};
    return keys;
}

// Stores a first value as it is and turns repeats into a list: one "widget" child gives w1, a
// second gives [w1, w2], a third is appended. An array found here can only be such a list, because
// toJson returns a text or an object.
void addKey(QJsonObject& object, const QString& key, const QJsonValue& value) {
    auto it = object.find(key);
    if (it == object.end()) {
        object.insert(key, value);
        return;
    }
    QJsonArray list = it->isArray() ? it->toArray() : QJsonArray{*it};
    list.append(value);
    *it = list;
}

}  // namespace

QJsonValue parserJson::toJson(const XmlElement& element) {
    const QString text = element.text.trimmed();
    // A bare element such as an empty tag becomes an empty text, which prune keeps, since it
    // removes only empty objects and lists.
    if (element.attrib.isEmpty() && element.children.empty()) return QJsonValue(text);
    QJsonObject object;
    for (const auto& attribute : element.attrib) object.insert(attribute.first, attribute.second);
    // Attributes are in the object already, so a child with the name of an attribute joins it in a
    // list instead of replacing it.
    for (const XmlElement& child : element.children) addKey(object, child.tag, toJson(child));
    if (!text.isEmpty()) object.insert(QStringLiteral("content"), text);
    return object;
}

bool parserJson::prune(QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end();) {
            // The child is a copy, so the pruned result has to be written back; erase already
            // returns the next position, which is why only the other branch advances.
            QJsonValue child = *it;
            if (droppedKeys().contains(it.key()) || !prune(child)) {
                it = object.erase(it);
            } else {
                *it = child;
                ++it;
            }
        }
        value = object;
        return !object.isEmpty();
    }
    if (value.isArray()) {
        QJsonArray kept;
        for (QJsonValue child : value.toArray())
            if (prune(child)) kept.append(child);
        value = kept;
        return !kept.isEmpty();
    }
    return true;
}

QString parserJson::compact(const QJsonValue& value) {
    QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    QString text = QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
    // Indented output such as "{", a line with four blanks and "a": 1, then "}" ends as { "a": 1}.
    // Runs of blanks inside text values shrink to one as well.
    text.remove(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed();
}

std::optional<QString> parserJson::parse(const QString& path) const {
    static const QRegularExpression uiName(QStringLiteral("\\w.ui"));
    if (!uiName.match(path).hasMatch()) {
        jsonrpc::printLine(QStringLiteral("Error. El fichero debe tener extension .ui"));
        return std::nullopt;
    }
    QFile file(path);
    XmlParseResult parsed;
    // A file that does not open leaves parsed as constructed, so the root test below covers that
    // case too.
    if (file.open(QIODevice::ReadOnly)) parsed = parseXml(file.readAll());
    if (!parsed.root) {
        // The process goes on: the form is simply not sent.
        jsonrpc::printLine(QStringLiteral("Error. El fichero no existe o no tiene formato XML"));
        return std::nullopt;
    }
    QJsonObject top;
    top.insert(parsed.root->tag, toJson(*parsed.root));
    QJsonValue value = top;
    // The result is not needed: a form left with nothing becomes an empty object and is returned
    // as {}.
    prune(value);
    return compact(value);
}

}  // namespace corvane
