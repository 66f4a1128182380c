// Values of Qt Designer 3 documents: the value elements (cstring, string,
// number, bool, iconset, pixmap, rect, size, sizepolicy, font, set, enum,
// color) converted to QVariant, and the property reader shared with the XML
// record reader. A value that does not convert is an invalid QVariant, with the
// log line of its rule. Main thread only.
#pragma once

#include "core/xmltree.h"

#include <QHash>
#include <QIcon>
#include <QPair>
#include <QSizePolicy>
#include <QString>
#include <QVariant>

class QObject;

namespace corvane {
namespace formloader {

using IconMap = QHash<QString, QIcon>;

// The loader's warnings marked "debug level above 50" are written only then; default 100.
int debugLevel();
void setDebugLevel(int level);

// The converted first child of the element; the set and enum rules may act on the
// target (word wrap, the target's own enumerations). iconset/pixmap resolve against
// icons (the image name itself when it is not there).
QVariant loadVariant(const XmlElement& element, QObject* target = nullptr, const IconMap* icons = nullptr);
// The element itself converted (its tag names the value type).
QVariant convertValue(const XmlElement& value, QObject* target = nullptr, const IconMap* icons = nullptr);
// The property's name attribute and its converted first child.
QPair<QString, QVariant> loadProperty(const XmlElement& property, const IconMap* icons = nullptr);

// The size policy a stored number names, or the fallback for a number that names none.
QSizePolicy::Policy sizePolicyOf(int value, QSizePolicy::Policy fallback);

// The boolean rule: true, false, or nothing with "Bool?:".
QVariant toBool(const QString& text);

// The element written back as XML text (log lines quote it).
QString elementText(const XmlElement& element);

// The class name of an object for log lines ("QLabel").
QString className(const QObject* object);

// Installs loadProperty as the XML record reader's property reader.
void installPropertyReader();

}  // namespace formloader
}  // namespace corvane
