// Pass 2 of the script converter: turns the element tree of a ".qs.xml" document
// into the item stream of a Python module.
#pragma once

#include "qs/genelement.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QIODevice;

namespace corvane::qs {

enum class ItemKind { Line, LinePlus1, Expr, Begin, End, Break, Debug };
const char* itemKindText(ItemKind kind);

// What the converter knows of an expression's value type.
enum class ValueKind { Unknown, Number, String, Bool };

struct GenItem {
    ItemKind kind;
    QString text;
    int depth = 0;  // generation depth of the generator that made the item
};
using GenSink = std::function<void(const GenItem&)>;

// A file that cannot be converted; the driver reports the reason.
class GenError : public std::runtime_error {
public:
    explicit GenError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

struct GenOptions {
    QString breakFlag;  // do-work flag of the switch case being generated; empty: break mode off
    bool includePass = true;
    bool plusplusAsInstruction = false;
    bool isolate = true;
    bool forceValue = false;
};

// Counters shared by every conversion of the process.
struct GenCounters {
    int contSwitch = 0;
    int contDoWhile = 0;
    int contFor = 0;
    QStringList classesDefined;
};
GenCounters& genCounters();

// The generator trace (".debug" file).
class GenTrace {
public:
    explicit GenTrace(QIODevice* device) : device_(device) {}
    ~GenTrace() { flush(); }
    GenTrace(const GenTrace&) = delete;
    GenTrace& operator=(const GenTrace&) = delete;
    void setLineCounter(const int* counter) { line_ = counter; }
    // "%04d%s%s: %s" with the indentation of a generator at depth for an item from itemDepth.
    void write(int depth, int itemDepth, const char* generator, const QString& text);
    // The same with the text "kind: repr(text)" of an item.
    void writeItem(int depth, int itemDepth, const char* generator, ItemKind kind, const QString& text);
    // Hands the lines written so far to the device (they are kept in one buffer until then).
    void flush();

private:
    void begin(int depth, int itemDepth, const char* generator);
    void end();
    void appendRepr(const QString& text);

    QIODevice* device_;
    QByteArray buffer_;
    const int* line_ = nullptr;
};

// Version of the generated code: a module written by another version is converted again.
// Raise it whenever a change alters what generated modules compute.
constexpr int kConverterVersion = 3;
// The module's second line, recording the version that wrote it.
QString converterVersionLine();

QString idTranslate(const QString& name);
// Default value text of a declaration without initial value.
QString typeDefault(const QString& type);

class ModuleGenerator {
public:
    explicit ModuleGenerator(GenDocument& doc, GenTrace* trace = nullptr) : doc_(doc), trace_(trace) {}

    // The item stream of the whole module for the root Source element.
    void fileTemplate(GenElement* root, const GenSink& out);
    void parseAst(GenElement* e, GenElement* parent, const GenOptions& o, const GenSink& out);

private:
    using Fn = void (ModuleGenerator::*)(GenElement*, const GenOptions&, const GenSink&);
    struct Entry {
        const char* name;
        Fn fn;
    };
    static const Entry& lookup(const QString& tag);

    QStringList fragments(GenElement* child, GenElement* parent, const GenOptions& o, const GenSink& out,
                          bool* nullText = nullptr);
    QString argText(GenElement* child, GenElement* parent, int pos, const GenSink& out, bool isolate = false);
    struct ConditionText {
        QString text;
        QStringList lines;  // line and line+1 texts made inside the condition
    };
    ConditionText conditionText(GenElement* cond, GenElement* parent, const GenSink& out, bool passLines);
    QString loopCondition(GenElement* cond, GenElement* parent, const GenSink& out);
    void sourceRange(GenElement* e, size_t from, const GenOptions& o, const GenSink& out, bool& produced);
    QStringList chain(GenElement* e, const std::vector<GenElement*>& elems, const GenSink& out);
    void flattenUnary(std::vector<GenElement*>& into, GenElement* el);
    ValueKind kindOf(const GenElement* el) const;
    bool updateStaysOnItsLine(GenElement* update, GenElement* target) const;
    QString regexValue(GenElement* constant);
    void generateBody(GenElement* body, GenElement* parent, const GenOptions& o, const GenSink& out);

    void genSource(GenElement*, const GenOptions&, const GenSink&);
    void genClass(GenElement*, const GenOptions&, const GenSink&);
    void genFunction(GenElement*, const GenOptions&, const GenSink&);
    void genFunctionCall(GenElement*, const GenOptions&, const GenSink&);
    void genIf(GenElement*, const GenOptions&, const GenSink&);
    void genTryCatch(GenElement*, const GenOptions&, const GenSink&);
    void genWhile(GenElement*, const GenOptions&, const GenSink&);
    void genDoWhile(GenElement*, const GenOptions&, const GenSink&);
    void genFor(GenElement*, const GenOptions&, const GenSink&);
    void genForIn(GenElement*, const GenOptions&, const GenSink&);
    void genSwitch(GenElement*, const GenOptions&, const GenSink&);
    void genWith(GenElement*, const GenOptions&, const GenSink&);
    void genVariable(GenElement*, const GenOptions&, const GenSink&);
    void genInstructionUpdate(GenElement*, const GenOptions&, const GenSink&);
    void genInlineUpdate(GenElement*, const GenOptions&, const GenSink&);
    void genInstructionCall(GenElement*, const GenOptions&, const GenSink&);
    void genInstruction(GenElement*, const GenOptions&, const GenSink&);
    void genInstructionFlow(GenElement*, const GenOptions&, const GenSink&);
    void genMember(GenElement*, const GenOptions&, const GenSink&);
    void genArrayMember(GenElement*, const GenOptions&, const GenSink&);
    void genValue(GenElement*, const GenOptions&, const GenSink&);
    void genExpression(GenElement*, const GenOptions&, const GenSink&);
    void genParentheses(GenElement*, const GenOptions&, const GenSink&);
    void genDelete(GenElement*, const GenOptions&, const GenSink&);
    void genOpTernary(GenElement*, const GenOptions&, const GenSink&);
    void genDictObject(GenElement*, const GenOptions&, const GenSink&);
    void genDictElem(GenElement*, const GenOptions&, const GenSink&);
    void genOpUnary(GenElement*, const GenOptions&, const GenSink&);
    void genNew(GenElement*, const GenOptions&, const GenSink&);
    void genConstant(GenElement*, const GenOptions&, const GenSink&);
    void genIdentifier(GenElement*, const GenOptions&, const GenSink&);
    void genOpUpdate(GenElement*, const GenOptions&, const GenSink&);
    void genCompare(GenElement*, const GenOptions&, const GenSink&);
    void genOpMath(GenElement*, const GenOptions&, const GenSink&);
    void genDeclarationBlock(GenElement*, const GenOptions&, const GenSink&);
    void genUnknown(GenElement*, const GenOptions&, const GenSink&);

    void traceLine(int itemDepth, const char* generator, const QString& text);

    GenDocument& doc_;
    GenTrace* trace_;
    int depth_ = 0;
    int anonCount_ = 0;
    struct WithScope {
        QString expr;
        QSet<QString> locals;
    };
    std::vector<WithScope> with_;  // the with-blocks being generated, innermost last
    QString withQualified(const GenElement* e, const QString& name) const;
  // anonymous functions named so far in the statement being generated
    QHash<const GenElement*, ValueKind> exprKinds_;  // value types of the chains generated so far
};

// Qualifies the cursor members of one item text of a with-block body.
QString withRewrite(const QString& text, const QString& withExpr);

}  // namespace corvane::qs
