// Fixture files of the metadata tests and a reader context serving them.
#pragma once

#include "metadata/hxmetadatahooks.h"
#include "metadata/hxmtdreader.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QString>

namespace corvane {
namespace test {

inline QString fixturePath(const QString& name) {
    return QString::fromLocal8Bit(qgetenv("CORVANE_TEST_DATA")) + QStringLiteral("/fixtures/") + name;
}

inline std::optional<QString> fixtureText(const QString& name) {
    QFile f(fixturePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

inline QString systemTablePath(const QString& name) {
    return QStringLiteral(CORVANE_SYSTEM_TABLES) + QLatin1Char('/') + name;
}

// A shipped system definition as the module files serve it (ISO-8859-15).
inline std::optional<QString> systemTableText(const QString& name) {
    QFile f(systemTablePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromLatin1(f.readAll());
}

// Module files from the fixture folder (system definitions from the shipped
// folder), counting every request.
class FixtureFiles : public HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        ++requests[name];
        if (auto text = fixtureText(name))
            return text;
        return systemTableText(name);
    }
    QHash<QString, int> requests;
};

// Module files held in memory.
class MemoryFiles : public HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        if (texts.contains(name))
            return texts.value(name);
        return std::nullopt;
    }
    QHash<QString, QString> texts;
};

// Access rules that count their calls and hide one field.
class CountingRules : public HXAccessRules {
public:
    void process(HXTableMetaData* md) override {
        ++calls[md->name()];
        if (auto f = md->field(QStringLiteral("nombre")))
            f->setVisible(false);
    }
    QHash<QString, int> calls;
};

}  // namespace test
}  // namespace corvane
