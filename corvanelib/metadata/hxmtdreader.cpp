/*
 * Turns the XML of table definitions into metadata objects and extracts the select entries of
 * query definitions. Control runs from readTable to readField for each field element and from
 * there to readRelation, and every object is built only after its child elements have been
 * collected. A null result means the element is unusable, and one unusable field rejects the whole
 * table. For tables based on a query, readTable goes back to its context for the select entries
 * and the other tables' definitions, then hands the finished table to the access rules.
 */
#include "metadata/hxmtdreader.h"

#include "core/logging.h"
#include "core/xmltree.h"
#include "metadata/hxmetadatahooks.h"
#include "metadata/mdtext.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

namespace corvane {
namespace mtd {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxmanager")); }

// The match is exact and case-sensitive; readField gives a field whose type is not in this set a
// null type instead of rejecting it.
const QSet<QString>& knownTypes() {
    static const QSet<QString> types{
        QStringLiteral("int"),    QStringLiteral("uint"),      QStringLiteral("bool"),
        QStringLiteral("double"), QStringLiteral("time"),      QStringLiteral("date"),
        QStringLiteral("pixmap"), QStringLiteral("bytearray"), QStringLiteral("string"),
        QStringLiteral("stringlist"), QStringLiteral("unlock"), QStringLiteral("serial"),
    };
    return types;
}

// An integer element: the text read as a whole number, blanks around allowed.
bool readInt(const QDomElement& e, int* out, const QString& fieldName) {
    bool ok = false;
    // The target is written only on success, so the caller's default survives a failure. " 12 "
    // gives 12, while an empty element or "12.5" fails.
    const int v = e.text().trimmed().toInt(&ok);
    if (!ok) {
        log().warning("HXManager : el valor %s de <%s> del campo %s no es un número entero",
                      pyrepr(e.text()), e.tagName(), fieldName);
        return false;
    }
    *out = v;
    return true;
}

}  // namespace

// The wrapper is removed first because translations are looked up by the bare text in the
// "Metadata" context. With no translation found, Qt returns that bare text.
QString translatedAlias(const QString& text) {
    const QString s = md::stripTranslateWrapper(text);
    return QCoreApplication::translate("Metadata", s.toUtf8().constData());
}

HXRelationMetaDataPtr readRelation(const QDomElement& e) {
    if (e.isNull())
        return nullptr;
    // Elements may come in any order, unknown ones are ignored and the last of a repeated tag
    // wins. Whatever is absent keeps the value set here, so checkIn is on unless switched off, and
    // a card text other than the 1M constant counts as M1.
    QString table = QLatin1String(""), field = QLatin1String("");
    QString card = HXRelationMetaData::RELATION_M1;
    bool delC = false, updC = false, checkIn = true;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        if (tag == QLatin1String("table"))
            table = c.text();
        else if (tag == QLatin1String("field"))
            field = c.text();
        else if (tag == QLatin1String("card"))
            card = c.text() == HXRelationMetaData::RELATION_1M ? HXRelationMetaData::RELATION_1M
                                                              : HXRelationMetaData::RELATION_M1;
        else if (tag == QLatin1String("delC"))
            delC = md::isTrueFlag(c.text());
        else if (tag == QLatin1String("updC"))
            updC = md::isTrueFlag(c.text());
        else if (tag == QLatin1String("checkIn"))
            checkIn = md::isTrueFlag(c.text());
    }
    return std::make_shared<HXRelationMetaData>(table, field, card, delC, updC, checkIn);
}

// Reads the children in two passes: plain values first, to construct the field, then relations and
// the association, which are attached to the finished object. The two defaults apply only when the
// element has no visible or editable child of its own.
HXFieldMetaDataPtr readField(const QDomElement& e, bool visibleDefault, bool editableDefault) {
    if (e.isNull())
        return nullptr;
    QString name = QLatin1String(""), alias, type, regexp;
    QVariant defaultValue;
    // These values stand for absent elements. Note that pk starts as true: a field is a primary
    // key unless its definition says otherwise.
    bool allowNull = true, pk = true, outTransaction = false, counter = false, calculated = false;
    bool fullyCalculated = false, trimmed = false, visible = visibleDefault, visibleGrid = true;
    bool editable = editableDefault, index = false, unique = false, ck = false;
    int length = 0, partI = 4, partD = 0;
    QString optionsList;
    // Kept optional so that an empty searchoptions element, which is still passed on, differs from
    // an absent one.
    std::optional<QString> searchOptions;
    // The numeric elements are set aside and converted after the loop, because the warning for a
    // bad number names the field and the name element may come later.
    QVector<QDomElement> intElements;

    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        const QString text = c.text();
        if (tag == QLatin1String("name"))
            name = text;
        else if (tag == QLatin1String("alias"))
            alias = translatedAlias(text);
        else if (tag == QLatin1String("null"))
            allowNull = md::isTrueFlag(text);
        else if (tag == QLatin1String("pk"))
            pk = md::isTrueFlag(text);
        else if (tag == QLatin1String("type"))
            type = knownTypes().contains(text) ? text : QString();
        else if (tag == QLatin1String("length") || tag == QLatin1String("partI") || tag == QLatin1String("partD"))
            intElements.append(c);
        else if (tag == QLatin1String("regexp"))
            regexp = text;
        else if (tag == QLatin1String("default"))
            defaultValue = text.contains(QLatin1String("QT_TRANSLATE_NOOP")) ? md::stripTranslateWrapper(text) : text;
        else if (tag == QLatin1String("outtransaction"))
            outTransaction = md::isTrueFlag(text);
        else if (tag == QLatin1String("counter"))
            counter = md::isTrueFlag(text);
        else if (tag == QLatin1String("calculated"))
            calculated = md::isTrueFlag(text);
        else if (tag == QLatin1String("fullycalculated"))
            fullyCalculated = md::isTrueFlag(text);
        else if (tag == QLatin1String("trimmed"))
            trimmed = md::isTrueFlag(text);
        else if (tag == QLatin1String("visible"))
            visible = md::isTrueFlag(text);
        else if (tag == QLatin1String("visiblegrid"))
            visibleGrid = md::isTrueFlag(text);
        else if (tag == QLatin1String("editable"))
            editable = md::isTrueFlag(text);
        else if (tag == QLatin1String("index"))
            index = md::isTrueFlag(text);
        else if (tag == QLatin1String("unique"))
            unique = md::isTrueFlag(text);
        else if (tag == QLatin1String("ck"))
            ck = md::isTrueFlag(text);
        else if (tag == QLatin1String("optionslist"))
            optionsList = text;
        else if (tag == QLatin1String("searchoptions"))
            searchOptions = text;
    }
    // The first number that cannot be read discards the field, and with it the table being read.
    for (const QDomElement& c : intElements) {
        const QString tag = c.tagName();
        // Only three tags are ever collected, so the last branch can only be partD.
        int* target = tag == QLatin1String("length") ? &length : tag == QLatin1String("partI") ? &partI : &partD;
        if (!readInt(c, target, name))
            return nullptr;
    }

    // The arguments are positional and many neighbours are of type bool, so the compiler will not
    // notice two swapped flags. Check the constructor's order before changing this call.
    auto f = std::make_shared<HXFieldMetaData>(name, alias, allowNull, pk, type, length, calculated, visible,
                                               editable, partI, partD, index, unique, counter, defaultValue,
                                               outTransaction, regexp, visibleGrid, true, ck);
    f->setFullyCalculated(fullyCalculated);
    f->setTrimed(trimmed);
    if (!optionsList.isEmpty())
        f->setOptionsList(optionsList);
    if (searchOptions)
        f->setSearchOptions(*searchOptions);

    // Each relation child is added, so a field can carry several, whereas only the last associated
    // element counts.
    QDomElement associated;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("relation"))
            f->addRelationMD(readRelation(c));
        else if (c.tagName() == QLatin1String("associated"))
            associated = c;
    }
    // Only the name of the associated field is known here, since its object may not have been read
    // yet; readTable replaces it with the object. Without both names no association is set.
    if (!associated.isNull()) {
        const QString with = associated.firstChildElement(QStringLiteral("with")).text();
        const QString by = associated.firstChildElement(QStringLiteral("by")).text();
        if (!with.isEmpty() && !by.isEmpty())
            f->setAssociatedField(with, by);
    }
    return f;
}

HXTableMetaDataPtr readTable(const QDomElement& root, bool quick, HXMtdReaderContext& ctx) {
    if (root.isNull())
        return nullptr;
    // These strings start as null and present but empty elements are turned into empty strings, so
    // the null test on name below means that the name element was absent.
    QString name, alias, query;
    bool visible = true, editable = true, concurWarn = false, detectLocks = false, fts = false;
    // Table-level values need a complete pass of their own, because visible and editable are the
    // defaults for the fields and may stand after them in the file. With a table set to editable
    // false, a field without its own editable element is not editable, but one that says true is.
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        const QString text = c.text();
        if (tag == QLatin1String("name"))
            name = text.isNull() ? QLatin1String("") : text;
        else if (tag == QLatin1String("alias"))
            alias = translatedAlias(text.isNull() ? QLatin1String("") : text);
        else if (tag == QLatin1String("query"))
            query = text.isNull() ? QLatin1String("") : text;
        else if (tag == QLatin1String("visible"))
            visible = md::isTrueFlag(text);
        else if (tag == QLatin1String("editable"))
            editable = md::isTrueFlag(text);
        else if (tag == QLatin1String("concurWarn"))
            concurWarn = md::isTrueFlag(text);
        else if (tag == QLatin1String("detectLocks"))
            detectLocks = md::isTrueFlag(text);
        else if (tag == QLatin1String("FTSFunction"))
            fts = md::isTrueFlag(text);
    }
    if (name.isNull())
        return nullptr;

    auto table = std::make_shared<HXTableMetaData>(name, alias, query);
    table->setFTSFunction(fts);
    table->setConcurWarn(concurWarn);
    table->setDetectLocks(detectLocks);

    // Stays null unless some field has ck set; the key object is created at the first such field
    // and collects them in file order.
    HXCompoundKeyPtr key;
    QList<HXFieldMetaDataPtr> associated;
    for (QDomElement c = root.firstChildElement(QStringLiteral("field")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("field"))) {
        HXFieldMetaDataPtr f = readField(c, visible, editable);
        if (!f)
            return nullptr;
        table->addFieldMD(f);
        if (f->isCompoundKey()) {
            if (!key)
                key = std::make_shared<HXCompoundKey>();
            key->addFieldMD(f);
        }
        if (!f->associatedFieldName().isEmpty())
            associated.append(f);
    }
    table->setCompoundKey(key);
    // Associations are resolved after all fields are in the table, so a field may refer to one
    // defined further down.
    for (const auto& f : associated)
        f->setAssociatedField(table->field(f->associatedFieldName()), f->associatedFieldFilterTo());

    // A query's table also gets the fields its select names but its definition does not. With
    // quick set this is left out, which also ends recursion: the other tables are requested with
    // quick, so they do not expand queries in turn.
    if (table->isQuery() && !quick) {
        if (const auto entries = ctx.queryFieldList(table->query())) {
            // Declared outside the loop on purpose: an entry without a dot belongs to the table of
            // the last entry that had one. In "clientes.codigo,nombre", nombre is looked up in
            // clientes.
            QString tablePart;
            for (const QString& entry : *entries) {
                QString fieldPart = entry;
                const int dot = entry.indexOf(QLatin1Char('.'));
                if (dot >= 0) {
                    tablePart = entry.left(dot);
                    fieldPart = entry.mid(dot + 1);
                }
                // A field already present wins, whether it was defined in the file or added by an
                // earlier entry. With "clientes.nombre,proveedores.nombre", only the first nombre
                // is added.
                if (!table->fieldList().isEmpty() && table->field(fieldPart))
                    continue;
                const HXTableMetaDataPtr other = ctx.metadata(tablePart, true);
                if (!other)
                    continue;
                const HXFieldMetaDataPtr foreign = other->field(fieldPart);
                if (!foreign)
                    continue;
                // A primary key of another table does not identify a row of the query, so it is
                // added as an ordinary, non-editable field. The flags are changed on a copy
                // because the original belongs to the other table's definition, which HXManager
                // may be holding in its cache.
                if (foreign->isPrimaryKey() && other->name() != table->query()) {
                    auto copy = std::make_shared<HXFieldMetaData>(foreign.get());
                    copy->setIsPrimaryKey(false);
                    copy->setEditable(false);
                    table->addFieldMD(copy);
                } else {
                    table->addFieldMD(foreign);
                }
            }
        }
    }

    // The rules come last so that they also see the fields taken from other tables. Without rules
    // the flags stay as read.
    if (HXAccessRules* rules = ctx.accessRules())
        rules->process(table.get());
    return table;
}

// Needs select, from and tables as direct children of the root; if one is missing or the XML
// cannot be parsed, there is no result. An empty select is different: it gives an empty list.
std::optional<QStringList> parseQueryFieldList(const QString& text) {
    QDomDocument doc;
    if (!setDomContent(doc, text))
        return std::nullopt;
    const QDomElement root = doc.documentElement();
    QDomElement select;
    bool from = false, tables = false;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == QLatin1String("select"))
            select = c;
        from = from || c.tagName() == QLatin1String("from");
        tables = tables || c.tagName() == QLatin1String("tables");
    }
    if (select.isNull() || !from || !tables)
        return std::nullopt;
    QString s = select.text();
    // Line breaks and indentation in the select text are removed before splitting, so the names
    // can be compared as they are. "a.b,\n c.d," yields "a.b" and "c.d", the trailing comma adding
    // nothing.
    s.remove(QRegularExpression(QStringLiteral("[ \\n\\t\\r]")));
    return s.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

}  // namespace mtd
}  // namespace corvane
