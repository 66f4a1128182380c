// HXFormSearchDB: an application-modal master form over a cursor whose exec_
// runs a nested event loop until a record is chosen (accept) or the form is
// left (reject); it answers the chosen record's value of a field, or false.
//
// Contract:
// - `exec_(field)` answers the field's value when accepted with a field (the form
//   stays hidden and open for the caller to close), false otherwise (closed), and
//   none without a cursor or on a recursive call.
// - The script's `init` comes 300 ms after the show, `formReady` on a zero-delay
//   timer before it; both carry the form as context.
#pragma once

#include "forms/hxformdb.h"

#include <QVariant>

class QEventLoop;

namespace corvane {

class HXFormSearchDB : public HXFormDB {
    Q_OBJECT
public:
    // By action name (a cursor of its own on the action's table) or by cursor (the
    // cursor's action); with neither a warning and no content.
    HXFormSearchDB(const QString& name, HXSqlCursor* cursor, QWidget* parent = nullptr);
    void setup(bool load) override;

    QString geoName() const override { return QStringLiteral("formSearch") + idMDI_; }
    QString formClassName() const override { return QStringLiteral("FormSearchDB"); }
    // The chosen value, false, or invalid (none).
    QVariant execSearch(const QString& field = QString());
    bool exec_() override { return execSearch().toBool(); }
    void showForm() override { execSearch(); }
    void hide();
    void setFilter(const QString& condition);
    void setMainWidget(QWidget* w = nullptr) override;
    QObject* childByName(const QString& name) const;

    QToolButton* pushButtonAccept = nullptr;

public slots:
    void accept() override;
    void reject() override;

protected:
    void loadControls() override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool loop = false;
    bool acceptingRejecting_ = false;
    bool inExec_ = false;
    QEventLoop* eventloop = nullptr;
};

}  // namespace corvane
