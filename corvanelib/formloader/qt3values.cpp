/*
 * Converts the typed value elements of Designer 3 documents into QVariants. loadVariant and
 * loadProperty take a property's first child and pass it to convertValue, which chooses a rule by
 * tag and leaves the longer rules to the helpers above it. Most rules just return a value, but the
 * set rule can also change the target object. The debug level is shared by the whole process, and
 * installPropertyReader makes the same conversion available to the XML record reader.
 */
#include "formloader/qt3values.h"

#include "core/logging.h"
#include "core/xmlstruct.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QMetaEnum>
#include <QRect>
#include <QSize>
#include <QSizePolicy>
#include <QTabWidget>
#include <QXmlStreamWriter>

namespace corvane {
namespace formloader {

namespace {

// At 50 or below, convertValue's line about unknown tags is silenced. The warnings for odd
// booleans and font children do not depend on it.
int debugLevel_ = 100;

const Logger& log() { return Logger::get(QStringLiteral("xjqt3ui")); }

// A missing child and one that is not a whole number both give the default.
int childInt(const XmlElement& e, const QString& tag, int def = 0) {
    const XmlElement* c = e.find(tag);
    if (!c) return def;
    bool ok = false;
    const int v = c->text.trimmed().toInt(&ok);
    return ok ? v : def;
}

// The first enumerator of the meta-object (its own and inherited) with that key.
std::optional<int> enumKey(const QMetaObject& meta, const QByteArray& key) {
    for (int i = 0; i < meta.enumeratorCount(); ++i) {
        bool ok = false;
        // The ok flag decides, not the number: keyToValue answers -1 for an unknown key, which
        // could also be a real value.
        const int v = meta.enumerator(i).keyToValue(key.constData(), &ok);
        if (ok) return v;
    }
    return std::nullopt;
}

// Combines flag names from the Qt namespace: "AlignLeft|AlignTop" gives 1 | 32 = 33. Unknown names
// add nothing, so the result is a valid int even when no name is known. Word breaking is a
// property of the widget here and not an alignment flag, so it is taken out of the text and set on
// the target.
QVariant setValue(const QString& text, QObject* target) {
    QString rest = text;
    if (rest.contains(QLatin1String("WordBreak|"))) {
        if (target) target->setProperty("wordWrap", true);
        rest.remove(QLatin1String("WordBreak|"));
    }
    int flags = 0;
    for (const QString& name : rest.split(QLatin1Char('|'))) {
        if (auto v = enumKey(*qt_getQtMetaObject(), name.trimmed().toLatin1())) flags |= *v;
    }
    return flags;
}

// The first match wins: Qt's shared enumerations, then the fixed older names, then the target's
// own. A key that also exists in the shared ones therefore never reaches the target. An unknown
// name gives an invalid value without a log line.
QVariant enumValue(const QString& name, QObject* target) {
    const QByteArray key = name.toLatin1();
    for (const QMetaObject* meta : {qt_getQtMetaObject(), &QFrame::staticMetaObject, &QSizePolicy::staticMetaObject,
                                    &QTabWidget::staticMetaObject}) {
        if (auto v = enumKey(*meta, key)) return *v;
    }
    if (name == QLatin1String("GroupBoxPanel") || name == QLatin1String("LineEditPanel")) return int(QFrame::StyledPanel);
    if (name == QLatin1String("Single") || name == QLatin1String("SingleRow"))
        return int(QAbstractItemView::SingleSelection);
    if (name == QLatin1String("MultiRow")) return int(QAbstractItemView::MultiSelection);
    // The one name that yields text, a style sheet, where the other fixed names yield an int.
    if (name == QLatin1String("FollowStyle")) return QStringLiteral("QtWidgets.QTableView {selection-background-color: red;}");
    if (target) {
        if (auto v = enumKey(*target->metaObject(), key)) return *v;
        // A member the class declares as a plain value (the legacy text edit's LogText).
        const QVariant member = target->property(key.constData());
        if (member.isValid()) return member;
    }
    return QVariant();
}

// A decimal point selects double. Otherwise the smallest fitting type is used: "12" becomes an
// int, "3000000000" a 64-bit number. Text that is not a number gives an invalid value.
QVariant numberValue(const QString& text) {
    bool ok = false;
    if (text.contains(QLatin1Char('.'))) {
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) return QVariant();
    if (v >= INT_MIN && v <= INT_MAX) return int(v);
    return v;
}

// Starts from the application's default font and changes just what the children state. A bold or
// italic text that toBool cannot read counts as false.
QVariant fontValue(const XmlElement& e) {
    QFont font;
    for (const XmlElement& c : e.children) {
        const QString text = c.text.trimmed();
        if (c.tag == QLatin1String("family")) {
            font.setFamily(text);
        } else if (c.tag == QLatin1String("pointsize")) {
            bool ok = false;
            const int size = text.toInt(&ok);
            // QFont does not accept sizes of zero or below, so the default size stays.
            if (ok && size > 0) font.setPointSize(size);
        } else if (c.tag == QLatin1String("bold")) {
            font.setBold(toBool(text).toBool());
        } else if (c.tag == QLatin1String("italic")) {
            font.setItalic(toBool(text).toBool());
        } else {
            log().warning(QStringLiteral("unknown font style type %s"), c.tag);
        }
    }
    return font;
}

// A child's tail, the text that follows its end tag, is written by its parent. The outermost
// element's own tail is thus left out.
void writeElement(QXmlStreamWriter& w, const XmlElement& e) {
    w.writeStartElement(e.tag);
    for (const auto& a : e.attrib) w.writeAttribute(a.first, a.second);
    if (!e.text.isNull()) w.writeCharacters(e.text);
    for (const XmlElement& c : e.children) {
        writeElement(w, c);
        if (!c.tail.isNull()) w.writeCharacters(c.tail);
    }
    w.writeEndElement();
}

}  // namespace

QSizePolicy::Policy sizePolicyOf(int value, QSizePolicy::Policy fallback) {
    // The valid numbers have gaps, so a range check would not do: 5 is Preferred and 7 is
    // Expanding, but 2 names no policy and gives the fallback.
    switch (value) {
    case QSizePolicy::Fixed:
    case QSizePolicy::Minimum:
    case QSizePolicy::Maximum:
    case QSizePolicy::Preferred:
    case QSizePolicy::MinimumExpanding:
    case QSizePolicy::Expanding:
    case QSizePolicy::Ignored:
        return QSizePolicy::Policy(value);
    default:
        return fallback;
    }
}

int debugLevel() { return debugLevel_; }
void setDebugLevel(int level) { debugLevel_ = level; }

QString className(const QObject* object) {
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("None");
}

QString elementText(const XmlElement& element) {
    QString out;
    QXmlStreamWriter w(&out);
    writeElement(w, element);
    return out;
}

// "on" and "off" are compared whole because they share a first letter. For the rest the first
// character decides: "True" and "1" are true, "false" and "0" are false. Empty text is neither: it
// is logged and gives an invalid value.
QVariant toBool(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("on")) return true;
    if (t == QLatin1String("off")) return false;
    if (t.startsWith(QLatin1Char('t')) || t.startsWith(QLatin1Char('1'))) return true;
    if (t.startsWith(QLatin1Char('f')) || t.startsWith(QLatin1Char('0'))) return false;
    log().warning(QStringLiteral("Bool?: %s"), text);
    return QVariant();
}

QVariant convertValue(const XmlElement& v, QObject* target, const IconMap* icons) {
    const QString text = v.text.trimmed();
    const QString& tag = v.tag;
    if (tag == QLatin1String("cstring") || tag == QLatin1String("string")) return text;
    if (tag == QLatin1String("number")) return numberValue(text);
    if (tag == QLatin1String("bool")) return toBool(text);
    if (tag == QLatin1String("iconset") || tag == QLatin1String("pixmap")) {
        // Without a map, or for a name not in it, the caller gets text instead of an icon and has
        // to check the type.
        if (icons) {
            auto it = icons->constFind(text);
            if (it != icons->constEnd()) return *it;
        }
        return text;
    }
    if (tag == QLatin1String("rect"))
        return QRect(childInt(v, QStringLiteral("x")), childInt(v, QStringLiteral("y")), childInt(v, QStringLiteral("width")),
                     childInt(v, QStringLiteral("height")));
    if (tag == QLatin1String("size")) {
        // A default QSize is -1 by -1, so a dimension missing from the document stays -1. A rect's
        // missing parts become 0.
        QSize size;
        if (v.find(QStringLiteral("width"))) size.setWidth(childInt(v, QStringLiteral("width")));
        if (v.find(QStringLiteral("height"))) size.setHeight(childInt(v, QStringLiteral("height")));
        return size;
    }
    if (tag == QLatin1String("sizepolicy")) {
        QSizePolicy policy(sizePolicyOf(childInt(v, QStringLiteral("hsizetype")), QSizePolicy::Fixed),
                           sizePolicyOf(childInt(v, QStringLiteral("vsizetype")), QSizePolicy::Fixed));
        policy.setHorizontalStretch(childInt(v, QStringLiteral("horstretch")));
        policy.setVerticalStretch(childInt(v, QStringLiteral("verstretch")));
        return policy;
    }
    if (tag == QLatin1String("font")) return fontValue(v);
    if (tag == QLatin1String("set")) return setValue(text, target);
    if (tag == QLatin1String("enum")) return enumValue(text, target);
    if (tag == QLatin1String("color")) {
        // Clamped because QColor turns invalid when a component is out of range: 300 becomes 255.
        auto c = [&](const char* t) { return qBound(0, childInt(v, QString::fromLatin1(t)), 255); };
        return QColor(c("red"), c("green"), c("blue"));
    }
    if (debugLevel_ > 50)
        log().warning(QStringLiteral("qt3ui: Unknown variant: %s --> %s "), className(target), elementText(v));
    return QVariant();
}

QVariant loadVariant(const XmlElement& element, QObject* target, const IconMap* icons) {
    // The guard is needed because front() on an empty list is undefined.
    if (element.children.empty()) return QVariant();
    return convertValue(element.children.front(), target, icons);
}

// Passes no target, so word wrap is not applied anywhere and enumerations of the widget's own
// class are not found.
QPair<QString, QVariant> loadProperty(const XmlElement& property, const IconMap* icons) {
    return {property.get(QStringLiteral("name")), loadVariant(property, nullptr, icons)};
}

void installPropertyReader() {
    // Replaces the reader set before. No icons are passed, so image values arrive as their names.
    XMLStruct::propertyReader() = [](const XmlElement& e) {
        const auto p = loadProperty(e);
        return std::make_pair(p.first, p.second);
    };
}

}  // namespace formloader
}  // namespace corvane
