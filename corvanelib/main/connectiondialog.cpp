#include "main/connectiondialog.h"

namespace corvane {

namespace {
ConnectionDialogFactory& factory() {
    static ConnectionDialogFactory f;
    return f;
}
}  // namespace

void setConnectionDialogFactory(ConnectionDialogFactory f) { factory() = std::move(f); }

std::unique_ptr<IConnectionDialog> createConnectionDialog(dgi_schema* dgi) {
    if (!factory()) return nullptr;
    return factory()(dgi);
}

}  // namespace corvane
