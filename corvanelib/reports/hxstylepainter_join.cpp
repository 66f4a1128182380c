// Joining SVG page files into one style document.
#include <QFile>
#include <QSaveFile>
#include <QSet>

#include "core/decorators.h"
#include "core/xmltree.h"
#include "reports/hxstylepainter.h"

namespace corvane {

namespace {

// Gives elements without id their parent's id, "-" and their index; moves the
// offset of the first translating child up to its group (when the group has no
// transform of its own), leaving the children the difference.
void normalize(QDomElement e) {
    // The caller has already given e its id, so generated ids nest: the first child of "a" becomes
    // "a-0" and that one's second child "a-0-1".
    const QString id = e.attribute(QStringLiteral("id"));
    const bool group = e.tagName() == QLatin1String("g") && !e.hasAttribute(QStringLiteral("transform"));
    bool marked = false;
    QPointF offset;
    int index = 0;
    // The index counts every child, with or without an id, so a generated number is the child's
    // position.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement(), ++index) {
        if (!c.hasAttribute(QStringLiteral("id"))) c.setAttribute(QStringLiteral("id"), QStringLiteral("%1-%2").arg(id).arg(index));
        const QString text = c.attribute(QStringLiteral("transform")).trimmed();
        const bool translate = text.startsWith(QLatin1String("translate"));
        if (group && (translate || text.startsWith(QLatin1String("matrix")))) {
            const QTransform t = svgstyle::parseTransform(text);
            // The first transformed child fixes the offset for all: children at translate(10,20)
            // and translate(15,20) leave the group at translate(10,20) and themselves at (0,0) and
            // (5,0).
            if (!marked) {
                offset = QPointF(t.dx(), t.dy());
                e.setAttribute(QStringLiteral("transform"), QStringLiteral("translate(%1,%2)").arg(offset.x()).arg(offset.y()));
                marked = true;
            }
            const double dx = t.dx() - offset.x(), dy = t.dy() - offset.y();
            // Taking the offset off the translation alone is enough for a matrix too, because the
            // group's translation acts after the child's linear part.
            c.setAttribute(QStringLiteral("transform"),
                           translate ? QStringLiteral("translate(%1,%2)").arg(dx).arg(dy)
                                     : QStringLiteral("matrix(%1,%2,%3,%4,%5,%6)")
                                           .arg(t.m11()).arg(t.m12()).arg(t.m21()).arg(t.m22()).arg(dx).arg(dy));
        }
        // Comes after the child's id and transform are settled, since the next level reads both.
        normalize(c);
    }
}

// The first page that opens supplies the prolog and the root element; later ones add only their
// top-level children. A page that cannot be opened is passed over, one that does not parse ends
// the work with false before anything is written.
bool joinPages(const QString& fileName, const QStringList& fileNames) {
    QDomDocument result;
    QDomElement root;
    QSet<QString> seen;
    for (const QString& page : fileNames) {
        QFile f(page);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QDomDocument doc;
        if (!setDomContent(doc, QString::fromUtf8(f.readAll()))) return false;
        if (root.isNull()) {
            // A shallow clone starts without children, so the nodes around the root are copied one
            // by one. importNode() is needed because a DOM node belongs to its document.
            result = doc.cloneNode(false).toDocument();
            for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling())
                if (!n.isElement()) result.appendChild(result.importNode(n, true));
            root = result.importNode(doc.documentElement(), false).toElement();
            result.appendChild(root);
        }
        int index = 0;
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++index) {
            if (!e.hasAttribute(QStringLiteral("id")))
                e.setAttribute(QStringLiteral("id"),
                               QStringLiteral("%1-%2").arg(doc.documentElement().attribute(QStringLiteral("id"))).arg(index));
            const QString id = e.attribute(QStringLiteral("id"));
            // An element whose id came with an earlier page is left out, so what pages repeat
            // under one id appears once.
            if (seen.contains(id)) continue;
            seen.insert(id);
            normalize(e);
            root.appendChild(result.importNode(e, true));
        }
    }
    // The list was empty or no page could be opened.
    if (root.isNull()) return false;
    root.setAttribute(QStringLiteral("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing file untouched.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(result.toByteArray(1));
    return out.commit();
}

}  // namespace

bool HXStylePainter::normalizeSVGFile(const QString& fileName, const QStringList& fileNames) {
    return CORVANE_MARK(BetaImplementation, [&] { return joinPages(fileName, fileNames); }, this, fileName, fileNames);
}

}  // namespace corvane
