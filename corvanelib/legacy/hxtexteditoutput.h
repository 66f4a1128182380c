// The message console: while it lives, the interpreter's standard output and
// error (sys.stdout, sys.stderr) are replaced by a stream that writes to the
// remembered standard output and appends the text here. Destroying it puts
// the remembered streams back.
#pragma once

#include <QPlainTextEdit>

namespace corvane {
namespace legacy {

class HXTextEditOutput : public ::QPlainTextEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit HXTextEditOutput(QWidget* parent = nullptr);
    ~HXTextEditOutput() override;

    // Appends text as it comes (no line break added).
    void write(const QString& text);

private:
    struct Streams;
    Streams* streams_ = nullptr;
};

}  // namespace legacy
}  // namespace corvane
