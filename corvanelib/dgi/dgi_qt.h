// The local Qt desktop interface.
#pragma once

#include "dgi/dgi_schema.h"

namespace corvane {

class dgi_qt : public dgi_schema {
    Q_OBJECT
public:
    dgi_qt();
    QString moduleName() const override;
};

}  // namespace corvane
