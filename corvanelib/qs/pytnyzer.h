// Pass 2 over files: a ".qs.xml" document in, a Python module (and its trace) out.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace corvane::qs {

class XmlDocument;

using PrintFn = std::function<void(const QString&)>;

// Reads the document, generates the module and writes it (UTF-8) to destFileName,
// with the generator trace in debugName when given. A module that would not compile
// is not written. Throws GenError with the reason on failure.
void pythonize(const QString& fileName, const QString& destFileName, const QString& debugName = QString(),
               const PrintFn& print = {});
// The same from the element tree the document was written from (the document is not read).
void pythonizeTree(const XmlDocument& tree, const QString& destFileName, const QString& debugName = QString());

// The module text for one document held in memory (the run-time compiler's entry).
QString pythonizeText(const QByteArray& xml, const QString& fileName);

// Script text straight to module text, the element tree handed to the generator in
// memory (no document text). With compileCheck a module that would not compile is
// refused. Nothing, with the reason in *error, when the text does not convert.
std::optional<QString> convertText(const QString& source, const QString& fileName, bool compileCheck,
                                   QString* error);

// Whether the module file was written by this converter version (false for a missing
// file, another version's output or a module without the version line). Only files the
// converter wrote are to be asked about: ready modules are never converted.
bool isCurrentConversion(const QString& modulePath);

// Command line of the stand-alone tool.
int pytnyzerMain(const QStringList& arguments);

}  // namespace corvane::qs
