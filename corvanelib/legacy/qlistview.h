// Legacy list view over a standard item model of its own.
#pragma once

#include <QListView>
#include <QVariant>

class QStandardItemModel;

namespace corvane {
namespace legacy {

class QListView : public ::QListView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QListView(QWidget* parent = nullptr);
    void addItem(const QString& text);
    void clear();
    QStandardItemModel* itemModel() const { return model_; }
    void setClickable(const QVariant& on);
    void setResizable(const QVariant& on);
    void setHeaderLabel(const QVariant& label);
    void setItemMargin(const QVariant& margin);

private:
    QStandardItemModel* model_;
};

}  // namespace legacy
}  // namespace corvane
