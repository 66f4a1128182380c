// The manager as the definition source of the drivers' structure tools.
#include "metadata/hxmanager.h"

#include "core/xmltree.h"

#include <QDomDocument>

namespace corvane {

XJTableSpec HXManager::tableSpecOf(const HXTableMetaData& md)
{
    XJTableSpec spec;
    spec.name = md.name();
    spec.alias = md.alias();
    spec.isQuery = md.isQuery();
    for (const HXFieldMetaDataPtr& f : md.fieldList()) {
        XJFieldSpec fs;
        fs.name = f->name();
        fs.type = f->type();
        fs.length = f->length();
        fs.isPrimaryKey = f->isPrimaryKey();
        fs.isUnique = f->isUnique();
        fs.allowNull = f->allowNull();
        fs.defaultValue = f->defaultValue();
        fs.partDecimal = f->partDecimal();
        spec.fields.append(fs);
    }
    return spec;
}

std::optional<XJTableSpec> HXManager::tableSpec(const QString& name)
{
    // The cached definition as it is: access rules only touch flags the
    // structure tools do not read.
    const QString key = name.trimmed();
    HXTableMetaDataPtr md = cacheMetaData_.value(key);
    if (!md)
        md = cacheMetaDataSys_.value(key);
    if (!md)
        md = metadata(name, true);
    if (!md)
        return std::nullopt;
    return tableSpecOf(*md);
}

std::optional<XJTableSpec> HXManager::tableSpecFromText(const QString& text)
{
    QDomDocument doc;
    if (!setDomContent(doc, text))
        return std::nullopt;
    const HXTableMetaDataPtr md = metadata(doc.documentElement(), true);
    if (!md)
        return std::nullopt;
    return tableSpecOf(*md);
}

std::optional<QString> HXManager::fileText(const QString& fileName)
{
    HXModuleFiles* files = moduleFiles();
    return files ? files->contentCached(fileName) : std::nullopt;
}

std::optional<QString> HXManager::storeLargeValue(const QString& table, const QString& value)
{
    // A system table's pictures stay as stored (module icons are read as XPM text).
    if (isSystemTable(table))
        return std::nullopt;
    const QVariant ref = storeLargeValue(metadata(table, true), value);
    return ref.isValid() ? std::optional<QString>(ref.toString()) : std::nullopt;
}

}  // namespace corvane
