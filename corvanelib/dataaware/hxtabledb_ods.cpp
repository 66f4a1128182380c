// The table widget's spreadsheet export.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>

#include "core/hxsettings.h"
#include "core/userprompt.h"
#include "cursor/hxcursorservices.h"
#include "cursor/xjcursortablemodel.h"
#include "dataaware/hxdatatable.h"
#include "dataaware/hxfielddb.h"
#include "dataaware/hxtabledb.h"
#include "metadata/hxtablemetadata.h"
#include "net/kzods.h"

namespace corvane {

namespace {

// Style marks travel through the same opIn as contents; exportOds puts them in ahead of the text
// of their cell.
KZOdsValue element(const KZOdsElement& e) {
    KZOdsValue v;
    v.type = KZOdsValue::Element;
    v.element = std::make_shared<KZOdsElement>(e);
    return v;
}

KZOdsValue text(const QString& t) {
    KZOdsValue v;
    v.type = KZOdsValue::Text;
    v.text = t;
    return v;
}

// Places the picture in the row's next cell (embedded by the writer), or a covered cell.
void pictureCell(KZOdsRow& row, const QImage& img, const QString& file) {
    // A missing or unsaved picture still takes one cell, so the columns after it stay in line.
    if (img.isNull() || !img.save(file, "PNG")) {
        row.coveredCell();
        return;
    }
    KZOdsValue v;
    v.type = KZOdsValue::Image;
    // Sizes are handed over multiplied by 1000: 98 pixels give 2540.
    auto cm = [](int pixels) { return pixels * 2.54 / 98 * 1000; };
    v.image = std::make_shared<KZOdsImage>(QFileInfo(file).completeBaseName(), cm(img.width()), cm(img.height()), 0, 0, file);
    row.opIn(v);
    QFile::remove(file);  // the package holds its own copy
}

}  // namespace

QString HXTableDB::exportOds() {
    if (!cursor_) return QString();
    // With this setting on, the user gets a message and the caller an empty string, the same
    // result as for a failed export.
    if (HXSettings().boolValue(QStringLiteral("rucomportamiento/HXTableExport2Calc"), false)) {
        UserPrompt::get().information(topWidget_, tr("Opción deshabilitada"),
                                      tr("Esta opción ha sido deshabilitada por el administrador"));
        return QString();
    }
    HXTableMetaData* mtd = cursor_->metadata();
    if (!mtd || !tableRecords_ || !tableRecords_->cursor() || !tableRecords_->cursor()->model()) return QString();
    XJCursorTableModel* model = tableRecords_->cursor()->model();
    // The model has to load its remaining rows before rowCount is read, since that count bounds
    // both the export loop and the progress bar.
    model->fetchToEnd();
    const int rows = model->rowCount();
    KZOdsGenerator gen;
    KZOdsSpreadSheet sheetDoc(&gen);
    KZOdsSheet sheet(&sheetDoc, mtd->alias());
    UserPrompt& prompt = UserPrompt::get();
    prompt.progressStartCancelable(tr("Procesando"), tr("Procesando"), rows, tr("Cancelar"));
    prompt.progressSet(1);
    QHeaderView* head = tableRecords_->horizontalHeader();
    QList<HXFieldMetaDataPtr> columns;
    for (int v = 0; v < head->count(); ++v) {
        // Columns come out in the order seen on screen. The logical index doubles as the position
        // in fieldList, so a header section past the end of that list is left out.
        const int logical = head->logicalIndex(v);
        if (logical < mtd->fieldList().size() && mtd->fieldList().at(logical)->visibleGrid())
            columns << mtd->fieldList().at(logical);
    }
    {
        // The inner block ends the heading row's life before the first data row is made.
        KZOdsRow row(&sheet);
        row.addBgColor(QStringLiteral("E7E7E7"));
        for (const auto& f : columns) {
            for (const KZOdsElement& e : {KZOdsStyle::Align_center(), KZOdsStyle::Text_bold(), KZOdsStyle::Border_bottom(),
                                          KZOdsStyle::Border_left(), KZOdsStyle::Border_right()})
                row.opIn(element(e));
            row.opIn(text(f->alias()));
        }
        row.close();
    }
    // A cancel ends the rows early; the file still holds the rows so far.
    for (int r = 0; r < rows && !prompt.progressCanceled(); ++r) {
        KZOdsRow row(&sheet);
        for (const auto& f : columns) {
            const QVariant v = model->value(r, f->name());
            const QString t = f->type();
            // Tested before the null case, so a null bool is exported as No instead of as a
            // covered cell.
            if (t == QLatin1String("bool") || t == QLatin1String("unlock")) {
                row.opIn(element(KZOdsStyle::Text_italic()));
                row.opIn(text(v.toBool() ? tr("Sí") : tr("No")));
            } else if (v.isNull() || !v.isValid()) {
                row.coveredCell();
            } else if (t == QLatin1String("double")) {
                // Doubles go out as numbers with the field's decimals, so the sheet can calculate
                // with them; int and uint values fall through to the last branch and go out as
                // text.
                row.setFixedPrecision(f->partDecimal());
                KZOdsValue n;
                n.type = KZOdsValue::Float;
                n.number = v.toDouble();
                row.opIn(n);
            } else if (t == QLatin1String("date")) {
                // Cuts off a time part that follows a T; a value without one passes whole.
                row.opIn(text(v.toString().section(QLatin1Char('T'), 0, 0)));
            } else if (t == QLatin1String("pixmap") || v.toString().startsWith(QLatin1String("RK@"))) {
                // A value starting with RK@ is handled as a picture whatever its field type.
                // Table, field and row keep the temporary file names apart within one export, as
                // in clientes_foto_3.png.
                pictureCell(row, HXFieldDB::imageOf(tableRecords_->cursor(), v),
                            QDir::temp().filePath(QStringLiteral("%1_%2_%3.png").arg(cursor_->table(), f->name()).arg(r)));
            } else if (v.type() == QVariant::StringList || v.type() == QVariant::List) {
                row.opIn(text(v.toStringList().join(QLatin1Char(','))));
            } else {
                row.opIn(text(v.toString()));
            }
        }
        row.close();
        if (r % 4 == 0) prompt.progressSet(r);
    }
    sheet.close();
    sheetDoc.close();
    prompt.progressSet(rows);
    const QString file = QDir::temp().filePath(
        cursor_->table() + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmsszzz")) +
        QStringLiteral(".ods"));
    QString error;
    const bool ok = gen.generateOds(file, &error);
    // The progress is ended before the result is looked at, so a warning does not appear on top of
    // a running one.
    prompt.progressEnd();
    if (!ok) {
        prompt.warning(topWidget_, tr("Exportar a hoja de cálculo"), error);
        return QString();
    }
    // Opening the file is optional: without the services object the path is still returned.
    if (HXCursorServices* s = HXCursorServices::instance()) s->call(QStringLiteral("sys.openUrl"), {file}, this, true);
    return file;
}

}  // namespace corvane
