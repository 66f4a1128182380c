// The form converter of the remote interface: a Qt Designer form file as the
// compact JSON text the remote client reads. Attributes and child elements
// become keys of one object (repeated children a list), an element's text the
// key "content" (a bare text for an element with nothing else); layout, style
// and file-format keys are dropped at every depth, and what is left empty goes.
#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace corvane {

struct XmlElement;

class parserJson {
public:
    // The form's JSON on one line, or nothing after printing why: a path without
    // a word character, any character and "ui" gives "Error. El fichero debe
    // tener extension .ui"; a file that cannot be read as XML gives "Error. El
    // fichero no existe o no tiene formato XML".
    std::optional<QString> parse(const QString& path) const;

    static QJsonValue toJson(const XmlElement& element);
    // Removes the dropped keys and the empty objects and lists; false when the
    // value itself is left empty.
    static bool prune(QJsonValue& value);
    // Sorted keys, line breaks removed, every run of white space one blank.
    static QString compact(const QJsonValue& value);
};

}  // namespace corvane
