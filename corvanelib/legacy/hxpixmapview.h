// The image field's view: a label in a scroll area, the image shown unscaled
// or, auto-scaled, fitted to the label with its aspect ratio.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>

class QHBoxLayout;

namespace corvane {
namespace legacy {

class QLabel;

class HXPixmapView : public ::QScrollArea {
    Q_OBJECT
public:
    Q_INVOKABLE explicit HXPixmapView(QWidget* parent = nullptr);

    // Keeps the image and shows it; on a remote desktop posts "setPixmap"
    // with the owner's field value instead.
    void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const { return pixmap_; }
    void setAutoScaled(bool on);
    // Clears the label; the kept image stays.
    void clear();
    // Shows the image of a local file; the path previewed last is not read again.
    void previewUrl(const QUrl& url);

    QPixmap pixmap_;
    QLabel* pixmapView_ = nullptr;
    QHBoxLayout* lay_ = nullptr;
    bool autoScaled_ = false;
    QString path_;
    QPointer<QWidget> _parent;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rescale();
    bool rescaling_ = false;
};

}  // namespace legacy
}  // namespace corvane
