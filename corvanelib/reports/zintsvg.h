// libzint behind a small seam: its macros stay out of the code that names
// the barcode kinds.
#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

enum class ZintKind { Code128, Ean, Ean14, UpcA, Isbn, Code39, Pzn, Itf, Gs1_128 };

struct ZintOptions {
    double height = 16;   // bar height in modules
    int whitespace = 0;   // extra quiet zone in modules, beside the standard one
    bool showText = true;
    QByteArray fg = "000000", bg = "ffffff";
};

// Writes the symbol as SVG; false with the generator's message when it refuses the data.
bool zintSvg(ZintKind kind, const QByteArray& data, const ZintOptions& options, const QString& svgPath,
             QString* error);

}  // namespace corvane
