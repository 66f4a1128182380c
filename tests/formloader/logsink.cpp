/*
 * Collects log messages while a LogLines object lives, and gives the loader tests their fixture
 * paths and parsed XML.
 */
#include "logsink.h"

#include <gtest/gtest.h>

#include <QDir>

namespace corvane {
namespace test {

LogLines::LogLines() {
    for (const char* name : {"xjqt3ui", "HXManagerModules"}) Logger::get(QString::fromLatin1(name)).setLevel(Level::Debug);
    // The sink holds this object's address, so the destructor must remove it before the lines go
    // away.
    sink_ = addLogSink([this](const LogRecord& r) { lines << r.message; });
}

LogLines::~LogLines() { removeLogSink(sink_); }

bool LogLines::has(const QString& part) const {
    for (const QString& l : lines)
        if (l.contains(part)) return true;
    return false;
}

QString fixture(const QString& name) {
    return QDir(qEnvironmentVariable("CORVANE_TEST_DATA")).filePath(QStringLiteral("forms/") + name);
}

XmlElement parse(const QString& xml) {
    // A failed parse is reported but does not stop the test, which goes on with an empty element.
    XmlParseResult r = parseXml(xml);
    EXPECT_TRUE(r.root) << r.error.toStdString();
    return r.root ? *r.root : XmlElement();
}

}  // namespace test
}  // namespace corvane
