// Builders of ".qs.xml" fragments and helpers shared by the generator tests.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Failure messages of the generator tests show texts as they are.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace gentest {

inline QString esc(const QString& s) {
    QString o = s;
    return o.replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;").replace(">", "&gt;");
}
inline QString el(const QString& tag, const QString& attrs, const QString& inner = QString()) {
    QString a = attrs.isEmpty() ? QString() : " " + attrs;
    return inner.isEmpty() ? QString("<%1%2 />").arg(tag, a) : QString("<%1%2>%3</%1>").arg(tag, a, inner);
}
inline QString id(const QString& n) { return el("Identifier", QString("name=\"%1\"").arg(n)); }
inline QString str(const QString& v, const QString& delim = "\"") {
    return el("Constant", QString("type=\"String\" value=\"%1\" delim=\"%2\"").arg(esc(v), esc(delim)));
}
inline QString num(const QString& v) { return el("Constant", QString("type=\"Number\" value=\"%1\"").arg(v)); }
inline QString op(const QString& t) { return el("OpMath", QString("type=\"%1\"").arg(t)); }
inline QString cmp(const QString& t) { return el("Compare", QString("type=\"%1\"").arg(t)); }
inline QString chain(const QString& inner) { return el("Expression", "", inner); }
inline QString val(const QString& inner) { return el("Value", "", inner); }
inline QString call(const QString& name, const QStringList& args = {}) {
    return el("FunctionCall", QString("name=\"%1\"").arg(name),
              args.isEmpty() ? QString() : el("CallArguments", "", args.join("")));
}
inline QString member(const QStringList& parts) { return el("Member", "", parts.join("")); }
inline QString assign(const QString& target, const QString& value, const QString& t = "EQUALS") {
    return el("InstructionUpdate", "", target + el("OpUpdate", QString("type=\"%1\"").arg(t)) + value);
}
inline QString callStmt(const QString& c) { return el("InstructionCall", "", c); }
inline QString source(const QString& inner) { return el("Source", "", inner); }
inline QString cond(const QString& inner) { return el("Condition", "", inner); }
inline QString flow(const QString& type, const QString& inner = QString()) {
    return el("InstructionFlow", QString("type=\"%1\"").arg(type), inner);
}
inline QString var(const QString& name, const QString& value = QString(), const QString& type = QString()) {
    QString attrs = QString("name=\"%1\"").arg(name);
    if (!type.isEmpty()) attrs += QString(" type=\"%1\"").arg(type);
    return el("Variable", attrs, value);
}
inline QString decl(const QString& vars, const QString& mode = "VAR") {
    return el("DeclarationBlock", QString("mode=\"%1\"").arg(mode), vars);
}
inline QString inc(const QString& target, const QString& mode = "read-update", const QString& t = "PLUSPLUS") {
    return el("InlineUpdate", QString("type=\"%1\" mode=\"%2\"").arg(t, mode), target);
}
inline QString function(const QString& name, const QStringList& params, const QString& body) {
    QString args;
    for (const QString& p : params) args += var(p);
    return el("Function", QString("name=\"%1\"").arg(name),
              (args.isEmpty() ? QString() : el("Arguments", "", args)) + (body.isEmpty() ? QString() : source(body)));
}

// Converts a whole document; resets the process counters first.
QString convert(const QString& xml);
// The lines of _class_init's body (indentation of the body removed) for top-level statements.
QString initBody(const QString& statementsXml);
// The single line a statement gives inside _class_init.
QString statementLine(const QString& statementXml);
QString readFile(const QString& path);
QString fixture(const QString& name);  // path of a file in gen_fixtures
// PYTHONPATH of the stand-in script namespace.
QString standinPath();
// Runs Debian's interpreter on a script with the stand-in namespace on its path; stdout, or
// the process's error output with "FAILED" in front.
QString runPython(const QString& moduleText, const QString& driverCode);

}  // namespace gentest
