// A prompt that answers every question with a preset button and records what
// was asked; installed for the lifetime of an Installed guard.
#pragma once

#include "dgi/userprompt.h"

#include <QDialog>
#include <QStringList>

namespace corvane::test {

// Nothing is shown and nothing waits for a user, so code that asks questions runs through in a
// test. A test sets the answer members beforehand and reads asked afterwards; an answer is not
// used up and serves repeated calls.
class FakePrompt : public UserPrompt {
public:
    QMessageBox::StandardButton answer = QMessageBox::No;
    // Entries stand in call order and begin with the kind of call, for example
    // "question:Title:Text", so one comparison checks both wording and sequence.
    QStringList asked;
    // chooseFont hands this out without adding an entry to asked.
    std::optional<QFont> font;
    QMessageBox::Icon lastIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons lastButtons;
    void information(QWidget*, const QString& t, const QString& x) override { asked << "info:" + t + ":" + x; }
    void warning(QWidget*, const QString& t, const QString& x) override { asked << "warning:" + t + ":" + x; }
    void critical(QWidget*, const QString& t, const QString& x) override { asked << "critical:" + t + ":" + x; }
    // The answer comes back even if it is not among the offered buttons; lastButtons lets a test
    // check what was offered.
    QMessageBox::StandardButton question(QWidget*, const QString& t, const QString& x, QMessageBox::StandardButtons b,
                                         QMessageBox::StandardButton, QMessageBox::Icon icon) override {
        asked << "question:" + t + ":" + x;
        lastIcon = icon;
        lastButtons = b;
        return answer;
    }
    // Without a value until a test sets them, so an unprepared call returns an empty optional.
    std::optional<QString> text, item, file, saveFile, folder;
    std::optional<QColor> color;
    // 0 equals QDialog::Rejected, so a dialog counts as rejected unless the test says otherwise.
    int dialogResult = 0;
    std::optional<QString> getText(QWidget*, const QString& t, const QString& l, const QString&) override {
        asked << "text:" + t + ":" + l;
        return text;
    }
    std::optional<QString> getItem(QWidget*, const QString& t, const QString& l, const QStringList& items, int,
                                   bool) override {
        asked << "item:" + t + ":" + l + ":" + items.join(',');
        return item;
    }
    std::optional<QColor> getColor(QWidget*, const QColor&) override {
        asked << "color";
        return color;
    }
    // The pointer in the last argument is not written to; a caller that reads it afterwards finds
    // its own value.
    std::optional<QString> getOpenFileName(QWidget*, const QString& c, const QString&, const QString&, QString*) override {
        asked << "file:" + c;
        return file;
    }
    std::optional<QString> getSaveFileName(QWidget*, const QString& c, const QString& name, const QString& f) override {
        asked << "save:" + c + "|" + name + "|" + f;
        return saveFile;
    }
    std::optional<QString> getExistingDirectory(QWidget*, const QString& c, const QString&) override {
        asked << "folder:" + c;
        return folder;
    }
    // The dialog is not run, so its accepted and rejected signals are not emitted from here. It
    // must not be null, since its title is read.
    int execDialog(QDialog* d) override {
        asked << "dialog:" + d->windowTitle();
        return dialogResult;
    }
    std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return font; }
    void aboutQt(QWidget*) override { asked << "aboutQt"; }
    void progressStart(const QString& t, const QString&, int steps) override {
        asked << QStringLiteral("progress:%1:%2").arg(t).arg(steps);
    }
    void progressSet(int step) override { asked << QStringLiteral("step:%1").arg(step); }
    void progressEnd() override { asked << "end"; }
    // Leaves two entries, the cancel text first and then the one from progressStart:
    // "cancel:Stop", "progress:Load:5".
    void progressStartCancelable(const QString& t, const QString& x, int steps, const QString& cancel) override {
        asked << "cancel:" + cancel;
        progressStart(t, x, steps);
    }
    void progressSetLabel(const QString& text) override { asked << "label:" + text; }
    bool cancelProgress = false;
    bool progressCanceled() override { return cancelProgress; }
};

// The guard does not own the prompt, which must outlive it: declare the prompt first, as locals
// are destroyed in reverse order. The end of a guard installs null and not the prompt that was
// there before, so guards must not be nested.
struct Installed {
    explicit Installed(UserPrompt* p) { UserPrompt::install(p); }
    ~Installed() { UserPrompt::install(nullptr); }
};

}  // namespace corvane::test
