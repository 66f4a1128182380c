/*
 * Records drawing commands into a QPicture and plays them back on a painter, a pixmap or another
 * picture. begin() opens a painter on the picture, and the drawing and state calls after it go
 * through active(), which makes them do nothing while that painter is closed; getters of painter
 * state then return a default. The object itself keeps a current point for line drawing and a
 * raster operation. The picture is held by shared pointer, so an object built from another one
 * uses the same picture.
 */
#include "reports/hxpicture.h"

#include <QPainter>

#include "core/decorators.h"

// Every operation runs under the Beta marker.
#define BETA(...) CORVANE_MARK(BetaImplementation, [&] { __VA_ARGS__; }, this)
// A return inside the body leaves only the lambda; this outer return passes its result on. The
// lambda's type is deduced, so all its returns must have one type, which is why null pointers are
// cast below.
#define BETA_R(...) return CORVANE_MARK(BetaImplementation, [&] { __VA_ARGS__; }, this)

namespace corvane {

HXPicture::HXPicture(QObject* parent) : QObject(parent), pic_(std::make_shared<QPicture>()), painter_(new QPainter) {}

// Shares the other object's picture but not its painter, so a change of contents through one shows
// in both. A null other gives a new empty picture.
HXPicture::HXPicture(HXPicture* other, QObject* parent)
    : QObject(parent), pic_(other ? other->pic_ : std::make_shared<QPicture>()), painter_(new QPainter) {}

HXPicture::HXPicture(const QPicture& picture, QObject* parent, const QString& name)
    : QObject(parent), pic_(std::make_shared<QPicture>(picture)), painter_(new QPainter) {
    setObjectName(name);
}

HXPicture::HXPicture(QPainter* painter, QObject* parent, const QString& name)
    : QObject(parent), pic_(std::make_shared<QPicture>()), painter_(painter ? painter : new QPainter),
      ownPainter_(!painter) {
    setObjectName(name);
    // Remembers whether the caller's painter still had to be started, since end() may close it
    // only then. One that is already active keeps drawing on its own device, and begin() leaves it
    // alone.
    outsideWasInactive_ = painter && !painter->isActive();
}

HXPicture::~HXPicture() {
    if (ownPainter_) {
        // pic_ is still alive here, so an open recording can be finished before the painter goes.
        if (painter_->isActive()) painter_->end();
        delete painter_;
    }
}

QPainter* HXPicture::active() const { return painter_ && painter_->isActive() ? painter_ : nullptr; }

void HXPicture::begin() { BETA(if (!painter_->isActive()) painter_->begin(pic_.get())); }
void HXPicture::end() {
    BETA(if (painter_->isActive() && (ownPainter_ || outsideWasInactive_)) painter_->end());
}
QPicture* HXPicture::picture() const { BETA_R(return pic_.get()); }
// Assigns into the shared picture instead of replacing the pointer, so objects sharing it see the
// new contents too.
void HXPicture::setPicture(const QPicture& picture) { BETA(*pic_ = picture); }
bool HXPicture::isNull() const { BETA_R(return pic_->isNull()); }
bool HXPicture::load(const QString& fileName) { BETA_R(return pic_->load(fileName)); }
bool HXPicture::save(const QString& fileName) { BETA_R(return pic_->save(fileName)); }
void HXPicture::setBoundingRect(const QRect& r) { BETA(pic_->setBoundingRect(r)); }
QRect HXPicture::boundingRect() const { BETA_R(return pic_->boundingRect()); }
void HXPicture::cleanup() { BETA(*pic_ = QPicture()); }
bool HXPicture::play(QPainter* painter) { BETA_R(return painter && pic_->play(painter)); }

// Recording has to stop before the picture can be read, so the painter is ended and the contents
// copied. After playing them, a new recording starts empty, and the copy is drawn in first so that
// later commands add to it. The painter is active afterwards even if it was not before, with pen,
// font and other settings back at their defaults.
QPixmap* HXPicture::playOnPixmap(QPixmap* pixmap) {
    BETA_R(if (!pixmap) return static_cast<QPixmap*>(nullptr);
           if (painter_->isActive()) painter_->end();
           const QPicture copy = *pic_;
           {
               QPainter p(pixmap);
               p.setClipRect(pixmap->rect());
               p.drawPicture(0, 0, copy);
           }
           *pic_ = QPicture();
           painter_->begin(pic_.get());
           painter_->drawPicture(0, 0, copy);
           return pixmap);
}

// Works like playOnPixmap(), with the target's picture as the device. Painting on it starts a new
// recording there, so its former contents are replaced; its own painter must not be active, as Qt
// allows one painter at a time on a device.
HXPicture* HXPicture::playOnPicture(HXPicture* target) {
    BETA_R(if (!target) return static_cast<HXPicture*>(nullptr);
           if (painter_->isActive()) painter_->end();
           const QPicture copy = *pic_;
           {
               QPainter p(target->pic_.get());
               p.drawPicture(0, 0, copy);
           }
           *pic_ = QPicture();
           painter_->begin(pic_.get());
           painter_->drawPicture(0, 0, copy);
           return target);
}

bool HXPicture::isActive() const { BETA_R(return active() != nullptr); }
void HXPicture::flush() { BETA((void)0); }
// Covers only the painter's state; the current point and the raster operation live in this object
// and are not restored.
void HXPicture::savePainter() { BETA(if (QPainter* p = active()) p->save()); }
void HXPicture::restorePainter() { BETA(if (QPainter* p = active()) p->restore()); }
QFont HXPicture::font() const { BETA_R(return active() ? active()->font() : QFont()); }
void HXPicture::setFont(const QFont& font) { BETA(if (QPainter* p = active()) p->setFont(font)); }
void HXPicture::setPen(const QColor& color, int width, int style) {
    BETA(if (QPainter* p = active()) p->setPen(QPen(QBrush(color), width, Qt::PenStyle(style))));
}
void HXPicture::setBrush(const QColor& color, int style) {
    BETA(if (QPainter* p = active()) p->setBrush(QBrush(color, Qt::BrushStyle(style))));
}
QColor HXPicture::backgroundColor() const { BETA_R(return active() ? active()->background().color() : QColor()); }
void HXPicture::setBackgroundColor(const QColor& color) { BETA(if (QPainter* p = active()) p->setBackground(color)); }
int HXPicture::backgroundMode() const { BETA_R(return active() ? int(active()->backgroundMode()) : int(OpaqueMode)); }
void HXPicture::setBackgroundMode(int mode) { BETA(if (QPainter* p = active()) p->setBackgroundMode(Qt::BGMode(mode))); }
int HXPicture::rasterOp() const { BETA_R(return active() ? rasterOp_ : int(NotROP)); }
void HXPicture::setRasterOp(int op) { BETA(if (active()) rasterOp_ = op); }
QPoint HXPicture::brushOrigin() const { BETA_R(return active() ? active()->brushOrigin() : QPoint()); }
void HXPicture::setBrushOrigin(int x, int y) { BETA(if (QPainter* p = active()) p->setBrushOrigin(x, y)); }
QRect HXPicture::window() const { BETA_R(return active() ? active()->window() : QRect()); }
void HXPicture::setWindow(int x, int y, int w, int h) { BETA(if (QPainter* p = active()) p->setWindow(x, y, w, h)); }
QRect HXPicture::viewport() const { BETA_R(return active() ? active()->viewport() : QRect()); }
void HXPicture::setViewport(int x, int y, int w, int h) { BETA(if (QPainter* p = active()) p->setViewport(x, y, w, h)); }
void HXPicture::scale(double sx, double sy) { BETA(if (QPainter* p = active()) p->scale(sx, sy)); }
void HXPicture::shear(double sh, double sv) { BETA(if (QPainter* p = active()) p->shear(sh, sv)); }
void HXPicture::rotate(double a) { BETA(if (QPainter* p = active()) p->rotate(a)); }
void HXPicture::translate(double dx, double dy) { BETA(if (QPainter* p = active()) p->translate(dx, dy)); }
// Read from the combined transform: scale(2, 2) followed by translate(10, 0) gives 20, not 10.
double HXPicture::translationX() const { BETA_R(return active() ? active()->worldTransform().dx() : 0.0); }
double HXPicture::translationY() const { BETA_R(return active() ? active()->worldTransform().dy() : 0.0); }
void HXPicture::setClipping(bool on) { BETA(if (QPainter* p = active()) p->setClipping(on)); }
bool HXPicture::hasClipping() const { BETA_R(return active() && active()->hasClipping()); }
void HXPicture::setClipRect(int x, int y, int w, int h) { BETA(if (QPainter* p = active()) p->setClipRect(x, y, w, h)); }
void HXPicture::drawLine(int x1, int y1, int x2, int y2) { BETA(if (QPainter* p = active()) p->drawLine(x1, y1, x2, y2)); }
void HXPicture::drawPoint(int x, int y) { BETA(if (QPainter* p = active()) p->drawPoint(x, y)); }
void HXPicture::moveTo(int x, int y) { BETA(if (active()) current_ = QPoint(x, y)); }
void HXPicture::lineTo(int x, int y) {
    BETA(if (QPainter* p = active()) {
        // Draws from the last point and then moves it on, so moveTo(0, 0), lineTo(10, 0),
        // lineTo(10, 5) gives two joined lines.
        p->drawLine(current_, QPoint(x, y));
        current_ = QPoint(x, y);
    });
}
void HXPicture::drawRect(int x, int y, int w, int h) { BETA(if (QPainter* p = active()) p->drawRect(x, y, w, h)); }
void HXPicture::drawWinFocusRect(int x, int y, int w, int h) {
    BETA(if (QPainter* p = active()) {
        // Setting the dotted style replaces the caller's whole pen, so the state is saved around
        // it; the current brush still fills the rectangle.
        p->save();
        p->setPen(Qt::DotLine);
        p->drawRect(x, y, w, h);
        p->restore();
    });
}
void HXPicture::drawRoundRect(int x, int y, int w, int h, int xRnd, int yRnd) {
    // The roundings are percentages of half the side: 25 on a width of 200 gives a radius of 25.
    BETA(if (QPainter* p = active()) p->drawRoundedRect(QRectF(x, y, w, h), xRnd, yRnd, Qt::RelativeSize));
}
void HXPicture::drawEllipse(int x, int y, int w, int h) { BETA(if (QPainter* p = active()) p->drawEllipse(x, y, w, h)); }
// Angles are in sixteenths of a degree, counted anticlockwise from three o'clock: 1440 is a
// quarter turn. The same holds for drawPie() and drawChord().
void HXPicture::drawArc(int x, int y, int w, int h, int a, int alen) {
    BETA(if (QPainter* p = active()) p->drawArc(x, y, w, h, a, alen));
}
void HXPicture::drawPie(int x, int y, int w, int h, int a, int alen) {
    BETA(if (QPainter* p = active()) p->drawPie(x, y, w, h, a, alen));
}
void HXPicture::drawChord(int x, int y, int w, int h, int a, int alen) {
    BETA(if (QPainter* p = active()) p->drawChord(x, y, w, h, a, alen));
}
void HXPicture::drawPixmap(int x, int y, const QPixmap& pixmap, int sx, int sy, int sw, int sh) {
    BETA(if (QPainter* p = active()) p->drawPixmap(x, y, pixmap, sx, sy, sw, sh));
}
void HXPicture::drawTiledPixmap(int x, int y, int w, int h, const QPixmap& pixmap, int sx, int sy) {
    BETA(if (QPainter* p = active()) p->drawTiledPixmap(x, y, w, h, pixmap, sx, sy));
}
void HXPicture::drawPicture(int x, int y, HXPicture* picture) {
    BETA(if (QPainter* p = active()) if (picture && !picture->pic_->isNull()) p->drawPicture(x, y, *picture->pic_));
}
void HXPicture::fillRect(int x, int y, int w, int h, const QColor& color) {
    BETA(if (QPainter* p = active()) p->fillRect(x, y, w, h, color));
}
// Fills with the painter's background brush, so setBackgroundColor() decides the colour.
void HXPicture::eraseRect(int x, int y, int w, int h) { BETA(if (QPainter* p = active()) p->eraseRect(x, y, w, h)); }
void HXPicture::drawText(int x, int y, const QString& text) { BETA(if (QPainter* p = active()) p->drawText(x, y, text)); }

}  // namespace corvane
