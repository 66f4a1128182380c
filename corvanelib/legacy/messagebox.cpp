/*
 * Turns loosely typed script arguments into calls of UserPrompt and its answers into script
 * values. In the file dialogs an invalid QVariant means that no dialog was asked for, and an empty
 * text means that the user cancelled.
 */
#include "legacy/messagebox.h"

#include "core/logging.h"
#include "core/package.h"
#include "dgi/remoteevents.h"
#include "dgi/userprompt.h"

#include <QApplication>

namespace corvane {
namespace legacy {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.plugins.dgi.dgi_qt")); }

bool given(const QVariant& v) { return v.isValid() && !v.isNull(); }

}  // namespace

int MessageBox::msgbox(Icon icon, const QString& text, int button0, const QVariant& button1,
                       const QVariant& button2, const QVariant& title, const QVariant& form) {
    if (given(form)) log().warning(QStringLiteral("MessageBox: Se intentó usar form, y no está implementado."));
    const QString caption = given(title) ? title.toString() : QStringLiteral("Corvane");
    // Standard buttons are bit flags: Yes (16384) and No (65536) combine to 81920, and a button
    // given twice appears once.
    StandardButtons buttons(button0);
    if (given(button1)) buttons |= StandardButton(button1.toInt());
    if (given(button2)) buttons |= StandardButton(button2.toInt());
    return UserPrompt::get().question(QApplication::activeWindow(), caption, text, buttons, NoButton, icon);
}

QVariant FileDialog::getOpenFileName(const QStringList& args) {
    if (args.isEmpty() || args.size() > 4) return QVariant();
    // value() gives an empty text past the end of the list, so shorter calls need no cases of
    // their own. The selected filter is passed only when a fourth text came, and is not returned.
    QString selected = args.value(3);
    const std::optional<QString> chosen = UserPrompt::get().getOpenFileName(
        QApplication::activeModalWidget(), args.value(0), args.value(1), args.value(2),
        args.size() > 3 ? &selected : nullptr);
    return chosen ? *chosen : QString(QStringLiteral(""));
}

QVariant FileDialog::getExistingDirectory(const QVariant& start, const QVariant& caption) {
    if (remoteDesktop()) return QVariant();
    const QString folder = given(start) ? start.toString() : filedir(QStringLiteral(".."));
    const std::optional<QString> chosen = UserPrompt::get().getExistingDirectory(
        QApplication::activeWindow(), given(caption) ? caption.toString() : QString(), folder);
    // "/srv/data" becomes "/srv/data/"; a cancelled dialog gets no slash, so it stays
    // distinguishable.
    return chosen ? *chosen + QLatin1Char('/') : QString(QStringLiteral(""));
}

}  // namespace legacy
}  // namespace corvane
