// Legacy tab widget: pages addressed by index or by object name (any case).
#pragma once

#include <QTabWidget>
#include <QVariant>
#include <optional>

namespace corvane {
namespace legacy {

class QTabWidget : public ::QTabWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QTabWidget(QWidget* parent = nullptr) : ::QTabWidget(parent) {}

    // An integer is that index; a text the first page of that object name,
    // without regard to case ("ERROR: Tab not found:: ..." when none); any
    // other value logs "ERROR: Unknown type tab name or index:: ...".
    std::optional<int> tabIndex(const QVariant& tab) const;
    // Remote desktop: posts "setTabEnabled" with the index and the flag.
    void setTabEnabled(const QVariant& tab, bool enabled);
    void showPage(const QVariant& tab);
    QVariant indexByName(const QVariant& tab) const;
    void removePage(const QVariant& index);
};

}  // namespace legacy
}  // namespace corvane
