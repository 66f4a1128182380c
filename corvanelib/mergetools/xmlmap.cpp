/*
 * Converts between XML and lines that show an element's depth as a run of slashes. On the way out
 * the elements are taken from the flat node list, leaving out comments, declaration and doctype,
 * and a stack supplies the closing lines. On the way back the number of slashes alone decides
 * which elements to close before the next one opens. Element texts pass through the pair of
 * literal functions, which keeps line breaks out of the line form.
 */
#include "mergetools/xmlmap.h"

#include "mergetools/toolopts.h"
#include "mergetools/xmlnodes.h"

#include <QRegularExpression>

namespace corvane::merge {

QString quoteLiteral(const QString& s)
{
    return pyRepr(s);
}

bool unquoteLiteral(const QString& literal, QString* out)
{
    // A single quote character would otherwise pass as both the opening and the closing one.
    if (literal.size() < 2) return false;
    const QChar q = literal[0];
    if ((q != '\'' && q != '"') || literal.back() != q) return false;
    QString r;
    for (int k = 1; k < literal.size() - 1; ++k) {
        QChar c = literal[k];
        if (c != '\\') {
            r += c;
            continue;
        }
        // A backslash right before the closing quote has nothing to escape, so the literal is
        // refused.
        if (++k >= literal.size() - 1) return false;
        c = literal[k];
        switch (c.unicode()) {
        case 'n': r += '\n'; break;
        case 'r': r += '\r'; break;
        case 't': r += '\t'; break;
        case 'x': {
            bool ok = false;
            // Takes two hex digits: \x07 gives character 7. If the literal ends too soon, the
            // closing quote falls into these two characters and the conversion fails.
            const uint u = literal.mid(k + 1, 2).toUInt(&ok, 16);
            if (!ok) return false;
            r += QChar(u);
            k += 2;
            break;
        }
        default: r += c;
        }
    }
    *out = r;
    return true;
}

QByteArray xmlToMap(const QByteArray& xml, QString* error)
{
    QString message;
    QList<XmlNode> nodes;
    if (!readXmlNodes(xml, parserEncoding(sniffEncoding(xml, &message)), &nodes, error)) return QByteArray();
    QList<XmlNode> elements;
    for (const XmlNode& n : nodes)
        if (!n.tag.startsWith('#') && !n.tag.startsWith('?') && !n.tag.startsWith('!')) elements << n;
    QString out;
    QList<const XmlNode*> open;  // elements with children still to close
    // Closes the open elements at this depth or deeper, innermost first.
    auto closeTo = [&](int depth) {
        while (!open.isEmpty() && open.last()->depth >= depth) {
            const XmlNode* e = open.takeLast();
            out += QString(e->depth, '/') + e->tag + QStringLiteral(";\n");
        }
    };
    for (int k = 0; k < elements.size(); ++k) {
        const XmlNode& e = elements[k];
        closeTo(e.depth);
        QString line = QString(e.depth, '/') + e.tag;
        for (const auto& [name, value] : e.attrs) line += '&' + name + '=' + value.toString();
        if (!e.text.isEmpty()) line += '(' + quoteLiteral(e.text) + ')';
        out += line + '\n';
        // An element gets a closing line if the next one is deeper, which means it has children.
        // The pointer refers into `elements`, so that list must not change during the loop.
        if (k + 1 < elements.size() && elements[k + 1].depth > e.depth) open << &e;
    }
    closeTo(0);
    return out.toUtf8();
}

namespace {

QString esc(QString s, bool attr)
{
    // Ampersands first, or those of the new entities would be escaped again.
    s.replace('&', QLatin1String("&amp;"));
    s.replace('<', QLatin1String("&lt;"));
    if (attr) s.replace('"', QLatin1String("&quot;"));
    return s;
}

}  // namespace

QByteArray mapToXml(const QByteArray& map, QString* error)
{
    // A value runs to the next "&name=" or to the text, so "&" and "(" may
    // appear inside values (menu accelerators such as "&Agenda").
    static const QRegularExpression lineRe(
        QStringLiteral("^(/*)(\\w+)((?:&[\\w:.-]+=.*?)*)(?:\\((['\"].*['\"])\\))?$"),
        QRegularExpression::UseUnicodePropertiesOption);
    // In &text=&Agenda&name=x the value of text is &Agenda, because no "=" follows that word, and
    // name is x.
    static const QRegularExpression attrRe(QStringLiteral("&([\\w:.-]+)=(.*?)(?=&[\\w:.-]+=|$)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    QStringList open;
    // Each end tag is followed by a line break and the indent for the level it returns to. An
    // element a holding b comes out as <a><b></b>, then a new line with 4 spaces and </a>.
    auto closeTo = [&](int depth) {
        while (open.size() > depth) {
            const QString tag = open.takeLast();
            out += QStringLiteral("</") + tag + QStringLiteral(">\n") + QString(open.size() * 4, ' ');
        }
    };
    for (QString line : QString::fromUtf8(map).split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() || line.endsWith(';')) continue;
        const auto m = lineRe.match(line);
        QString text;
        if (!m.hasMatch() || (m.capturedLength(4) && !unquoteLiteral(m.captured(4), &text))) {
            *error = QStringLiteral("error: %1").arg(line);
            return QByteArray();
        }
        const int depth = m.capturedLength(1);
        closeTo(depth);
        // closeTo() has cut the stack to at most `depth` entries, so a difference means that a
        // level was skipped, such as a first line that starts with a slash.
        if (depth != open.size()) {
            *error = QStringLiteral("error: %1 %2").arg(depth).arg(open.size());
            return QByteArray();
        }
        QString tag = '<' + m.captured(2);
        // The line has matched as a whole by now, so this just takes the attribute part to pieces.
        auto it = attrRe.globalMatch(m.captured(3));
        while (it.hasNext()) {
            const auto a = it.next();
            tag += QStringLiteral(" %1=\"%2\"").arg(a.captured(1), esc(a.captured(2), true));
        }
        out += tag + '>' + esc(text, false);
        open << m.captured(2);
    }
    closeTo(0);
    return out.toUtf8();
}

}  // namespace corvane::merge
