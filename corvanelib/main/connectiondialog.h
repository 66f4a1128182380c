// What the start sequence asks of the connection dialog; the dialog's subsystem
// registers its factory. Without one no dialog is shown.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace corvane {

class dgi_schema;

class IConnectionDialog {
public:
    virtual ~IConnectionDialog() = default;
    virtual void load() = 0;
    virtual void show() = 0;
    virtual bool close() = 0;
    // The choice after a successful run; database() is empty without one.
    virtual QString database() const = 0;
    virtual QString hostname() const = 0;
    virtual QString portnumber() const = 0;
    virtual QString username() const = 0;
    virtual QString password() const = 0;
    virtual QString driveralias() const = 0;
};

using ConnectionDialogFactory = std::function<std::unique_ptr<IConnectionDialog>(dgi_schema* dgi)>;
void setConnectionDialogFactory(ConnectionDialogFactory factory);
std::unique_ptr<IConnectionDialog> createConnectionDialog(dgi_schema* dgi);

}  // namespace corvane
