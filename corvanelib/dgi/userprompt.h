// The Qt side of the one user-prompt interface (core/userprompt.h): Qt's
// dialogs, shown only where a person can answer.
#pragma once

#include "core/userprompt.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

class dgi_schema;

// Qt's dialogs. Without a local desktop (no widget application, an offscreen or
// minimal platform, a display interface that is not local) nothing is shown:
// it answers as LogUserPrompt does.
class QtUserPrompt : public UserPrompt {
public:
    explicit QtUserPrompt(const dgi_schema* dgi = nullptr);
    ~QtUserPrompt() override;

    // A widget application runs on a platform that shows windows to a person.
    static bool dialogsCanShow();
    // Qt platforms that draw into memory (offscreen, minimal): nobody sees them.
    static bool headlessPlatform(const QString& name);
    // The splash screen that hideSplash hides.
    void setSplash(QWidget* splash) { splash_ = splash; }

    bool localDesktop() const override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                         QMessageBox::Icon icon = QMessageBox::Question) override;
    std::optional<QString> getText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& text = QString()) override;
    std::optional<QString> getItem(QWidget* parent, const QString& title, const QString& label,
                                   const QStringList& items, int current = 0, bool editable = true) override;
    std::optional<QColor> getColor(QWidget* parent, const QColor& initial) override;
    std::optional<QString> getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                           const QString& filter, QString* selectedFilter = nullptr) override;
    std::optional<QString> getSaveFileName(QWidget* parent, const QString& caption, const QString& name,
                                           const QString& filter) override;
    std::optional<QString> getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    int execDialog(QDialog* dialog) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
    void aboutQt(QWidget* parent) override;
    void progressStart(const QString& title, const QString& text, int steps) override;
    void progressSet(int step) override;
    void progressEnd() override;
    void progressStartCancelable(const QString& title, const QString& text, int steps,
                                 const QString& cancelText) override;
    void progressSetLabel(const QString& text) override;
    bool progressCanceled() override;
    void hideSplash() override;

private:
    struct Progress;
    const dgi_schema* dgi_;
    Progress* progress_ = nullptr;
    QPointer<QWidget> splash_;
    LogUserPrompt log_;
};

}  // namespace corvane
