// The field editor's image fields: the view, its four buttons, and images
// stored as XPM text scaled to the longest side allowed.
#include "dataaware/hxfielddb.h"

#include "core/decorators.h"
#include "core/logging.h"
#include "core/userprompt.h"
#include "cursor/hxsqlcursor.h"
#include "dgi/dgi_schema.h"
#include "legacy/hxpixmapview.h"
#include "metadata/hxtablemetadata.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cmath>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.dataaware.hxfielddb")); }

// Scoped wait cursor. Qt keeps override cursors on a stack, so each push needs exactly one pop;
// on_ records whether this object pushed one. Under a bare QCoreApplication neither happens.
class WaitCursor {
public:
    WaitCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            on_ = true;
        }
    }
    ~WaitCursor() {
        if (on_) QApplication::restoreOverrideCursor();
    }

private:
    bool on_ = false;
};

// The button takes no keyboard focus, so clicking it leaves the focus where it was;
// buildPixmapEditor gives the open button a focus policy again in one case.
QPushButton* imageButton(QWidget* parent, const char* icon, const QString& text) {
    auto* b = new QPushButton(parent);
    b->setIcon(QIcon(QStringLiteral(":/share/icons/") + QLatin1String(icon)));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setMinimumSize(loadedIconSize());
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(text);
    b->setWhatsThis(text);
    return b;
}

}  // namespace

// Tries the readings of a value in order: a text starting with RK@ is first swapped for what the
// cursor fetches under it, then the text is parsed as XPM, then taken as a file path. A null image
// means that none worked or the value was empty, so callers test isNull. Without a cursor an RK@
// text is not resolved.
QImage HXFieldDB::imageOf(HXSqlCursor* cursor, const QVariant& v) {
    QString text = v.toString();
    if (cursor && text.startsWith(QLatin1String("RK@"))) text = cursor->fetchLargeValue(text).toString();
    if (text.isEmpty()) return QImage();
    QImage img;
    if (img.loadFromData(text.toUtf8(), "XPM")) return img;
    // The length bound keeps a long text that failed to parse as XPM from being handed to the file
    // system as a path.
    if (text.size() < 4096 && QFile::exists(text) && img.load(text)) return img;
    return QImage();
}

// The longer side becomes maxSide and the other follows in proportion, rounded. With a limit of
// 600, 1200x800 gives 600x400 and 800x1200 gives 400x600; 300x200 comes back unchanged, since
// nothing is enlarged.
QImage HXFieldDB::scaledToLimit(const QImage& image, int maxSide) {
    const int w = image.width(), h = image.height();
    if (w <= maxSide && h <= maxSide) return image;
    if (h > w)
        return image.scaled(int(std::lround(double(maxSide) * w / h)), maxSide, Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    return image.scaled(maxSide, int(std::lround(double(maxSide) * h / w)), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

// The inverse of the XPM branch in imageOf: what is written here must stay readable there. XPM is
// a text format, so it survives the trip through QString.
QString HXFieldDB::xpmText(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "XPM");
    return QString::fromUtf8(bytes);
}

void HXFieldDB::buildPixmapEditor() {
    outer_->setDirection(QBoxLayout::TopToBottom);
    editorImg_ = new legacy::HXPixmapView(this);
    editorImg_->setObjectName(QStringLiteral("editorImg"));
    editorImg_->setFocusPolicy(Qt::NoFocus);
    editorImg_->setSizePolicy(sizePolicy());
    // The view copies the widget's size limits before the widget's own minimum grows below. With a
    // minimum height of 100 and icons 22 high, the view keeps 100 and the widget asks for 123,
    // leaving room for the button row.
    editorImg_->setMinimumSize(minimumSize());
    editorImg_->setMaximumSize(maximumSize());
    editorImg_->setAutoScaled(true);
    const QSize icon = loadedIconSize();
    setMinimumHeight(icon.height() + minimumHeight() + 1);
    setMinimumWidth(icon.width() * 4);
    fieldRow_->removeWidget(pushButtonDB);
    fieldRow_->addWidget(editorImg_);
    textLabelDB->hide();
    // The buttons, their connections and the menu are made once; a second call would otherwise add
    // another row and connect the slots twice.
    if (!pbAux3_) {
        buttonRow_->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pbAux3_ = imageButton(this, "gtk-open.png", QStringLiteral("Abrir fichero de imagen"));
        pbAux4_ = imageButton(this, "gtk-paste.png", QStringLiteral("Pegar imagen desde el portapapeles"));
        pbAux_ = imageButton(this, "gtk-clear.png", QStringLiteral("Borrar imagen"));
        pbAux2_ = imageButton(this, "gtk-save.png", QStringLiteral("Guardar imagen como..."));
        for (QPushButton* b : {pbAux3_, pbAux4_, pbAux_, pbAux2_}) buttonRow_->addWidget(b);
        connect(pbAux3_, &QPushButton::clicked, this, &HXFieldDB::searchPixmap);
        connect(pbAux4_, &QPushButton::clicked, this, &HXFieldDB::setPixmapFromClipboard);
        connect(pbAux_, &QPushButton::clicked, this, &HXFieldDB::clearPixmap);
        auto* menu = new QMenu(pbAux2_);
        for (const char* entry : {"JPG", "XPM", "PNG", "BMP"}) {
            const QString e = QString::fromLatin1(entry);
            // The format name is captured by value because the action outlives the loop variable.
            menu->addAction(e, this, [this, e] { savePixmap(e); });
        }
        pbAux2_->setMenu(menu);
    }
    const HXFieldMetaDataPtr field = fieldMD();
    // Without a many-to-one relation F2 clicks the open button, which leads to searchPixmap, and
    // that button can take the focus.
    if (!field || !field->relationM1()) {
        connect(this, &HXFieldDB::keyF2Pressed, pbAux3_, [this] { pbAux3_->animateClick(); });
        pbAux3_->setFocusPolicy(Qt::StrongFocus);
    }
}

// Display only: the buffer is not written here, unlike in storeImage. A value that yields no image
// empties the view, so the picture of the previous record does not linger.
void HXFieldDB::showImageValue(const QVariant& v) {
    if (!editorImg_) return;
    const QImage img = imageOf(cursor_, v);
    if (img.isNull()) {
        editorImg_->clear();
        editorImg_->pixmap_ = QPixmap();
    } else {
        editorImg_->setPixmap(QPixmap::fromImage(img));
    }
}

// The common end of the setters: shows the image, then passes its XPM text to updateValue. It uses
// editorImg_ unchecked, so each caller must have tested it.
void HXFieldDB::storeImage(const QImage& image) {
    WaitCursor wait;
    editorImg_->setPixmap(QPixmap::fromImage(image));
    updateValue(xpmText(image));
}

// A file that cannot be loaded leaves both view and buffer as they were.
void HXFieldDB::setPixmap(const QString& fileName) {
    QImage img;
    if (!editorImg_ || !img.load(fileName)) return;
    storeImage(scaledToLimit(img, maxPixImages_));
}

// A width or height of 0 keeps the image's own size. Given both, it is stretched to exactly that
// size, ignoring proportions, and maxPixImages_ is not applied.
void HXFieldDB::setPixmapFromPixmap(const QImage& image, int width, int height) {
    if (!editorImg_ || image.isNull()) return;
    storeImage(width && height ? image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image);
}

void HXFieldDB::setPixmapFromClipboard() {
    const QImage img = QApplication::clipboard()->image();
    if (!editorImg_ || img.isNull()) return;
    storeImage(scaledToLimit(img, maxPixImages_));
}

// Reads the cursor's buffer, not the view, and yields a null image when there is no cursor or
// field.
QImage HXFieldDB::pixmap() {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("HXFieldDB.pixmap"), {}, QStringLiteral("None"));
    return cursor_ && fieldMD() ? imageOf(cursor_, cursor_->valueBuffer(fieldName_)) : QImage();
}

void HXFieldDB::clearPixmap() {
    if (!editorImg_) return;
    editorImg_->clear();
    editorImg_->pixmap_ = QPixmap();
    // Null is written only over a value that is not null, so clearing an empty field does not
    // touch the buffer.
    if (cursor_ && !cursor_->bufferIsNull(fieldName_)) cursor_->setValueBuffer(fieldName_, QVariant());
}

void HXFieldDB::searchPixmap() {
    const HXFieldMetaDataPtr field = fieldMD();
    if (!cursor_ || !editorImg_ || !field || field->type() != QLatin1String("pixmap")) return;
    const std::optional<QString> file = UserPrompt::get().getOpenFileName(
        this, QCoreApplication::translate("corvane", "Elegir archivo"), QString(), QStringLiteral("*"));
    // A cancelled dialog gives no name or an empty one; either way the current image stays.
    if (file && !file->isEmpty()) setPixmap(*file);
}

// The entry only shapes the suggested name and the dialog's filter: PNG gives imagen.png and
// *.png. The format written follows the suffix of the name finally chosen.
void HXFieldDB::savePixmap(const QString& entry) {
    if (!editorImg_) return;
    const QString ext = entry.toLower();
    const std::optional<QString> name = UserPrompt::get().getSaveFileName(
        this, QCoreApplication::translate("Corvane", "Guardar imagen como"), QStringLiteral("imagen.") + ext,
        QStringLiteral("*.") + ext);
    if (!name || name->isEmpty()) return;
    bool saved = false;
    {
        // The inner block ends the wait cursor before a failure opens its warning box.
        WaitCursor wait;
        saved = editorImg_->pixmap().save(*name);
    }
    if (!saved) {
        log().warning(QStringLiteral("HXFieldDB: no se pudo guardar %s"), *name);
        UserPrompt::get().warning(this, QCoreApplication::translate("Corvane", "Error"),
                                  QCoreApplication::translate("Corvane", "Error guardando fichero"));
    }
}

}  // namespace corvane
