/*
 * Prints a SimpleTree in three developer forms: XML, a sorted list of hashes, and YAML. Printer
 * renders nodes recursively and notes a HashLine for each one it renders in full, so the hash list
 * is the XML rendering with its text thrown away and must be asked for after element() has run.
 * YAML has its own recursive writer. A tree without a root gives an empty string in all three.
 */
#include "qs/qsdevoutput.h"

#include "qs/qsgrammar.h"

#include <QCryptographicHash>
#include <algorithm>
#include <tuple>

namespace corvane::qs {

namespace {

// Bounds the recursion of element(); yamlNode() derives a larger limit from it.
constexpr int kMaxPrintDepth = 50;

// Escapes the five XML special characters in one pass, so the '&' of an entity just written is not
// escaped again.
QString escapeAttr(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

struct HashLine {
    int depth;
    QString hash;
    int start;
    int end;
    QString kindName;  // kind ":" name
    // Counted in characters of the QString, not in UTF-8 bytes.
    int length;        // of the inner text
};

// Keeps only a reference to the tree, which must outlive the printer.
class Printer {
public:
    explicit Printer(const SimpleTree& t) : t_(t) {}

    // The first ID of a node, looking into children of the same kind.
    QString nodeId(int nodeIndex) const
    {
        // Direct ID tokens are tried first, so one wins even if a child of the same kind stands
        // before it. Without any ID the result is empty and element() writes no id attribute.
        const SimpleTree::Node& n = t_.node(nodeIndex);
        for (int k = 0; k < n.count; ++k) {
            const SimpleTree::Item& it = t_.item(n, k);
            if (it.node < 0 && it.name == ID && it.token >= 0) return t_.text(it);
        }
        for (int k = 0; k < n.count; ++k) {
            const SimpleTree::Item& it = t_.item(n, k);
            if (it.node >= 0 && t_.node(it.node).kind == n.kind) {
                QString id = nodeId(it.node);
                if (!id.isEmpty()) return id;
            }
        }
        return QString();
    }

    // Lines of one node printed at `depth`; `inner` receives its inner text.
    QStringList element(int nodeIndex, int depth, QString* innerOut)
    {
        const SimpleTree::Node& n = t_.node(nodeIndex);
        const QString indent(depth * 4, ' ');
        const QString kind = t_.name(n.kind);
        // Nodes deeper than 50 are cut to "..." and get no hash line; the hashes of their
        // ancestors then cover the dots instead.
        if (depth > kMaxPrintDepth) {
            if (innerOut) *innerOut = QStringLiteral("...");
            return {indent + QStringLiteral("...")};
        }
        QStringList inner = content(nodeIndex, depth + 1);
        QString innerText;
        // Indentation and line breaks are dropped, so equal subtrees get equal hashes at different
        // depths as long as the depth limit cuts neither.
        for (const QString& l : inner) innerText += l.trimmed();
        if (innerOut) *innerOut = innerText;
        const QString id = nodeId(nodeIndex);
        // 16 hex digits keep the first 64 bits of the digest.
        const QByteArray digest = QCryptographicHash::hash(innerText.toUtf8(), QCryptographicHash::Sha1).toHex();
        hashes_.push_back(HashLine{depth, QString::fromLatin1(digest.left(16)), n.start, n.end, kind + ':' + id,
                                   int(innerText.size())});
        QString open = indent + '<' + kind;
        if (!id.isEmpty()) open += QStringLiteral(" id=\"%1\"").arg(escapeAttr(id));
        open += '>';
        const QString close = QStringLiteral("</") + kind + '>';
        // Up to 79 characters of inner text go on one line with the tags; from 80 on the children
        // keep their own lines.
        if (innerText.size() < 80) return {open + innerText + close};
        QStringList out{open};
        out += inner;
        out += indent + close;
        return out;
    }

    QStringList content(int nodeIndex, int depth)
    {
        const SimpleTree::Node& n = t_.node(nodeIndex);
        const QString indent(depth * 4, ' ');
        QStringList out;
        // The gap after a class, function or block waits for the next item, so none appears before
        // a closing bracket or a semicolon, or after the last item.
        bool gapPending = false;
        for (int k = 0; k < n.count; ++k) {
            const SimpleTree::Item& it = t_.item(n, k);
            const QString name = t_.name(it.name);
            if (gapPending) {
                gapPending = false;
                if (!(it.node < 0 && (it.name == RBRACE || it.name == RPAREN || it.name == RBRACKET || it.name == SEMI)))
                    out += indent;
            }
            if (it.node >= 0) {
                out += element(it.node, depth, nullptr);
                gapPending = name == QLatin1String("classdeclaration") || name == QLatin1String("funcdeclaration") ||
                             name == QLatin1String("statement_block");
            } else if (it.token >= 0 && isValueToken(it.name)) {
                out += indent + QStringLiteral("<%1 value=\"%2\"/>").arg(name, escapeAttr(t_.text(it)));
            } else {
                // Tokens that carry no value of their own and entries that derived nothing both
                // end up as an empty tag.
                out += indent + QStringLiteral("<%1/>").arg(name);
            }
        }
        return out;
    }

    QString hashReport()
    {
        // Equal hashes at the same depth end up next to each other, which makes repeated subtrees
        // easy to spot; the offsets settle ties.
        std::sort(hashes_.begin(), hashes_.end(), [](const HashLine& a, const HashLine& b) {
            return std::tie(a.depth, a.hash, a.start, a.end) < std::tie(b.depth, b.hash, b.start, b.end);
        });
        QString out;
        for (const HashLine& h : hashes_)
            out += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                       .arg(h.depth).arg(h.hash).arg(h.start).arg(h.end).arg(h.kindName).arg(h.length);
        return out;
    }

private:
    const SimpleTree& t_;
    std::vector<HashLine> hashes_;
};

void yamlNode(const SimpleTree& t, int nodeIndex, int depth, QString& out)
{
    const SimpleTree::Node& n = t.node(nodeIndex);
    const QString ind(depth * 2, ' ');
    // depth counts indent steps and grows by 2 per nested node, so the limit of 1000 is first
    // passed 501 levels below the root.
    if (depth > 2 * kMaxPrintDepth * 10) {
        out += ind + QStringLiteral("...\n");
        return;
    }
    out += ind + QStringLiteral("range: [%1, %2]\n").arg(n.start).arg(n.end);
    out += ind + QStringLiteral("has_data: %1\n").arg(n.hasData);
    out += ind + QStringLiteral("has_objects: %1\n").arg(n.hasObjects);
    out += ind + QStringLiteral("content:\n");
    for (int k = 0; k < n.count; ++k) {
        const SimpleTree::Item& it = t.item(n, k);
        const QString name = t.name(it.name);
        if (it.node >= 0) {
            // Writes a nested node as a two-item list: its name, then a mapping whose keys are
            // indented four spaces further by the recursive call.
            out += ind + QStringLiteral("- - %1\n").arg(name);
            out += ind + QStringLiteral("  -\n");
            yamlNode(t, it.node, depth + 2, out);
        } else if (it.token >= 0) {
            QString v = t.text(it);
            // In a single-quoted YAML string a quote is written twice: it's becomes 'it''s'.
            v.replace('\'', QLatin1String("''"));
            out += ind + QStringLiteral("- [%1, '%2']\n").arg(name, v);
        } else {
            out += ind + QStringLiteral("- [%1, null]\n").arg(name);
        }
    }
}

}  // namespace

QString printTreeXml(const SimpleTree& tree)
{
    if (tree.root < 0) return QString();
    Printer p(tree);
    return p.element(tree.root, 0, nullptr).join('\n') + '\n';
}

QString printTreeHash(const SimpleTree& tree)
{
    if (tree.root < 0) return QString();
    Printer p(tree);
    // Run only to fill the hash lines; the rendered text is not needed.
    p.element(tree.root, 0, nullptr);
    return p.hashReport();
}

QString printTreeYaml(const SimpleTree& tree)
{
    if (tree.root < 0) return QString();
    QString out;
    yamlNode(tree, tree.root, 0, out);
    return out;
}

}  // namespace corvane::qs
