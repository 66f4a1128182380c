// Log lines of the loader tests, and small helpers to build forms from text.
#pragma once

#include "core/logging.h"
#include "core/xmltree.h"

#include <QString>
#include <QStringList>

namespace corvane {
namespace test {

// Every log line while alive (the messages only).
class LogLines {
public:
    LogLines();
    ~LogLines();
    QStringList lines;
    bool has(const QString& part) const;

private:
    int sink_;
};

// The fixture folder's file.
QString fixture(const QString& name);
// A parsed document (fails the test when it does not parse).
XmlElement parse(const QString& xml);

}  // namespace test
}  // namespace corvane
