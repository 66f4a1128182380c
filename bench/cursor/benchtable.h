// The six-column table the cursor benchmarks fill: its definition, served to the
// metadata manager as the module file "bench.mtd".
#pragma once

#include "metadata/hxmanager.h"

#include <QString>
#include <optional>

namespace bench {

inline const char* const kBenchTable = R"(<!DOCTYPE TMD><TMD><name>bench</name><alias>Bench</alias>
<field><name>id</name><alias>Id</alias><null>false</null><pk>true</pk><type>uint</type></field>
<field><name>a</name><alias>A</alias><pk>false</pk><type>string</type><length>30</length></field>
<field><name>b</name><alias>B</alias><pk>false</pk><type>double</type><partD>2</partD></field>
<field><name>c</name><alias>C</alias><pk>false</pk><type>bool</type></field>
<field><name>d</name><alias>D</alias><pk>false</pk><type>date</type></field>
<field><name>e</name><alias>E</alias><pk>false</pk><type>uint</type></field>
</TMD>)";

class BenchFiles : public corvane::HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        if (name == QLatin1String("bench.mtd")) return QString::fromUtf8(kBenchTable);
        return std::nullopt;
    }
};

}  // namespace bench
