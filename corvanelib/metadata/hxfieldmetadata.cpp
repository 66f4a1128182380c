/*
 * Holds the definition of one table field and answers questions about it with values normalised on
 * the way in or out. The constructor settles type, sizes and nullability, while relations, options
 * and the associated field are added afterwards through their setters. The owning table is only
 * observed, never owned. formatAssignValue builds a condition from the field's type without
 * needing a connection.
 */
#include "metadata/hxfieldmetadata.h"

#include "core/logging.h"
#include "metadata/hxtablemetadata.h"
#include "metadata/mdtext.h"

#include <cstdio>

namespace corvane {

namespace {
const Logger& log() { return Logger::get(QStringLiteral("HXFieldMetadata")); }
}  // namespace

const QString HXFieldMetaData::Serial = QStringLiteral("serial");
const QString HXFieldMetaData::Unlock = QStringLiteral("unlock");
const QString HXFieldMetaData::Check = QStringLiteral("check");

HXFieldMetaData::HXFieldMetaData() : regExpValidator_(QLatin1String("")) {}

// The name is stored in lower case and negative sizes become 0. A calculated field accepts null
// whatever allowNull says; this is settled here only, so a later setCalculated does not change it.
HXFieldMetaData::HXFieldMetaData(const QString& name, const QString& alias, bool allowNull,
                                 bool isPrimaryKey, const QString& type, int length,
                                 bool calculated, bool visible, bool editable, int partInteger,
                                 int partDecimal, bool isIndex, bool isUnique, bool contador,
                                 const QVariant& defaultValue, bool outTransaction,
                                 const QString& regExpValidator, bool visibleGrid, bool generated,
                                 bool isCompoundKey)
    : fieldName_(name.toLower()),
      alias_(alias),
      allowNull_(allowNull || calculated),
      isPrimaryKey_(isPrimaryKey),
      type_(type),
      length_(length < 0 ? 0 : length),
      calculated_(calculated),
      visible_(visible),
      editable_(editable),
      partInteger_(partInteger < 0 ? 0 : partInteger),
      partDecimal_(partDecimal < 0 ? 0 : partDecimal),
      isIndex_(isIndex),
      isUnique_(isUnique),
      contador_(contador),
      defaultValue_(defaultValue),
      outTransaction_(outTransaction),
      regExpValidator_(regExpValidator),
      visibleGrid_(visibleGrid),
      generated_(generated),
      isCompoundKey_(isCompoundKey) {
    // The inference reads the arguments in order: 2 decimals give "double" even with a length, a
    // length of 30 alone gives "string", and neither gives "uint".
    if (type_.isEmpty()) {
        if (partDecimal > 0)
            type_ = QStringLiteral("double");
        else if (length > 0)
            type_ = QStringLiteral("string");
        else
            type_ = QStringLiteral("uint");
        log().debug("%s:: El campo %s no tiene especificado tipo y se especifica tipo %s",
                    "corvanelib.hxlegacy.hxfieldmetadata", fieldName_, type_);
    }
    // This runs after the inference, so a type just set to "string" keeps its length, while a
    // "double" given a length ends up with 0.
    if (type_ != QLatin1String("string"))
        length_ = 0;
}

HXFieldMetaData::HXFieldMetaData(const HXFieldMetaData* other) : HXFieldMetaData() {
    if (!other)
        return;
    *this = *other;
    relationList_ = other->relationList_;  // a fresh list holding the same relations
    // The assignment above also copied the owner, which must be dropped because the copy does not
    // belong to that table yet.
    mtd_.clear();
}

// The owner is held in a QPointer, so this gives null once the table metadata has been destroyed.
HXTableMetaData* HXFieldMetaData::metadata() const { return mtd_.data(); }
void HXFieldMetaData::setMetadata(HXTableMetaData* mtd) { mtd_ = mtd; }

// The wrapper is removed on each read; the stored alias keeps its original text, which rawAlias
// hands to the table class.
QString HXFieldMetaData::alias() const { return md::stripTranslateWrapper(alias_); }

// Turning the flag on also marks the field as generated, but turning it off leaves generated as it
// is.
void HXFieldMetaData::setFullyCalculated(bool b) {
    fullyCalculated_ = b;
    if (b)
        generated_ = true;
}

// Not const because a null default, or the text "null", is replaced in the member by an invalid
// value. For "bool" and "unlock", the text "true" gives true and any other text gives false, with
// case counting; the stored text stays.
QVariant HXFieldMetaData::defaultValue() {
    if (!defaultValue_.isValid() || defaultValue_.isNull() ||
        (defaultValue_.type() == QVariant::String && defaultValue_.toString() == QLatin1String("null"))) {
        defaultValue_ = QVariant();
        return QVariant();
    }
    if ((type_ == QLatin1String("bool") || type_ == Unlock) && defaultValue_.type() == QVariant::String)
        return QVariant(defaultValue_.toString() == QLatin1String("true"));
    return defaultValue_;
}

void HXFieldMetaData::addRelationMD(const HXRelationMetaDataPtr& relation) {
    if (!relation)
        return;
    const bool m1 = relation->cardinality() == HXRelationMetaData::RELATION_M1;
    // A field has at most one many-to-one relation. The first stays and the second is refused
    // before setField touches it.
    if (m1 && relationM1_) {
        std::fputs("HXFieldMetaData: Se ha intentado crear más de una relación muchos a uno para el mismo campo\n",
                   stdout);
        std::fflush(stdout);
        return;
    }
    // The relation takes the field name as it stands now, so a later setName does not reach
    // relations already added.
    relation->setField(fieldName_);
    if (m1)
        relationM1_ = relation;
    else
        relationList_.append(relation);
}

// The field is kept as a weak pointer, so two fields may refer to each other without keeping each
// other alive. The overload by name fills a separate member, but both share the filter.
void HXFieldMetaData::setAssociatedField(const HXFieldMetaDataPtr& field, const QString& filterTo) {
    associatedField_ = field;
    associatedFieldFilterTo_ = filterTo;
}

void HXFieldMetaData::setAssociatedField(const QString& fieldName, const QString& filterTo) {
    associatedFieldName_ = fieldName;
    associatedFieldFilterTo_ = filterTo;
}

void HXFieldMetaData::setOptionsList(const QString& text) {
    // A translation wrapper has a comma between its own arguments, so wrapped options are split at
    // semicolons instead. Pieces are appended, so a second call extends the list.
    const QChar sep = text.contains(QLatin1String("QT_TRANSLATE")) ? QLatin1Char(';') : QLatin1Char(',');
    for (const QString& piece : text.split(sep))
        optionsList_.append(md::stripTranslateWrapper(piece));
    hasOptionsList_ = !optionsList_.isEmpty();
}

QVariant HXFieldMetaData::getIndexOptionsList(const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return QVariant();
    // The match is on the whole text, case included: with options A,B,C the value "B" gives 1 and
    // "b" gives an invalid answer.
    const int i = optionsList_.indexOf(pystr(value));
    return i < 0 ? QVariant() : QVariant(i);
}

void HXFieldMetaData::setSearchOptions(const QString& text) { searchOptions_ = text.split(QLatin1Char(',')); }

// Collapses type names to fewer kinds: "serial" becomes "uint", "unlock" becomes "bool", "pixmap"
// and "stringList" become "string". Case matters.
QString HXFieldMetaData::hxDecodeType(const QString& t) {
    if (t == QLatin1String("int"))
        return t;
    if (t == QLatin1String("serial") || t == QLatin1String("uint"))
        return QStringLiteral("uint");
    if (t == QLatin1String("bool") || t == QLatin1String("unlock"))
        return QStringLiteral("bool");
    if (t == QLatin1String("double") || t == QLatin1String("time") || t == QLatin1String("date"))
        return t;
    if (t == QLatin1String("string") || t == QLatin1String("pixmap") || t == QLatin1String("stringList"))
        return QStringLiteral("string");
    if (t == QLatin1String("bytearray"))
        return t;
    return QString();
}

QString HXFieldMetaData::formatAssignValue(const QString& fieldName, const QVariant& value, bool upper) const {
    // "1 = 1" holds for each row, so a missing value or name adds no restriction and the text can
    // still be joined with other conditions.
    if (!value.isValid() || value.isNull() || fieldName.isEmpty())
        return QStringLiteral("1 = 1");
    const bool textLike = type_ == QLatin1String("string") || type_ == QLatin1String("time") ||
                          type_ == QLatin1String("date") || type_ == QLatin1String("pixmap");
    QString left = fieldName;
    QString right = pystr(value);
    if (textLike) {
        right = md::quoted(right);
        if (upper) {
            left = QStringLiteral("upper(%1)").arg(fieldName);
            right = right.toUpper();
        }
    } else if (sqlvalue::numberLiteral(value, false).isNull() &&
               right.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0 &&
               right.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0) {
        // Only numbers and truth words go in plain; any other text is a quoted value.
        right = md::quoted(right);
    }
    return left + QLatin1String(" = ") + right;
}

}  // namespace corvane
