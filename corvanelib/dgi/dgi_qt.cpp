/*
 * Sets the name and flags of a local desktop; the rest is dgi_schema's behaviour.
 */
#include "dgi/dgi_qt.h"

namespace corvane {

dgi_qt::dgi_qt() {
    _name = QStringLiteral("qt");
    _alias = QStringLiteral("Qt5");
    setUseDesktop(true);
    setUseMLDefault(true);
    setLocalDesktop(true);
}

QString dgi_qt::moduleName() const { return QStringLiteral("dgi_qt"); }

}  // namespace corvane
