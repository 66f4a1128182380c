// Developer views of a simplified tree (alias mode 1): indented XML, node hashes, YAML.
#pragma once

#include "qs/hxscriptparse.h"

#include <QString>

namespace corvane::qs {

QString printTreeXml(const SimpleTree& tree);
QString printTreeHash(const SimpleTree& tree);
QString printTreeYaml(const SimpleTree& tree);

}  // namespace corvane::qs
