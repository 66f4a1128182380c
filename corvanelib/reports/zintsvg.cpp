/*
 * Draws a barcode into a file with libzint: the kind is mapped to the library's constant, the
 * options are copied into a zint_symbol, and one call encodes and writes it. The symbol lives for
 * that one call.
 */
#include "reports/zintsvg.h"

#include <QFile>
#include <zint.h>

namespace corvane {

namespace {
int symbology(ZintKind kind) {
    switch (kind) {
    case ZintKind::Code128: return BARCODE_CODE128;
    case ZintKind::Ean: return BARCODE_EANX;
    case ZintKind::Ean14: return BARCODE_EAN14;
    case ZintKind::UpcA: return BARCODE_UPCA;
    case ZintKind::Isbn: return BARCODE_ISBNX;
    case ZintKind::Code39: return BARCODE_CODE39;
    case ZintKind::Pzn: return BARCODE_PZN;
    case ZintKind::Itf: return BARCODE_C25INTER;
    case ZintKind::Gs1_128: return BARCODE_GS1_128;
    }
    // A value outside the enumerators falls back to Code 128.
    return BARCODE_CODE128;
}
}  // namespace

bool zintSvg(ZintKind kind, const QByteArray& data, const ZintOptions& options, const QString& svgPath,
             QString* error) {
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) {
        if (error) *error = QStringLiteral("libzint: sin memoria");
        return false;
    }
    symbol->symbology = symbology(kind);
    symbol->scale = 1.0f;
    symbol->height = float(options.height);
    symbol->whitespace_width = options.whitespace;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->show_hrt = options.showText ? 1 : 0;
    qstrncpy(symbol->fgcolour, options.fg.constData(), sizeof(symbol->fgcolour));
    qstrncpy(symbol->bgcolour, options.bg.constData(), sizeof(symbol->bgcolour));
    // libzint picks the output format from the file name's extension, so svgPath has to end in
    // ".svg".
    qstrncpy(symbol->outfile, QFile::encodeName(svgPath).constData(), sizeof(symbol->outfile));
    const int rc = ZBarcode_Encode_and_Print(symbol, reinterpret_cast<const unsigned char*>(data.constData()),
                                             data.size(), 0);
    // Codes below ZINT_ERROR are warnings and count as success. The message lives inside the
    // symbol, so it is copied before the delete.
    if (rc >= ZINT_ERROR && error) *error = QString::fromLatin1(symbol->errtxt);
    ZBarcode_Delete(symbol);
    return rc < ZINT_ERROR;
}

}  // namespace corvane
