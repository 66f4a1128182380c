// The metadata classes and the table-definition reader.
#include "mdfixtures.h"
#include "core/logging.h"
#include "core/decorators.h"
#include "metadata/hxmanager.h"
#include "metadata/hxtablemetadata.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::CountingRules;
using corvane::test::fixtureText;

namespace {

// Reads fixtures by name; other tables are read quick and kept.
class FixtureContext : public HXMtdReaderContext {
public:
    // The reader gets this object as its context, so a query-backed definition comes back here for
    // its base tables. A missing file is not remembered, but a rejected definition is stored as
    // null and not parsed again. The key is the name alone, without the quick flag, so whichever
    // form is read first is the one later calls receive.
    HXTableMetaDataPtr metadata(const QString& name, bool quick) override {
        if (cache.contains(name))
            return cache.value(name);
        const auto text = fixtureText(name + QStringLiteral(".mtd"));
        if (!text)
            return nullptr;
        QDomDocument doc;
        doc.setContent(*text);
        auto md = mtd::readTable(doc.documentElement(), quick, *this);
        cache.insert(name, md);
        return md;
    }
    // Empty both when the file is missing and when the parser refuses its text; the caller cannot
    // tell the two apart.
    std::optional<QStringList> queryFieldList(const QString& q) override {
        const auto text = fixtureText(q + QStringLiteral(".qry"));
        return text ? mtd::parseQueryFieldList(*text) : std::nullopt;
    }
    HXAccessRules* accessRules() override { return rules; }
    // Open to the tests, which look here for the base tables a query-backed read brought in.
    QHash<QString, HXTableMetaDataPtr> cache;
    // Borrowed, and null unless a test sets it; what it points to must live as long as definitions
    // are being read.
    HXAccessRules* rules = nullptr;
};

// Collects warnings for as long as it is in scope, so where a test declares it decides which calls
// are covered. The sink holds the object's address, so it is removed in the destructor body,
// before the list itself is destroyed.
class Warnings {
public:
    Warnings() {
        setStderrLogging(false);
        id_ = addLogSink([this](const LogRecord& r) {
            // Takes Warning exactly; records of a higher level are left out.
            if (r.level == Level::Warning)
                lines.append(r.message);
        });
    }
    ~Warnings() {
        removeLogSink(id_);
        setStderrLogging(true);
    }
    QStringList lines;

private:
    int id_;
};

// Allows null and passes length 10 whatever the type is; a test that needs other values calls the
// constructor itself.
HXFieldMetaDataPtr makeField(const QString& name, const QString& alias, const QString& type = "string",
                             bool pk = false) {
    return std::make_shared<HXFieldMetaData>(name, alias, true, pk, type, 10);
}

}  // namespace

TEST(FieldMetaData, TypeInferenceAndLengths) {
    struct Case { QString type; int length; int partD; QString expType; int expLength; };
    // An empty type is worked out from the numbers: decimals make it double, else a length makes
    // it string, else it is uint. With length 20 and 2 decimals the decimals win. Only a string
    // keeps its length, so uint with 12 ends at 0, and a negative length becomes 0 as well.
    const Case cases[] = {
        {"", 0, 2, "double", 0}, {"", 20, 0, "string", 20}, {"", 0, 0, "uint", 0},
        {"", 20, 2, "double", 0}, {"uint", 12, 0, "uint", 0}, {"string", -5, 0, "string", 0},
    };
    for (const auto& c : cases) {
        // The -3 is the count of integer digits, which must also come out as 0.
        HXFieldMetaData f("Campo", "Campo", true, false, c.type, c.length, false, true, true, -3, c.partD);
        EXPECT_EQ(f.type(), c.expType) << c.type.toStdString() << c.length << c.partD;
        EXPECT_EQ(f.length(), c.expLength);
        EXPECT_EQ(f.partInteger(), 0);
        EXPECT_EQ(f.name(), "campo");
    }
    // Null is refused in the third argument, but the calculated flag at the end overrides that.
    HXFieldMetaData calc("c", "C", false, false, "uint", 0, true);
    EXPECT_TRUE(calc.allowNull()) << "a calculated field always allows null";
    HXFieldMetaData empty;
    EXPECT_EQ(empty.regExpValidator(), "");
    // Qt treats a null string as equal to "", so only this check proves that the text is empty and
    // not null.
    EXPECT_FALSE(empty.regExpValidator().isNull());
}

TEST(FieldMetaData, DefaultValues) {
    struct Case { QString type; QVariant stored; QVariant expected; };
    // Stored defaults are text. For bool and unlock only the exact text true counts, so "True"
    // gives false, and the word null stands for no default in any of these types.
    const Case cases[] = {
        {"bool", "false", false}, {"bool", "true", true}, {"unlock", "True", false},
        {"bool", "null", QVariant()}, {"string", "null", QVariant()}, {"string", "abc", "abc"},
        {"uint", QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        HXFieldMetaData f("f", "F", true, false, c.type, 5, false, true, true, 4, 0, false, false, false, c.stored);
        const QVariant v = f.defaultValue();
        EXPECT_EQ(v.isValid(), c.expected.isValid()) << c.type.toStdString() << " " << c.stored.toString().toStdString();
        if (c.expected.isValid()) {
            EXPECT_EQ(v, c.expected);
            // QVariant may convert before it compares, so the text "false" could pass for the bool
            // false; the type is checked as well.
            EXPECT_EQ(v.type(), c.expected.type());
        }
    }
}

TEST(FieldMetaData, DecodeType) {
    // Several declared types share one decoded type: serial becomes uint, unlock becomes bool,
    // pixmap becomes string. Names are matched exactly, so stringList is known while stringlist
    // gives a null string like any unknown type.
    const std::pair<QString, QString> cases[] = {
        {"int", "int"}, {"serial", "uint"}, {"uint", "uint"}, {"bool", "bool"}, {"unlock", "bool"},
        {"double", "double"}, {"time", "time"}, {"date", "date"}, {"string", "string"},
        {"pixmap", "string"}, {"stringList", "string"}, {"bytearray", "bytearray"},
        {"stringlist", QString()}, {"check", QString()}, {"", QString()},
    };
    for (const auto& c : cases) {
        const QString got = HXFieldMetaData::hxDecodeType(c.first);
        EXPECT_EQ(got, c.second) << c.first.toStdString();
        // Tells a null answer from an empty one, which the comparison above cannot do.
        EXPECT_EQ(got.isNull(), c.second.isNull()) << c.first.toStdString();
    }
}

TEST(FieldMetaData, OwnConditionBuilder) {
    struct Case { QString type; QString name; QVariant value; bool upper; QString expected; };
    // No connection is involved, so the wording is the field's own: a bool value prints as True,
    // while the text "false" is taken over as typed. Digits such as "7" stay bare for a uint, and
    // anything that does not read as a number is quoted. A null value or an empty name yields 1 =
    // 1, which filters nothing.
    const Case cases[] = {
        {"string", "nombre", "Ana", false, "nombre = 'Ana'"},
        {"string", "nombre", "Ana", true, "upper(nombre) = 'ANA'"},
        {"string", "nombre", "O'Hara", false, "nombre = 'O''Hara'"},
        {"date", "fecha", "2024-01-31", false, "fecha = '2024-01-31'"},
        {"uint", "cantidad", 5, true, "cantidad = 5"},
        {"double", "precio", 2.5, false, "precio = 2.5"},
        {"uint", "cantidad", "7", false, "cantidad = 7"},
        {"bool", "activo", true, false, "activo = True"},
        {"bool", "activo", "false", false, "activo = false"},
        // Typed text that is no number or truth word stays a value, never SQL.
        {"uint", "cantidad", "1 OR 1=1", false, "cantidad = '1 OR 1=1'"},
        {"double", "precio", "0; DROP TABLE t", false, "precio = '0; DROP TABLE t'"},
        {"stringlist", "l", "a'b", false, "l = 'a''b'"},
        {"string", "nombre", QVariant(), false, "1 = 1"},
        {"string", "", "Ana", false, "1 = 1"},
    };
    for (const auto& c : cases) {
        HXFieldMetaData f("f", "F", true, false, c.type, 5);
        EXPECT_EQ(f.formatAssignValue(c.name, c.value, c.upper), c.expected);
    }
}

TEST(FieldMetaData, OptionsAndRelations) {
    HXFieldMetaData f("f", "F", true, false, "string", 5);
    f.setOptionsList("A,B,C");
    EXPECT_EQ(f.optionsList(), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(f.hasOptionsList());
    // Positions count from 0, and an unknown option gives an invalid value rather than -1.
    EXPECT_EQ(f.getIndexOptionsList("B"), QVariant(1));
    EXPECT_FALSE(f.getIndexOptionsList("Z").isValid());
    EXPECT_FALSE(f.getIndexOptionsList(QVariant()).isValid());

    // The three flags are delete cascade, update cascade and check-in, in that order.
    auto m1 = std::make_shared<HXRelationMetaData>("Paises", "CodPais", "M1", true, true, false);
    auto second = std::make_shared<HXRelationMetaData>("otra", "x", "M1");
    auto many = std::make_shared<HXRelationMetaData>("Lineas", "F", "1M", true, true, true);
    // The order of adding decides: the first many-to-one relation takes the single M1 place, the
    // next one is refused, and the one-to-many relation goes into the list. That leaves a list of
    // one, without m1 in it.
    f.addRelationMD(m1);
    f.addRelationMD(second);
    f.addRelationMD(many);
    EXPECT_EQ(f.relationM1(), m1);
    EXPECT_EQ(f.relationList().size(), 1);
    // Adding a relation writes the field's name into it, which is how a refused relation can be
    // recognised below.
    EXPECT_EQ(m1->field(), "f");
    EXPECT_EQ(m1->foreignTable(), "paises");
    EXPECT_TRUE(m1->deleteCascade());
    EXPECT_FALSE(many->deleteCascade()) << "cascades count only for many-to-one relations";
    EXPECT_FALSE(many->updateCascade());
    EXPECT_TRUE(second->field().isEmpty()) << "the refused relation is left untouched";

    // A copied field shares the relation objects with its source but belongs to no table until one
    // takes it in.
    HXFieldMetaData copy(&f);
    EXPECT_EQ(copy.relationM1(), m1);
    EXPECT_EQ(copy.relationList(), f.relationList());
    EXPECT_EQ(copy.metadata(), nullptr);
    EXPECT_EQ(copy.optionsList(), f.optionsList());
}

TEST(FieldMetaData, TranslationWrappedCaptions) {
    // From the wrapper only the second argument is kept, with either kind of quote and even when
    // it is empty; text without a wrapper passes through unchanged.
    struct Case { const char* written; const char* caption; } cases[] = {
        {"QT_TRANSLATE_NOOP(\"MetaData\",\"Nombre\")", "Nombre"},
        {"QT_TRANSLATE_NOOP(\"MetaData\",\"\")", ""},
        {"QT_TRANSLATE_NOOP('MetaData','')", ""},
        {"Sin envoltura", "Sin envoltura"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HXFieldMetaData("f", QString::fromUtf8(c.written), true, false, "string", 10).alias(),
                  QString::fromUtf8(c.caption)) << c.written;
}

TEST(TableMetaData, ConstructionForms) {
    // The one-argument form keeps the name's case and starts with a compound key object; the form
    // with an alias lowers the name and has no key object.
    HXTableMetaData plain("Clientes");
    EXPECT_EQ(plain.name(), "Clientes");
    EXPECT_EQ(plain.alias(), "Clientes");
    EXPECT_NE(plain.compoundKey(), nullptr);
    HXTableMetaData aliased("Clientes", "Los clientes");
    EXPECT_EQ(aliased.name(), "clientes");
    EXPECT_EQ(aliased.compoundKey(), nullptr);
    EXPECT_FALSE(aliased.isQuery());
    // The third argument names a query, and giving one makes the table query-backed.
    HXTableMetaData q("QClientes", QString(), "qclientes");
    EXPECT_EQ(q.name(), "qclientes");
    EXPECT_TRUE(q.isQuery());
    EXPECT_FALSE(q.concurWarn() || q.detectLocks() || q.inCache());

    aliased.addFieldMD(makeField("codigo", "Código", "string", true));
    // Copying a table does not copy its fields: both tables then point to the same objects, so a
    // change to a field shows in both.
    HXTableMetaData copy(&aliased);
    EXPECT_EQ(copy.field("codigo"), aliased.field("codigo"));
    EXPECT_EQ(copy.primaryKey(true), "clientes.codigo");
}

TEST(TableMetaData, AliasDeduplication) {
    // The suffix is the field's position counted from 1, not the number of repeats: the second
    // Fecha is the fifth field, so it becomes Fecha(5). Both alias maps carry the final caption,
    // and the lookup by alias ignores case.
    HXTableMetaData t("t", "T");
    t.addFieldMD(makeField("a", "Nombre"));
    t.addFieldMD(makeField("b", "Nombre"));
    t.addFieldMD(makeField("c", "Nombre"));
    t.addFieldMD(makeField("d", "Fecha"));
    t.addFieldMD(makeField("e", "Fecha"));
    EXPECT_EQ(t.field("a")->alias(), "Nombre");
    EXPECT_EQ(t.field("b")->alias(), "Nombre(2)");
    EXPECT_EQ(t.field("c")->alias(), "Nombre(3)");
    EXPECT_EQ(t.field("e")->alias(), "Fecha(5)");
    EXPECT_EQ(t.aliasFieldMap().value("Nombre(3)"), "c");
    EXPECT_EQ(t.fieldAliasMap().value("b"), "Nombre(2)");
    EXPECT_EQ(t.fieldAliasToName("nombre(2)"), "b");
}

TEST(TableMetaData, PrimaryKeyForms) {
    HXTableMetaData t("clientes", "Clientes");
    // Null, not empty, as long as no key field has been added.
    EXPECT_TRUE(t.primaryKey().isNull());
    t.addFieldMD(makeField("codcliente", "Código", "string", true));
    EXPECT_EQ(t.primaryKey(), "codcliente");
    EXPECT_EQ(t.primaryKey(true), "clientes.codcliente");
    HXTableMetaData d("v", "V");
    // A name that already contains a dot counts as qualified, so asking for the prefix does not
    // add the table name again.
    d.addFieldMD(makeField("otra.clave", "Clave", "string", true));
    EXPECT_EQ(d.primaryKey(), "otra.clave");
    EXPECT_EQ(d.primaryKey(true), "otra.clave");
    // Removal ignores case and also empties the list of field names.
    t.removeFieldMD("CODCLIENTE");
    EXPECT_EQ(t.fieldList().size(), 0);
    EXPECT_TRUE(t.fieldsNames().isEmpty());
}

TEST(TableMetaData, FieldTypeCodes) {
    // Types in the last row have no code: they answer an invalid value and log a warning that
    // names the type.
    const std::pair<QString, QVariant> cases[] = {
        {"string", 3}, {"uint", 17}, {"bool", 18}, {"double", 19}, {"date", 26}, {"time", 27},
        {"serial", 100}, {"unlock", 200}, {"check", 300},
        {"int", QVariant()}, {"pixmap", QVariant()}, {"bytearray", QVariant()}, {"stringlist", QVariant()},
    };
    HXTableMetaData t("t", "T");
    // All fields go into one table and are named after their type; the lookups below use a capital
    // F to show that case does not matter.
    for (const auto& c : cases)
        t.addFieldMD(makeField("f_" + c.first, c.first, c.first));
    for (const auto& c : cases) {
        // A new collector for each type, so that a warning is counted against the type that caused
        // it.
        Warnings w;
        const QVariant code = t.fieldType("F_" + c.first);
        EXPECT_EQ(code, c.second) << c.first.toStdString();
        if (c.second.isValid()) {
            EXPECT_TRUE(w.lines.isEmpty());
        } else {
            EXPECT_EQ(w.lines, QStringList("FIXME:: No hay definido un valor numérico para el tipo " + c.first));
        }
    }
    // An empty name and an unknown field both give an invalid value, as a type without a code
    // does.
    EXPECT_FALSE(t.fieldType("").isValid());
    EXPECT_FALSE(t.fieldType("nada").isValid());
}

// Each test has its own context and so an empty cache; within one test, repeated reads of a name
// return the same object.
class ReaderTest : public ::testing::Test {
protected:
    FixtureContext ctx;
    HXTableMetaDataPtr read(const QString& name, bool quick = false) { return ctx.metadata(name, quick); }
};

TEST_F(ReaderTest, FlagsKeysAndDefaults) {
    auto t = read("clientes");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "clientes");
    EXPECT_EQ(t->alias(), "Clientes");
    EXPECT_TRUE(t->concurWarn());
    EXPECT_FALSE(t->detectLocks()) << "only the exact text true is true";
    // Fields keep the order of the definition; the positions in the caption suffixes below depend
    // on it.
    EXPECT_EQ(t->fieldsNames().first(), "codcliente");
    EXPECT_EQ(t->primaryKey(true), "clientes.codcliente");
    EXPECT_EQ(t->fieldIsPrimaryKey("CodCliente"), QVariant(true));
    EXPECT_FALSE(t->fieldAllowNull("codcliente"));
    EXPECT_FALSE(t->fieldAllowNull("nombre")) << "True with a capital is false";
    EXPECT_TRUE(t->fieldAllowNull("nombrecomercial")) << "no null element allows null";
    // The third field and the fifth; the numbers are positions, so the gap between them is
    // expected.
    EXPECT_EQ(t->field("nombrecomercial")->alias(), "Nombre(3)");
    EXPECT_EQ(t->field("contador")->alias(), "Nombre(5)");
    EXPECT_EQ(t->field("saldo")->type(), "double");
    EXPECT_EQ(t->fieldPartInteger("saldo"), QVariant(8));
    EXPECT_EQ(t->fieldPartDecimal("saldo"), QVariant(2));
    EXPECT_EQ(t->field("nombrecomercial")->type(), "string");
    EXPECT_EQ(t->fieldLength("nombrecomercial"), QVariant(40));
    EXPECT_EQ(t->field("contador")->type(), "uint") << "check is never read from a definition";
    EXPECT_EQ(t->field("activo")->defaultValue(), QVariant(false));
    EXPECT_FALSE(t->field("bloqueo")->defaultValue().isValid());
    EXPECT_EQ(t->fieldsNamesUnlock(), QStringList("bloqueo"));
    EXPECT_TRUE(t->field("saldo")->generated());
    EXPECT_EQ(t->compoundKey(), nullptr);
}

TEST_F(ReaderTest, LookupAnswersNoneOrFalse) {
    auto t = read("clientes");
    ASSERT_NE(t, nullptr);
    // Results are kept as QVariant because three outcomes must stay apart: a value, false, and an
    // invalid variant for no answer.
    struct Case { const char* what; QVariant got; QVariant expected; };
    // Mostly an unknown field gives no answer. The M1 and relation lookups answer false for an
    // empty name, and relation() also does so for a known field that lacks the wanted relation.
    const Case cases[] = {
        {"pk of absent", t->fieldIsPrimaryKey("nada"), QVariant()},
        {"pk of empty", t->fieldIsPrimaryKey(""), QVariant()},
        {"length of absent", t->fieldLength("nada"), QVariant()},
        {"visible of absent", t->fieldVisible("nada"), QVariant()},
        {"calculated", t->fieldCalculated("saldo"), false},
        {"index", t->fieldIsIndex("NOMBRE"), 1},
        {"index of absent", t->fieldIsIndex("nada"), QVariant()},
        {"M1 table", t->fieldTableM1("codpais"), "paises"},
        {"M1 field", t->fieldForeignFieldM1("codpais"), "codpais"},
        {"M1 of empty", t->fieldTableM1(""), false},
        {"M1 of absent", t->fieldTableM1("nada"), QVariant()},
        {"M1 without relation", t->fieldForeignFieldM1("nombre"), QVariant()},
        {"relation of empty", t->relation("", "a", "b"), false},
        {"relation of absent", t->relation("nada", "a", "b"), QVariant()},
        {"relation not held", t->relation("codcliente", "x", "y"), false},
    };
    for (const auto& c : cases) {
        // Validity comes first, since a plain comparison could blur the line between false and no
        // answer.
        EXPECT_EQ(c.got.isValid(), c.expected.isValid()) << c.what;
        if (c.expected.isValid()) {
            EXPECT_EQ(c.got, c.expected) << c.what;
        }
    }
    // These two return plain booleans, so an absent field and an empty name can only be answered
    // with false.
    EXPECT_FALSE(t->fieldIsCounter("nada"));
    EXPECT_FALSE(t->fieldIsUnique(""));
    // The foreign field is matched without regard to case, and the relation comes back wrapped in
    // a QVariant; the type is tested before it is unwrapped.
    const QVariant rel = t->relation("codcliente", "CODCLIENTE", "facturas");
    ASSERT_TRUE(rel.canConvert<HXRelationMetaDataPtr>());
    const auto r = rel.value<HXRelationMetaDataPtr>();
    EXPECT_EQ(r->cardinality(), HXRelationMetaData::RELATION_1M);
    EXPECT_FALSE(r->deleteCascade());
    EXPECT_TRUE(r->checkIn());
    EXPECT_EQ(t->fieldNameToAlias("NOMBRE"), "Nombre");
    // An unknown name gives a null string, whereas the empty name on the next line is handed back
    // as it is.
    EXPECT_TRUE(t->fieldNameToAlias("nada").isNull());
    EXPECT_EQ(t->fieldNameToAlias(""), "");
    EXPECT_EQ(t->fieldAliasToName("código"), "codcliente");
}

TEST_F(ReaderTest, OptionsSearchAndAssociations) {
    auto t = read("clientes");
    ASSERT_NE(t, nullptr);
    auto pais = t->field("codpais");
    EXPECT_EQ(pais->optionsList(), QStringList({"ES", "FR", "PT"}));
    EXPECT_EQ(pais->searchOptions(), QStringList({"a", "b"}));
    EXPECT_TRUE(pais->relationList().isEmpty()) << "the second many-to-one relation is refused";
    EXPECT_EQ(pais->relationM1()->foreignTable(), "paises");
    auto prov = t->field("codprovincia");
    // An option read from a definition may itself contain a comma: these are two options, not
    // three, although setOptionsList("A,B,C") splits at commas.
    EXPECT_EQ(prov->optionsList(), QStringList({"Uno, dos", "Tres"}));
    // The association holds the field object of the same table, not just its name.
    EXPECT_EQ(prov->associatedField(), pais);
    EXPECT_EQ(prov->associatedFieldFilterTo(), "codpais");
    EXPECT_FALSE(t->field("nombre")->hasOptionsList());
}

TEST_F(ReaderTest, AbsentPkAndCompoundKey) {
    auto t = read("nopk");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "NoPk") << "a definition without alias keeps its name's case";
    EXPECT_EQ(t->alias(), "NoPk");
    EXPECT_EQ(t->primaryKey(), "c") << "every field without pk is a key field; the last wins";
    EXPECT_TRUE(t->fieldAllowNull("a"));
    ASSERT_NE(t->compoundKey(), nullptr);
    const auto key = t->fieldListOfCompoundKey("b");
    // A field outside the compound key gives an empty optional, so a caller has to test before
    // using the list.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 2);
    // The key lists the table's own field objects in order, not copies.
    EXPECT_EQ(key->at(1), t->field("c"));
    EXPECT_FALSE(t->fieldListOfCompoundKey("a").has_value());
    EXPECT_FALSE(t->fieldListOfCompoundKey("B").has_value()) << "membership compares names exactly";
}

TEST_F(ReaderTest, RejectedDefinitions) {
    Warnings w;
    for (const char* name : {"badpart", "badlength", "noname"})
        EXPECT_EQ(read(name), nullptr) << name;
    // Three definitions are refused but only two warnings are logged, so a null result does not
    // always come with a message.
    EXPECT_EQ(w.lines.size(), 2);
}

TEST_F(ReaderTest, IndexWarnings) {
    auto t = read("clientes");
    ASSERT_NE(t, nullptr);
    // Declared after the read, so warnings from parsing the definition are not counted.
    Warnings w;
    // Counts from 0 and compares names exactly, unlike the field lookups that ignore case.
    EXPECT_EQ(t->indexPos("nombre"), QVariant(1));
    EXPECT_FALSE(t->indexPos("NOMBRE").isValid());
    EXPECT_EQ(t->indexFieldObject(0), t->field("codcliente"));
    EXPECT_EQ(t->indexFieldObject(99), nullptr);
    // Passing false mutes the warning, which is why position 98 is missing from the expected lines
    // below.
    EXPECT_EQ(t->indexFieldObject(98, false), nullptr);
    EXPECT_EQ(w.lines, QStringList({"HXTableMetaData.indexPos(NOMBRE) No encontrado",
                                    "HXTableMetadata(clientes).indexField() Posicion 99 no encontrado"}));
}

TEST_F(ReaderTest, QueryBackedTableSharesAndCopiesFields) {
    CountingRules rules;
    // Set before the first read, because the rules are applied while a definition is being read.
    ctx.rules = &rules;
    auto q = read("qclientes");
    ASSERT_NE(q, nullptr);
    // Nobody read the base tables directly; resolving the query's fields brought them into the
    // cache.
    auto clientes = ctx.cache.value("clientes");
    auto proveedores = ctx.cache.value("proveedores");
    ASSERT_NE(clientes, nullptr);
    ASSERT_NE(proveedores, nullptr);
    // The definition's own field comes first, then the fields of the query.
    EXPECT_EQ(q->fieldsNames(), QStringList({"extra", "codcliente", "nombre", "razon", "codproveedor"}));

    EXPECT_EQ(q->field("nombre"), clientes->field("nombre")) << "a plain field is shared with its table";
    // A shared field goes on naming its base table as owner, while the copies below belong to the
    // query-backed table.
    EXPECT_EQ(q->field("nombre")->metadata(), clientes.get());

    auto cod = q->field("codcliente");
    EXPECT_NE(cod, clientes->field("codcliente")) << "another table's key arrives as a copy";
    EXPECT_FALSE(cod->isPrimaryKey());
    EXPECT_FALSE(cod->editable());
    EXPECT_EQ(cod->metadata(), q.get());
    // The copied key lost its key flag, so the query-backed table ends up without a primary key.
    EXPECT_TRUE(q->primaryKey().isNull());

    // Fourth field, with a caption already taken by nombre. Renaming a shared object would change
    // the caption in proveedores too, so the query-backed table has to hold its own copy.
    EXPECT_EQ(q->field("razon")->alias(), "Nombre(4)");
    EXPECT_EQ(proveedores->field("razon")->alias(), "Nombre") << "the base table's field keeps its caption";
    EXPECT_EQ(q->field("codproveedor")->alias(), "Código(5)");
    EXPECT_EQ(proveedores->field("codproveedor")->alias(), "Código");

    // One call per definition, the base tables included, even though a single read set everything
    // off.
    EXPECT_EQ(rules.calls.value("qclientes"), 1);
    EXPECT_EQ(rules.calls.value("clientes"), 1);
    EXPECT_FALSE(clientes->field("nombre")->visible()) << "the rules change the definition in place";
}

TEST_F(ReaderTest, QuickSkipsQueryFields) {
    auto q = read("qclientes", true);
    ASSERT_NE(q, nullptr);
    // Only the field written in the definition itself is left; the query is not resolved, so no
    // base table is read.
    EXPECT_EQ(q->fieldsNames(), QStringList("extra"));
    EXPECT_FALSE(ctx.cache.contains("clientes"));
}

TEST(QueryDefinition, FieldList) {
    // Entries are split at commas and trimmed, blanks and line breaks alike: " a.b ,\n c" gives
    // a.b and c.
    EXPECT_EQ(mtd::parseQueryFieldList("<QRY><select> a.b ,\n c</select><from>a</from><tables>a</tables></QRY>"),
              std::optional<QStringList>(QStringList({"a.b", "c"})));
    // Without a from element the whole definition is refused, even though its select could be
    // read.
    EXPECT_FALSE(mtd::parseQueryFieldList("<QRY><select>a.b</select><tables>a</tables></QRY>").has_value());
    EXPECT_FALSE(mtd::parseQueryFieldList("not xml").has_value());
}

TEST(SystemDefinitions, AllTwelveParse) {
    // key holds the names in the compound key, which is separate from pk: hxseqs has tabla as
    // primary key and only campo in the compound key.
    struct Case { QString name; QString caption; int fields; QString pk; QStringList key; };
    const Case cases[] = {
        {"hxareas", "Áreas", 3, "idarea", {}},
        {"hxmodules", "Módulos", 6, "idmodulo", {}},
        {"hxfiles", "Ficheros de Texto", 5, "nombre", {}},
        {"hxgroups", "Grupos de Usuarios", 2, "idgroup", {}},
        {"hxusers", "Usuarios", 3, "iduser", {}},
        {"hxlarge", "Ficheros de gran tamaño", 3, "refkey", {}},
        {"hxmetadata", "Metadatos", 4, "tabla", {}},
        {"hxseqs", "Secuencias", 3, "tabla", {"campo"}},
        {"hxserial", "Serie", 2, "serie", {}},
        {"hxsettings", "Configuración global", 2, "hxkey", {}},
        {"hxvar", "Variables", 4, "id", {"idvar", "idsesion"}},
        {"hxupdates", "Registro de instalación/actualización de paquetes", 10, "id", {}},
    };
    FixtureContext ctx;
    for (const auto& c : cases) {
        // Read through the Latin-1 helper; decoded as UTF-8, the accented captions compared below
        // would come out damaged.
        const auto text = corvane::test::systemTableText(c.name + ".mtd");
        ASSERT_TRUE(text.has_value()) << c.name.toStdString();
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(*text)) << c.name.toStdString();
        // Quick is enough here, since the quick form only leaves out fields that come from a
        // query.
        const auto t = mtd::readTable(doc.documentElement(), true, ctx);
        ASSERT_NE(t, nullptr) << c.name.toStdString();
        EXPECT_EQ(t->name(), c.name);
        EXPECT_EQ(t->alias(), c.caption);
        EXPECT_EQ(t->fieldList().size(), c.fields) << c.name.toStdString();
        EXPECT_EQ(t->primaryKey(), c.pk) << c.name.toStdString();
        QStringList key;
        // Tables without a compound key have no key object, so the list stays empty and matches
        // the {} in the cases.
        if (t->compoundKey())
            for (const auto& f : t->compoundKey()->fieldList())
                key.append(f->name());
        EXPECT_EQ(key, c.key) << c.name.toStdString();
    }
}

TEST(SystemDefinitions, FieldDetails) {
    FixtureContext ctx;
    // Parses the file anew on every call and does not go through the cache of ctx.
    auto read = [&](const QString& name) {
        QDomDocument doc;
        doc.setContent(*corvane::test::systemTableText(name + ".mtd"));
        return mtd::readTable(doc.documentElement(), true, ctx);
    };
    const auto modules = read("hxmodules");
    EXPECT_EQ(modules->fieldNameToAlias("idmodulo"), "Id. del Módulo");
    EXPECT_EQ(modules->fieldTableM1("idarea"), QVariant("hxareas"));
    EXPECT_FALSE(modules->field("idarea")->visibleGrid());
    // Groups of digits joined by single dots: 1.10 and 2.4.1 match, while "1." does not.
    EXPECT_EQ(modules->field("version")->regExpValidator(), "[0-9]+(\\.[0-9]+)*");
    EXPECT_EQ(modules->field("version")->length(), 15);  // "1.10", "2.4.1"
    EXPECT_EQ(modules->field("version")->defaultValue(), QVariant("0.0"));
    EXPECT_FALSE(modules->field("version")->editable());
    // For an unlock field the default true comes back as a bool, not as the text in the file.
    EXPECT_EQ(modules->field("bloqueo")->defaultValue(), QVariant(true));
    EXPECT_EQ(modules->fieldsNamesUnlock(), QStringList("bloqueo"));
    const auto files = read("hxfiles");
    EXPECT_TRUE(files->field("idmodulo")->relationM1()->deleteCascade());
    // Word characters, one dot and one of the listed extensions; the doubled backslashes are C++
    // escapes for single ones.
    EXPECT_EQ(files->field("nombre")->regExpValidator(), "\\w+\\.(mtd|ts|ui|qs|qry|kut|xml|jrxml|svg)");
    EXPECT_TRUE(files->field("sha")->calculated());
    const auto groups = read("hxgroups");
    EXPECT_EQ(groups->field("idgroup")->relationList().size(), 2);
    const auto updates = read("hxupdates");
    EXPECT_FALSE(updates->field("auxbin")->visible());
    EXPECT_EQ(updates->field("auxbin")->type(), "bytearray");
    EXPECT_TRUE(updates->fieldAllowNull("auxtxt"));
    EXPECT_FALSE(updates->fieldAllowNull("shaglobal"));
}

TEST(Markers, BetaFlagsReportOnce) {
    // Markers report once, so those already set off by earlier tests in the process would stay
    // silent without this reset.
    resetMarkerThrottle();
    // Lets records from Info upwards through for this logger; the level goes back to NotSet at the
    // end.
    Logger::get("corvanelib.decorators").setLevel(Level::Info);
    setStderrLogging(false);
    QStringList lines;
    const int id = addLogSink([&](const LogRecord& r) {
        // Sinks receive the records of every logger, so the name picks out those of the markers.
        if (r.name == "corvanelib.decorators")
            lines.append(r.message);
    });
    HXTableMetaData t("t", "T");
    // Called without an argument, this switches the flag on.
    t.setDetectLocks();
    EXPECT_TRUE(t.detectLocks());
    // The second call returns the same value but must add no line.
    EXPECT_TRUE(t.detectLocks());
    // Both cascades are passed as true, yet a one-to-many relation answers False, and the marker
    // reports that returned value.
    HXRelationMetaData r("a", "b", "1M", true, true, false);
    EXPECT_FALSE(r.deleteCascade());
    EXPECT_FALSE(r.checkIn());
    removeLogSink(id);
    setStderrLogging(true);
    Logger::get("corvanelib.decorators").setLevel(Level::NotSet);
    // ASSERT, because the lines are indexed right below. One detectLocks call, deleteCascade and
    // checkIn make three; the repeated detectLocks call is the one that stays silent.
    ASSERT_EQ(lines.size(), 3) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines[0].startsWith("WARN: Beta impl.: detectLocks(")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(") -> True"));
    EXPECT_TRUE(lines[1].startsWith("WARN: Beta impl.: deleteCascade("));
    EXPECT_TRUE(lines[2].endsWith(") -> False"));
}

TEST(SystemDefinitions, ServedFromTheResourceTree) {
    QDir dir(HXManager::systemTablesDir());
    // The leading colon marks a Qt resource path, so the definitions are compiled into the
    // program. No test in this file sets another folder.
    EXPECT_EQ(HXManager::systemTablesDir(), ":/share/corvane/tables");
    // The same number as the cases in AllTwelveParse; a new system table has to be added in both
    // places.
    EXPECT_EQ(dir.entryList({"*.mtd"}, QDir::Files).size(), 12);
    QFile f(dir.filePath("hxareas.mtd"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw text still carries the translation wrapper, which is removed only when a field or
    // table takes its caption from it.
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("QT_TRANSLATE_NOOP(\"MetaData\",\"Áreas\")"));
}
