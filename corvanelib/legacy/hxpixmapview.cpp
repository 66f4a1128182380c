/*
 * Keeps the full-size image in pixmap_ and shows the label either that image or a copy scaled from
 * it. setPixmap, setAutoScaled and the label's resize events, caught by eventFilter, all end in
 * rescale, which starts again from the kept image, so repeated resizing does not degrade it.
 * previewUrl loads a local file and hands the result to setPixmap. On a remote desktop setPixmap
 * posts an event and leaves the local label and pixmap_ untouched.
 */
#include "legacy/hxpixmapview.h"

#include "dgi/remoteevents.h"
#include "legacy/fieldeditorowner.h"
#include "legacy/qlabel.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>

namespace corvane {
namespace legacy {

namespace {

// A wait cursor for its scope, when there is a screen to show it on.
struct WaitCursor {
    // Decided once, so setting and restoring the cursor stay paired; under a plain
    // QCoreApplication the cast gives null and both are skipped.
    bool on = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    WaitCursor() {
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (on) QApplication::restoreOverrideCursor();
    }
};

}  // namespace

HXPixmapView::HXPixmapView(QWidget* parent) : ::QScrollArea(parent), _parent(parent) {
    auto* holder = new QWidget;
    lay_ = new QHBoxLayout(holder);
    lay_->setContentsMargins(0, 2, 0, 2);
    pixmapView_ = new QLabel(holder);
    pixmapView_->setAlignment(Qt::AlignCenter);
    pixmapView_->installEventFilter(this);
    lay_->addWidget(pixmapView_);
    setWidget(holder);
    // The holder follows the viewport's size, so the label's own size tells rescale how much room
    // there is.
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("QScrollArea { border: 1px solid darkgray; border-radius: 3px; }"));
}

void HXPixmapView::setPixmap(const QPixmap& pixmap) {
    if (remoteDesktop()) {
        const HXFieldEditorOwner* owner = fieldEditorOwner(_parent);
        postRemoteEvent(_parent, QStringLiteral("setPixmap"), owner ? owner->editorFieldValue() : QVariant());
        return;
    }
    WaitCursor wait;
    pixmap_ = pixmap;
    pixmapView_->clear();
    pixmapView_->setPixmap(pixmap_);
    rescale();
    pixmapView_->repaint();
}

void HXPixmapView::setAutoScaled(bool on) {
    autoScaled_ = on;
    // A fitted image must not make the label grow, or it would never shrink.
    pixmapView_->setSizePolicy(on ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                               on ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    rescale();
}

void HXPixmapView::clear() { pixmapView_->clear(); }

void HXPixmapView::previewUrl(const QUrl& url) {
    if (!url.isLocalFile()) return;
    const QString path = url.toLocalFile();
    if (path == path_) return;
    path_ = path;
    // An unreadable file gives a null image and then a null pixmap, which setPixmap shows as an
    // empty label.
    const QImage image(path);
    QPixmap pixmap;
    {
        WaitCursor wait;
        pixmap = QPixmap::fromImage(image);
    }
    setPixmap(pixmap);
}

bool HXPixmapView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pixmapView_ && event->type() == QEvent::Resize) rescale();
    return ::QScrollArea::eventFilter(watched, event);
}

void HXPixmapView::rescale() {
    // Setting the label's pixmap can resize it and lead back here through eventFilter; the flag
    // stops that recursion.
    if (pixmap_.isNull() || rescaling_) return;
    rescaling_ = true;
    const QSize box = pixmapView_->size();
    const QSize current = pixmapView_->pixmap(Qt::ReturnByValue).size();
    QPixmap image = pixmap_;
    if (autoScaled_) {
        const bool larger = pixmap_.height() > box.height() || pixmap_.width() > box.width();
        const bool smaller = pixmap_.height() < current.height() || pixmap_.width() < current.width();
        // An 800x600 image in a 400x400 label is scaled to 400x300, while a 100x80 one newly set
        // there keeps its size. An empty box is left out because scaling to it would give a null
        // pixmap.
        if ((larger || smaller) && !box.isEmpty())
            image = pixmap_.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    pixmapView_->setPixmap(image);
    rescaling_ = false;
}

}  // namespace legacy
}  // namespace corvane
