// HXFormRecordDB: edits, shows or creates one record of a cursor inside a
// transaction level of its own. Application-modal; built on the action's record
// description and script.
//
// Contract:
// - `showForm` opens the form's level (Insert, Edit, Browse) and records it; the
//   close event rolls back levels a script leaked above it, then commits the
//   form's level when accepted and rolls it back otherwise. A failed commit or
//   rollback refuses the close.
// - Accept, F9 and navigation switch the cursor's integrity checking off around
//   commitBuffer and always switch it back on, also after a failed commit.
// - Boxes go through the user prompt.
#pragma once

#include "forms/hxformdb.h"

namespace corvane {

class HXFormRecordDB : public HXFormDB {
    Q_OBJECT
public:
    // With a cursor the parent is the application's main widget.
    HXFormRecordDB(HXSqlCursor* cursor, QWidget* parent, const HXActionPtr& action);
    void setup(bool load) override;

    QString formName() const override { return QStringLiteral("formRecord") + idMDI_; }
    QString formClassName() const override { return QStringLiteral("FormRecordDB"); }
    void setCaptionWidget(const QString& text = QString()) override;
    void setMainWidget(QWidget* w = nullptr) override;
    void showForm() override;
    bool validateForm();
    void acceptedForm() { callHook("acceptedForm"); }
    void afterCommitBuffer() { callHook("afterCommitBuffer"); }
    void afterCommitTransaction() { callHook("afterCommitTransaction"); }
    void canceledForm() { callHook("canceledForm"); }
    void disablePushButtonCancel();
    void inicializeControls();
    int initTransLevel() const { return initTransLevel_; }

    QToolButton *pushButtonAccept = nullptr, *pushButtonAcceptContinue = nullptr, *pushButtonFirst = nullptr,
                *pushButtonPrevious = nullptr, *pushButtonNext = nullptr, *pushButtonLast = nullptr;

public slots:
    void accept() override;
    void acceptContinue();
    void reject() override;
    void firstRecord();
    void previousRecord();
    void nextRecord();
    void lastRecord();

protected:
    void initForm() override;
    void loadControls() override;
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Move { First, Prev, Next, Last };
    // validateForm, integrity, acceptedForm, commitBuffer with the check off.
    bool commitRecord();
    void moveTo(Move m);
    QString alias() const;

    bool accepting = false;
    int initialModeAccess = 3;
    int initTransLevel_ = 0;
};

}  // namespace corvane
