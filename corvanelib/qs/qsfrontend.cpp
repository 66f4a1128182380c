#include "qs/qsfrontend.h"

namespace corvane::qs {

ParseOutcome parseToXml(const QString& source, const QString& fileName)
{
    Q_UNUSED(source);
    Q_UNUSED(fileName);
    return {};
}

}  // namespace corvane::qs
