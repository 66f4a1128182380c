// Display interfaces by name: "--dgi NAME" selects the module "dgi_" + NAME.
#pragma once

#include "dgi/dgi_schema.h"

#include <functional>
#include <memory>

namespace corvane {

// Entry point of an interface module: creates the interface; may throw.
using DgiEntryPoint = std::function<std::unique_ptr<dgi_schema>()>;

// Enters a module ("dgi_qt"); an empty entry point stands for a module that
// lacks its entry class. A later entry under the same name replaces the earlier.
void registerDgiModule(const QString& moduleName, DgiEntryPoint entry);
void unregisterDgiModule(const QString& moduleName);

// The interfaces built into the program; safe to call more than once. The start
// sequence calls it before the selection.
void registerDgiInterfaces();

// Selects and creates the interface named on the command line. Unknown name:
// throws StartError ImportError "No se ha encontrado el módulo DGI %s"; module
// without entry point: ImportError "Fallo al cargar el punto de entrada al
// módulo DGI %s"; a failing constructor logs "Error inesperado al cargar el
// módulo DGI %s" and throws SystemExit 32.
std::unique_ptr<dgi_schema> load_dgi(const QString& name);

// Object names the selection rule builds.
QString dgiModulePath(const QString& name);  // "corvanelib.plugins.dgi.dgi_" + name

}  // namespace corvane
