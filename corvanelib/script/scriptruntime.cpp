/*
 * Answers questions about the loaded display interface, converts QS text and finds text codecs.
 * The interface queries call loadedDgi() afresh each time and fall back to a default when it gives
 * null, while convertScript and codecNamed throw on failure.
 */
#include "script/scriptruntime.h"

#include "dgi/dgi_schema.h"
#include "qs/pytnyzer.h"
#include "qs/qsfrontend.h"

#include <QMetaObject>
#include <QTextCodec>
#include <stdexcept>

namespace corvane {
namespace script {

namespace {
bool tracing = false;
}

QString resolveObjectClass(const QString& name) {
    dgi_schema* dgi = loadedDgi();
    const QMetaObject* meta = dgi ? dgi->resolveObject(name) : nullptr;
    return meta ? QString::fromLatin1(meta->className()) : QString();
}

QString dgiAlias() {
    dgi_schema* dgi = loadedDgi();
    return dgi ? dgi->alias() : QString();
}

bool dgiUseDesktop() {
    dgi_schema* dgi = loadedDgi();
    return !dgi || dgi->useDesktop();
}

QString convertScript(const QString& source) {
    const qs::ParseOutcome parsed = qs::parseToXml(source, QStringLiteral("anon.qs"));
    if (!parsed.ok) throw std::runtime_error(parsed.errors.join(QLatin1Char('\n')).toStdString());
    return qs::pythonizeText(parsed.xml.toUtf8(), QStringLiteral("anon.qs.xml"));
}

QTextCodec* codecNamed(const QString& name) {
    // Surrounding blanks are dropped, so " utf-8 " is found too. Qt owns the returned codec;
    // callers must not delete it.
    QTextCodec* codec = QTextCodec::codecForName(name.trimmed().toLatin1());
    if (!codec) throw std::invalid_argument(("unknown encoding: " + name).toStdString());
    return codec;
}

void setSignalTracing(bool on) { tracing = on; }
bool signalTracing() { return tracing; }

}  // namespace script
}  // namespace corvane
