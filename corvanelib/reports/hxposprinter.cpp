/*
 * Runs each public operation through a marker that logs the call, with the real work, where there
 * is some, in the lambda given to it. The working operations translate the paper width, clear text
 * buffers and split a printer name into server and queue; the output operations pass an empty
 * lambda.
 */
#include "reports/hxposprinter.h"

#include "core/decorators.h"

#define BETA(...) CORVANE_MARK(BetaImplementation, [&] { __VA_ARGS__; }, this)
// Needs at least one argument to log, since an empty list would leave a dangling comma; flush()
// and initFile() therefore spell the marker out.
#define NOT_YET(...) CORVANE_MARK(NotImplementedWarn, [] {}, this, __VA_ARGS__)

namespace corvane {

HXPosPrinter::HXPosPrinter(QObject* parent) : QObject(parent), paperWidths_{P57_5MM, P69_5MM, P76MM} {}

// The buffers are emptied as cleanup() does, without its marker line.
HXPosPrinter::~HXPosPrinter() { clearBuffers(); }

void HXPosPrinter::clearBuffers() {
    strBuffer_.clear();
    idxBuffer_.clear();
}

int HXPosPrinter::paperWidthToCols() {
    return CORVANE_MARK(BetaImplementation, [&] {
        switch (paperWidth_) {
        case P76MM: return 80;
        case P69_5MM: return 65;
        case P57_5MM: return 55;
        default: return 0;
        }
    }, this);
}

void HXPosPrinter::cleanup() { BETA(clearBuffers()); }
void HXPosPrinter::initStrBuffer() { BETA(strBuffer_.clear()); }
void HXPosPrinter::initEscBuffer() { BETA(escBuffer_.clear()); }

void HXPosPrinter::parsePrinterName(const QString& name) {
    CORVANE_MARK(BetaImplementation, [&] {
        // Only a null name falls back to the stored one. An empty but non-null text is split as it
        // stands and clears both parts.
        const QString full = name.isNull() ? printerName_ : name;
        const int colon = full.indexOf(':');
        // "srv:lp:1" gives server "srv" and queue "lp:1", as later colons stay in the queue name;
        // "lp" gives a null server and queue "lp".
        server_ = colon < 0 ? QString() : full.left(colon);
        queueName_ = colon < 0 ? full : full.mid(colon + 1);
    }, this, name);
}

QVariant HXPosPrinter::metric(int m) {
    NOT_YET(m);
    return QVariant();
}
void HXPosPrinter::setPrinterName(const QString& name) { NOT_YET(name); }
void HXPosPrinter::flush() { CORVANE_MARK(NotImplementedWarn, [] {}, this); }
void HXPosPrinter::send(const QString& str, int col, int row) { NOT_YET(str, col, row); }
void HXPosPrinter::sendStr(const QString& c, int col, int row) { NOT_YET(c, col, row); }
void HXPosPrinter::sendEsc(const QString& e, int col, int row) { NOT_YET(e, col, row); }
QVariant HXPosPrinter::cmd(int c, const QVariantList& args) {
    NOT_YET(c, args);
    return QVariant();
}
void HXPosPrinter::initFile() { CORVANE_MARK(NotImplementedWarn, [] {}, this); }

}  // namespace corvane
