// The predecessor's recorded-picture object: a QPicture with its own painter
// (or one handed over). Every operation logs "WARN: Beta impl."; painter
// operations act only while the painter is active and otherwise answer a
// default. No working road of the reports draws with it.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPicture>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>

class QPainter;

namespace corvane {

// Apart from the enums this is a recorder around one QPicture: begin() opens the painter, the
// drawing calls go into the recording, end() closes it, and the play methods replay the result
// elsewhere. A QPicture is complete only once its painter has ended, so replaying belongs after
// end().
class HXPicture : public QObject {
    Q_OBJECT
public:
    // The numbers are those of Qt::PenStyle, MPenStyle (15) being its mask. setPen() takes the
    // style as a plain int, so renumbering would change what existing callers draw.
    enum PenStyle { NoPen = 0, SolidLine = 1, DashLine = 2, DotLine = 3, DashDotLine = 4, DashDotDotLine = 5, MPenStyle = 15 };
    // These also agree with Qt::BrushStyle: CustomPattern (24) has the number of
    // Qt::TexturePattern, and the gap from 15 to 23 is where Qt keeps its gradients.
    enum BrushStyle {
        NoBrush = 0, SolidPattern = 1, Dense1Pattern = 2, Dense2Pattern = 3, Dense3Pattern = 4, Dense4Pattern = 5,
        Dense5Pattern = 6, Dense6Pattern = 7, Dense7Pattern = 8, HorPattern = 9, VerPattern = 10, CrossPattern = 11,
        BDiagPattern = 12, FDiagPattern = 13, DiagCrossPattern = 14, CustomPattern = 24
    };
    enum BGMode { TransparentMode = 0, OpaqueMode = 1 };
    // Unlike the pen and brush styles, these numbers are not Qt's: OrROP is 1, while 1 in
    // QPainter::CompositionMode is DestinationOver, so a plain cast picks the wrong mode. Values
    // 3, 7 and 15 each carry two names; a switch listing both names of a pair does not compile.
    enum RasterOp {
        CopyROP = 0, OrROP = 1, XorROP = 2, NotAndROP = 3, EraseROP = 3, NotCopyROP = 4, NotOrROP = 5, NotXorROP = 6,
        AndROP = 7, NotEraseROP = 7, NotROP = 8, ClearROP = 9, SetROP = 10, NopROP = 11, AndNotROP = 12,
        OrNotROP = 13, NandROP = 14, NorROP = 15, LastROP = 15
    };
    enum CoordinateMode { CoordDevice = 0, CoordPainter = 1 };
    // The order differs from Qt::LayoutDirection, where 0 is left-to-right and 2 is automatic, so
    // a value needs translating, not casting.
    enum TextDirection { Auto = 0, RTL = 1, LTR = 2 };
    enum Alignment { AlignAuto = 0 };

    // A lone HXPicture* argument selects the sharing constructor below, as the exact type wins
    // over the conversion to QObject*. To use an HXPicture merely as parent, cast it to QObject*
    // first.
    explicit HXPicture(QObject* parent = nullptr);
    // Shares the other's recording.
    explicit HXPicture(HXPicture* other, QObject* parent = nullptr);
    explicit HXPicture(const QPicture& picture, QObject* parent = nullptr, const QString& name = QString());
    // Records with the given painter (ended by end() only when it was inactive here).
    HXPicture(QPainter* painter, QObject* parent, const QString& name = QString());
    ~HXPicture() override;

    void begin();
    void end();
    QPicture* picture() const;
    void setPicture(const QPicture& picture);
    bool isNull() const;
    bool load(const QString& fileName);
    bool save(const QString& fileName);
    void setBoundingRect(const QRect& r);
    QRect boundingRect() const;
    void cleanup();
    bool play(QPainter* painter);
    QPixmap* playOnPixmap(QPixmap* pixmap);
    HXPicture* playOnPicture(HXPicture* target);

    bool isActive() const;
    void flush();
    void savePainter();
    void restorePainter();
    QFont font() const;
    void setFont(const QFont& font);
    // In Qt a pen of width 0 is cosmetic: one pixel wide at whatever scale is set.
    void setPen(const QColor& color, int width = 0, int style = SolidLine);
    void setBrush(const QColor& color, int style = SolidPattern);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    int backgroundMode() const;
    void setBackgroundMode(int mode);
    int rasterOp() const;
    void setRasterOp(int op);
    QPoint brushOrigin() const;
    void setBrushOrigin(int x, int y);
    QRect window() const;
    void setWindow(int x, int y, int w, int h);
    QRect viewport() const;
    void setViewport(int x, int y, int w, int h);
    // QPainter transformations accumulate, each working in the system the earlier ones left: after
    // scale(2, 2), translate(10, 0) moves by 20 units of the outer system. Swapping two calls
    // therefore changes the drawing.
    void scale(double sx, double sy);
    void shear(double sh, double sv);
    void rotate(double a);
    void translate(double dx, double dy);
    double translationX() const;
    double translationY() const;
    void setClipping(bool on);
    bool hasClipping() const;
    void setClipRect(int x, int y, int w, int h);
    void drawLine(int x1, int y1, int x2, int y2);
    void drawPoint(int x, int y);
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void drawRect(int x, int y, int w, int h);
    void drawWinFocusRect(int x, int y, int w, int h);
    void drawRoundRect(int x, int y, int w, int h, int xRnd = 25, int yRnd = 25);
    void drawEllipse(int x, int y, int w, int h);
    // QPainter counts arc angles in sixteenths of a degree, so a quarter circle is 1440 there,
    // whereas its rotate() takes whole degrees.
    void drawArc(int x, int y, int w, int h, int a, int alen);
    void drawPie(int x, int y, int w, int h, int a, int alen);
    void drawChord(int x, int y, int w, int h, int a, int alen);
    void drawPixmap(int x, int y, const QPixmap& pixmap, int sx = 0, int sy = 0, int sw = -1, int sh = -1);
    void drawTiledPixmap(int x, int y, int w, int h, const QPixmap& pixmap, int sx = 0, int sy = 0);
    void drawPicture(int x, int y, HXPicture* picture);
    void fillRect(int x, int y, int w, int h, const QColor& color);
    void eraseRect(int x, int y, int w, int h);
    void drawText(int x, int y, const QString& text);

private:
    QPainter* active() const;
    // Shared ownership lets an HXPicture built from another outlive it: the recording goes when
    // its last holder releases it.
    std::shared_ptr<QPicture> pic_;
    QPainter* painter_ = nullptr;
    // A raw pointer does not show who owns the painter, so this flag has to. Deleting one that was
    // handed over would destroy the caller's object.
    bool ownPainter_ = true;
    // Has to be noted on arrival: once the painter is recording, isActive() no longer shows how it
    // came in. One that arrived active is in the middle of the caller's painting, which an end()
    // here would cut short.
    bool outsideWasInactive_ = false;
    int rasterOp_ = CopyROP;
    // QPainter keeps no pen position, so a moveTo() followed by lineTo() needs a point remembered
    // between the calls; a fresh QPoint is (0, 0).
    QPoint current_;
};

}  // namespace corvane
