/*
 * Turns the text of SVG attributes into Qt values: colours, lengths, transforms, polygons and
 * painter paths. Transforms, point lists and path data go through one small scanner, Numbers,
 * which moves forward over the text and tells where it stopped. In parsePath a command letter
 * decides how many numbers the scanner must deliver, then the switch appends to the path, with
 * elliptic arcs handed to arcTo. Besides lookup tables and regular expressions built at first use,
 * the readers keep nothing between calls.
 */
#include "reports/svgstyle.h"

#include <QHash>
#include <QRegularExpression>
#include <QVector>
#include <cmath>

#include "core/logging.h"

namespace corvane::svgstyle {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports.hxstylepainter")); }

// Reads the numbers of SVG number lists: "1.5-2e3,.5.5" is 1.5, -2000, 0.5, 0.5.
class Numbers {
public:
    explicit Numbers(const QString& s, int at = 0) : t_(&s), p_(at) {}
    int pos() const { return p_; }
    void skipSeparators() {
        while (p_ < t_->size() && ((*t_)[p_].isSpace() || (*t_)[p_] == ',')) ++p_;
    }
    bool atNumber() {
        skipSeparators();
        if (p_ >= t_->size()) return false;
        const QChar c = (*t_)[p_];
        return c.isDigit() || c == '-' || c == '+' || c == '.';
    }
    // Reads one number and moves past it. Without digits it returns false, leaves v alone and
    // steps back to the first character after the separators.
    bool next(double& v) {
        skipSeparators();
        const int start = p_;
        if (p_ < t_->size() && ((*t_)[p_] == '-' || (*t_)[p_] == '+')) ++p_;
        bool digits = false, dot = false;
        // A second dot ends the number, since lists may leave out the separator: "1.2.3" gives 1.2
        // and then 0.3.
        while (p_ < t_->size() && ((*t_)[p_].isDigit() || ((*t_)[p_] == '.' && !dot))) {
            if ((*t_)[p_] == '.') dot = true;
            else digits = true;
            ++p_;
        }
        // The exponent counts once a digit follows the e; in "2em" the scan stops at the e with
        // the value 2.
        if (digits && p_ < t_->size() && ((*t_)[p_] == 'e' || (*t_)[p_] == 'E')) {
            int q = p_ + 1;
            if (q < t_->size() && ((*t_)[q] == '-' || (*t_)[q] == '+')) ++q;
            if (q < t_->size() && (*t_)[q].isDigit()) {
                p_ = q;
                while (p_ < t_->size() && (*t_)[p_].isDigit()) ++p_;
            }
        }
        if (!digits) {
            p_ = start;
            return false;
        }
        v = t_->midRef(start, p_ - start).toDouble();
        return true;
    }

private:
    // Borrowed, not copied: the string has to outlive the scanner.
    const QString* t_;
    int p_;
};

double toRadians(double degrees) { return degrees * M_PI / 180.0; }

// One elliptic arc (endpoint form) as cubic pieces of at most 90 degrees each.
void arcTo(QPainterPath& path, QPointF from, double rx, double ry, double angle, bool large, bool sweep, QPointF to) {
    if (from == to) return;
    rx = std::abs(rx), ry = std::abs(ry);
    // A zero radius would divide by zero below, so the arc becomes a straight line.
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const double phi = toRadians(angle), c = std::cos(phi), s = std::sin(phi);
    const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    // Above 1 the radii are too small to span the chord and grow by the root of lambda. From (0,0)
    // to (10,0) with radii 2, x1 is -5, lambda is 25/4 and both radii become 5, a half circle.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After such growth num is zero up to rounding; the clamp keeps a slightly negative value from
    // turning the root into NaN.
    double k = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two ellipses can join the end points, their centres on opposite sides of the chord; the sign
    // of k picks the one the flags ask for.
    if (large == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = c * cx1 - s * cy1 + (from.x() + to.x()) / 2;
    const double cy = s * cx1 + c * cy1 + (from.y() + to.y()) / 2;
    const auto angleOf = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angleOf(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angleOf((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // atan2 answers within half a turn either way, so a turn against the sweep flag is swapped for
    // the other way round: -90 degrees with sweep set becomes 270.
    if (!sweep && delta > 0) delta -= 2 * M_PI;
    else if (sweep && delta < 0) delta += 2 * M_PI;
    // The small allowance keeps a quarter turn that rounding pushed just past 90 degrees in one
    // piece; 270 degrees give three.
    const int pieces = std::max(1, int(std::ceil(std::abs(delta) / (M_PI / 2) - 1e-9)));
    const double step = delta / pieces;
    // Length of the control handles as a share of the derivative, about 0.5523 for a quarter turn.
    // It takes the sign of step, so negative turns get their handles on the right side.
    const double t = 4.0 / 3.0 * std::tan(step / 4);
    const auto point = [&](double a) {
        return QPointF(cx + rx * std::cos(a) * c - ry * std::sin(a) * s, cy + rx * std::cos(a) * s + ry * std::sin(a) * c);
    };
    const auto derivative = [&](double a) {
        return QPointF(-rx * std::sin(a) * c - ry * std::cos(a) * s, -rx * std::sin(a) * s + ry * std::cos(a) * c);
    };
    double a = theta;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        // The last piece ends on the given point itself, so rounding leaves no gap before the next
        // segment.
        const QPointF p0 = point(a), p3 = i == pieces - 1 ? to : point(b);
        path.cubicTo(p0 + t * derivative(a), point(b) - t * derivative(b), p3);
        a = b;
    }
}

}  // namespace

QColor parseColor(const QString& text) {
    static const QHash<QString, QString> basic = {
        {"black", "#000000"}, {"silver", "#c0c0c0"}, {"gray", "#808080"},   {"white", "#ffffff"},
        {"maroon", "#800000"}, {"red", "#ff0000"},   {"purple", "#800080"}, {"fuchsia", "#ff00ff"},
        {"green", "#008000"}, {"lime", "#00ff00"},   {"olive", "#808000"},  {"yellow", "#ffff00"},
        {"navy", "#000080"},  {"blue", "#0000ff"},   {"teal", "#008080"},   {"aqua", "#00ffff"},
    };
    const QString t = text.trimmed();
    // The table is matched in lower case as written; other text falls through to QColor, which is
    // invalid when Qt can't read it.
    auto it = basic.constFind(t);
    if (it != basic.constEnd()) return QColor(*it);
    static const QRegularExpression rgb(QStringLiteral("^rgb\\s*\\((.*)\\)$"));
    const QRegularExpressionMatch m = rgb.match(t);
    if (m.hasMatch()) {
        const QStringList parts = m.captured(1).split(',');
        // Missing components stay 0 and the results are clamped: "rgb(100%,50%,300)" is 255, 127,
        // 255, as 127.5 loses its fraction.
        int v[3] = {0, 0, 0};
        for (int i = 0; i < 3 && i < parts.size(); ++i) {
            QString p = parts[i].trimmed();
            if (p.endsWith('%')) {
                p.chop(1);
                v[i] = int(p.toDouble() * 255 / 100);
            } else {
                v[i] = int(p.toDouble());
            }
            v[i] = std::clamp(v[i], 0, 255);
        }
        return QColor(v[0], v[1], v[2]);
    }
    return QColor(t);
}

double parseLen(const QString& text, const LengthContext& ctx, bool horizontal, bool* ok) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)\\s*([a-zA-Z%]*)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        log().warning(QStringLiteral("HXStylePainterPrivate::parseLen: couldn't parse %s"), text);
        if (ok) *ok = false;
        return 0;
    }
    double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (ok) *ok = true;
    if (unit.isEmpty() || unit == QLatin1String("px")) return v;
    if (unit == QLatin1String("em")) return v * ctx.fontPixelSize;
    if (unit == QLatin1String("ex")) return v * ctx.fontPixelSize / 2;
    if (unit == QLatin1String("%")) return v * (horizontal ? ctx.windowWidth : ctx.windowHeight) / 100;
    // Absolute units go by way of inches: at 96 dpi "2.54cm" is 96 and "12pt" is 16.
    if (unit == QLatin1String("cm")) return v * ctx.dpi / 2.54;
    if (unit == QLatin1String("mm")) return v * ctx.dpi / 25.4;
    if (unit == QLatin1String("in")) return v * ctx.dpi;
    if (unit == QLatin1String("pt")) return v * ctx.dpi / 72;
    if (unit == QLatin1String("pc")) return v * ctx.dpi / 6;
    log().warning(QStringLiteral("HXStylePainterPrivate::parseLen: Unknown unit %s"), unit);
    return v;
}

QTransform parseTransform(const QString& text) {
    static const QRegularExpression op(QStringLiteral("(translate|rotate|scale|matrix|skewX|skewY)\\s*\\(([^)]*)\\)"));
    QTransform t;
    for (auto it = op.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        const QString args = m.captured(2);
        QVector<double> a;
        Numbers n(args);
        double v = 0;
        while (n.next(v)) a << v;
        const auto at = [&](int i, double def) { return i < a.size() ? a[i] : def; };
        // Qt puts a new operation before those already in t, so the last one written meets the
        // points first: "translate(10,0) scale(2)" takes x = 1 to 12. The matrix case multiplies
        // from the left to keep that order.
        if (name == QLatin1String("translate")) t.translate(at(0, 0), at(1, 0));
        else if (name == QLatin1String("rotate")) t.rotate(at(0, 0));
        else if (name == QLatin1String("scale")) t.scale(at(0, 1), at(1, at(0, 1)));
        else if (name == QLatin1String("matrix") && a.size() == 6) t = QTransform(a[0], a[1], a[2], a[3], a[4], a[5]) * t;
        else if (name == QLatin1String("skewX")) t.shear(std::tan(toRadians(at(0, 0))), 0);
        else if (name == QLatin1String("skewY")) t.shear(0, std::tan(toRadians(at(0, 0))));
    }
    return t;
}

QPolygonF parsePoints(const QString& text) {
    // A point is added once both halves are read, so an odd number at the end is dropped: "1,2 3"
    // gives one point.
    QPolygonF out;
    Numbers n(text);
    double x = 0, y = 0;
    while (n.next(x) && n.next(y)) out << QPointF(x, y);
    return out;
}

// Runs one command per turn of the loop. cmd outlives the turn, so numbers without a letter repeat
// it; cur, start and ctrl are absolute even for lower-case commands.
bool parsePath(const QString& d, QPainterPath& path) {
    static const QHash<QChar, int> counts = {{'M', 2}, {'Z', 0}, {'L', 2}, {'H', 1}, {'V', 1},
                                             {'C', 6}, {'S', 4}, {'Q', 4}, {'T', 2}, {'A', 7}};
    Numbers n(d);
    QChar cmd;
    QPointF cur, start, ctrl;  // ctrl: last control point of C/S or Q/T
    QChar prev;
    int p = 0;
    for (;;) {
        n.skipSeparators();
        p = n.pos();
        if (p >= d.size()) return true;
        const QChar c = d[p];
        if (c.isLetter()) {
            if (!counts.contains(c.toUpper())) {
                log().warning(QStringLiteral("HXStylePainterPrivate::drawPath: Unknown command"));
                return false;
            }
            cmd = c;
            // The scanner restarts behind the letter. Without a letter it goes on where it stands
            // and the repeated command needs at least one number, so the loop always advances or
            // returns.
            n = Numbers(d, p + 1);
        } else if (cmd.isNull() || cmd.toUpper() == 'Z') {
            log().warning(QStringLiteral("HXStylePainterPrivate::drawPath: Unknown command"));
            return false;
        }
        const QChar up = cmd.toUpper();
        const bool rel = cmd.isLower();
        double a[7] = {0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < counts.value(up); ++i) {
            if (!n.next(a[i])) {
                log().warning(QStringLiteral("HXStylePainterPrivate::drawPath: Error parsing arguments"));
                return false;
            }
        }
        const QPointF base = rel ? cur : QPointF();
        const auto pt = [&](int i) { return base + QPointF(a[i], a[i + 1]); };
        // The last control point mirrored at the current point: cur (10,0) and ctrl (8,3) give
        // (12,-3).
        const QPointF reflected = 2 * cur - ctrl;
        switch (up.toLatin1()) {
        case 'M':
            cur = start = pt(0);
            path.moveTo(cur);
            cmd = rel ? 'l' : 'L';  // further pairs draw lines
            break;
        case 'Z':
            path.closeSubpath();
            // A relative command after Z counts from the start of the subpath.
            cur = start;
            break;
        case 'L': cur = pt(0); path.lineTo(cur); break;
        case 'H': cur.setX((rel ? cur.x() : 0) + a[0]); path.lineTo(cur); break;
        case 'V': cur.setY((rel ? cur.y() : 0) + a[0]); path.lineTo(cur); break;
        case 'C':
            ctrl = pt(2);
            path.cubicTo(pt(0), ctrl, pt(4));
            cur = pt(4);
            break;
        case 'S': {
            // The mirrored point serves after a curve of the same family; otherwise the current
            // point is the first control point.
            const QPointF c1 = prev == 'C' || prev == 'S' ? reflected : cur;
            ctrl = pt(0);
            path.cubicTo(c1, ctrl, pt(2));
            cur = pt(2);
            break;
        }
        case 'Q':
            ctrl = pt(0);
            path.quadTo(ctrl, pt(2));
            cur = pt(2);
            break;
        case 'T':
            ctrl = prev == 'Q' || prev == 'T' ? reflected : cur;
            path.quadTo(ctrl, pt(0));
            cur = pt(0);
            break;
        case 'A': {
            const QPointF to = base + QPointF(a[5], a[6]);
            arcTo(path, cur, a[0], a[1], a[2], a[3] != 0, a[4] != 0, to);
            cur = to;
            break;
        }
        }
        prev = up == 'M' ? QChar('M') : up;
        if (up != 'C' && up != 'S' && up != 'Q' && up != 'T') ctrl = cur;
    }
}

}  // namespace corvane::svgstyle
