#include "legacy/qlineedit.h"

namespace corvane {
namespace legacy {

QLineEdit::QLineEdit(QWidget* owner) : ::QLineEdit(nullptr), owner_(owner) {}

}  // namespace legacy
}  // namespace corvane
