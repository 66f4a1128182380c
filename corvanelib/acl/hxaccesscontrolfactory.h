// Rules by kind: "mainwindow", "form", "table".
#pragma once

#include "acl/hxaccesscontrol.h"

#include <QString>
#include <memory>

class QObject;

namespace corvane {

class HXAccessControlFactory {
public:
    // A new rule of the kind, or null for any other kind.
    static std::unique_ptr<HXAccessControl> create(const QString& type);
    // "mainwindow" for a main window, "table" for a table definition, "form" for a
    // master form (HXFormDB and the forms derived from it), else "".
    static QString type(const QObject* object);
};

}  // namespace corvane
