// The saved states of a flag: who changed it (the modifier) and the value it had
// before. The first state of a list is the current one.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace corvane {

class KZBoolFlagState : public QObject {
    Q_OBJECT
public:
    explicit KZBoolFlagState(QObject* parent = nullptr) : QObject(parent) {}
    // The object that changed the flag (a guarded pointer), and the value before.
    QObject* modifier_() const { return modifier__; }
    void setModifier_(QObject* m) { modifier__ = m; }
    QVariant prevValue_() const { return prevValue__; }
    void setPrevValue_(const QVariant& v) { prevValue__ = v; }

private:
    QPointer<QObject> modifier__;
    QVariant prevValue__;
};

class KZBoolFlagStateList : public QObject {
    Q_OBJECT
public:
    explicit KZBoolFlagStateList(QObject* parent = nullptr) : QObject(parent) {}
    ~KZBoolFlagStateList() override;

    // The list owns its states; a null state is ignored.
    void append(KZBoolFlagState* data = nullptr);
    void pushOnTop(KZBoolFlagState* data);
    // Removes (and deletes) the state.
    void erase(KZBoolFlagState* data);
    // The first state whose modifier is data; null when none.
    KZBoolFlagState* find(QObject* data) const;
    // The first state; null on an empty list.
    KZBoolFlagState* current() const;
    int count() const { return data_list__.size(); }
    const QList<KZBoolFlagState*>& data_list_() const { return data_list__; }

private:
    QList<KZBoolFlagState*> data_list__;
};

}  // namespace corvane
