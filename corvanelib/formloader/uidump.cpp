/*
 * Writes a widget tree as indented text, two spaces a level, with a line for each widget, layout,
 * cell, spacer, menu and action it visits. widget and layout call each other as they go down; a
 * layout records the widgets it places in a set, so that widget does not print them again among
 * the loose children. The lines collect in one string, and dumpWidgetTree uses a fresh Dumper for
 * each call.
 */
#include "formloader/uidump.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QSet>
#include <QSpacerItem>
#include <QTabWidget>
#include <QToolBar>

namespace corvane {
namespace formloader {

namespace {

QString quoted(const QString& s) {
    QString t = s;
    // Backslashes are doubled first; done later, this would also double the ones added for quotes
    // and line breaks. Replacing line breaks keeps a multi-line text on a single line of the dump.
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\"")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString policyName(QSizePolicy::Policy p) {
    return QString::fromLatin1(QMetaEnum::fromType<QSizePolicy::Policy>().valueToKey(p));
}

QString rectText(const QRect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

class Dumper {
public:
    QString out;

    // placed means that a layout or container decides where the widget goes, so its geometry is
    // left out. A window shows its size without its position.
    void widget(const QWidget* w, int depth, bool placed) {
        QStringList parts{QString::fromLatin1(w->metaObject()->className()), quoted(w->objectName())};
        if (w->isWindow()) parts << QStringLiteral("size=%1x%2").arg(w->width()).arg(w->height());
        else if (!placed) parts << QStringLiteral("geometry=") + rectText(w->geometry());
        properties(w, parts, placed);
        line(depth, parts.join(QLatin1Char(' ')));
        QSet<const QWidget*> inLayout;
        if (auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                line(depth + 1, QStringLiteral("tab ") + quoted(tabs->tabText(i)));
                widget(tabs->widget(i), depth + 2, true);  // a page's visibility follows the current tab
            }
            // Returning here keeps the tab widget's internal stack and tab bar out of the dump;
            // the pages have been printed under their tab titles.
            return;
        }
        // A main window's internal layout is not walked. Its central widget is printed by hand and
        // marked, so the loop over the children skips it.
        if (auto* main = qobject_cast<const QMainWindow*>(w)) {
            if (main->centralWidget()) {
                line(depth + 1, QStringLiteral("central"));
                widget(main->centralWidget(), depth + 2, true);
                inLayout.insert(main->centralWidget());
            }
        } else if (qobject_cast<const QToolBar*>(w)) {
            // The actions describe a tool bar fully enough; the buttons Qt creates for them are
            // children and are left out by the return.
            for (const QAction* a : w->actions()) action(a, depth + 1);
            return;
        } else if (w->layout()) {
            layout(w->layout(), depth + 1, inLayout);
        }
        for (const QObject* o : w->children()) {
            auto* child = qobject_cast<const QWidget*>(o);
            // Besides what a layout has already printed, this skips names starting with "qt_",
            // which Qt gives to internal helpers such as a scroll area's viewport.
            if (!child || inLayout.contains(child) || child->objectName().startsWith(QLatin1String("qt_"))) continue;
            // Dialogs and popup menus owned by the widget are windows and are not part of its
            // surface. A floating tool bar is a window too, but still belongs to the form.
            if (child->isWindow() && !qobject_cast<const QToolBar*>(child)) continue;
            widget(child, depth + 1, false);
        }
        if (auto* bar = qobject_cast<const QMenuBar*>(w)) {
            // Menus are popup windows, which the loop above skipped, so they are reached through
            // the bar's actions.
            for (const QAction* a : bar->actions()) menu(a, depth + 1);
            return;
        }
        for (const QAction* a : w->actions()) action(a, depth + 1);
        // Loose definitions are listed for the root alone, which is where loadAction puts them. An
        // action placed on some widget has an associated widget and is printed there.
        if (depth > 0) return;
        // Action definitions the form owns but places nowhere.
        for (const QObject* o : w->children()) {
            auto* a = qobject_cast<const QAction*>(o);
            if (a && a->associatedWidgets().isEmpty()) action(a, depth + 1, QStringLiteral("defined "));
        }
    }

private:
    void line(int depth, const QString& text) { out += QString(depth * 2, QLatin1Char(' ')) + text + QLatin1Char('\n'); }

    // Adds mainly what differs from the usual state, so an ordinary widget gets a short line;
    // empty texts are dropped by the lambda.
    void properties(const QWidget* w, QStringList& parts, bool placed) {
        auto text = [&](const char* name, const QString& value) {
            if (!value.isEmpty()) parts << QString::fromLatin1(name) + QLatin1Char('=') + quoted(value);
        };
        if (w->isWindow() || !w->windowTitle().isEmpty()) text("windowTitle", w->windowTitle());
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            text("text", l->text());
            if (l->wordWrap()) parts << QStringLiteral("wordWrap");
            // Left and vertically centred is a label's default. A centred label prints 0x84, from
            // 0x4 | 0x80.
            if (l->alignment() != (Qt::AlignLeft | Qt::AlignVCenter))
                parts << QStringLiteral("alignment=0x") + QString::number(int(l->alignment()), 16);
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            text("text", b->text());
            if (b->isChecked()) parts << QStringLiteral("checked");
        } else {
            const QVariant t = w->property("title");
            // A class without this property answers an invalid variant, so the type test also
            // covers widgets that have no title.
            if (t.type() == QVariant::String) text("title", t.toString());
            const QVariant x = w->property("text");
            if (x.type() == QVariant::String) text("text", x.toString());
        }
        if (auto* f = qobject_cast<const QFrame*>(w)) {
            // A label is a frame as well, but its frame shape is deliberately not printed.
            if (f->frameShape() != QFrame::NoFrame && !qobject_cast<const QLabel*>(w))
                parts << QStringLiteral("frameShape=") +
                             QString::fromLatin1(QMetaEnum::fromType<QFrame::Shape>().valueToKey(f->frameShape()));
        }
        if (!w->isEnabled()) parts << QStringLiteral("disabled");
        // isHidden tells the widget's own state. isVisible would also be false for a shown child
        // whose form is not on screen.
        if (!placed && !w->isWindow() && w->isHidden()) parts << QStringLiteral("hidden");
        text("toolTip", w->toolTip());
        text("styleSheet", w->styleSheet());
    }

    // Prints the layout's own line and then its items one level deeper. Nested layouts share the
    // same set, so a widget at whatever depth is marked for the caller.
    void layout(const QLayout* l, int depth, QSet<const QWidget*>& placed) {
        const QMargins m = l->contentsMargins();
        line(depth, QStringLiteral("layout %1 %2 margins=%3,%4,%5,%6 spacing=%7")
                        .arg(QString::fromLatin1(l->metaObject()->className()), quoted(l->objectName()))
                        .arg(m.left())
                        .arg(m.top())
                        .arg(m.right())
                        .arg(m.bottom())
                        .arg(l->spacing()));
        auto* grid = qobject_cast<const QGridLayout*>(l);
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            int d = depth + 1;
            // In a grid the cell gets a line of its own and its content moves one level further
            // in. A single-cell item in the first row, second column prints "cell 0,1 span 1,1".
            if (grid) {
                int row, column, rowspan, colspan;
                grid->getItemPosition(i, &row, &column, &rowspan, &colspan);
                line(d, QStringLiteral("cell %1,%2 span %3,%4").arg(row).arg(column).arg(rowspan).arg(colspan));
                ++d;
            }
            if (QWidget* w = item->widget()) {
                placed.insert(w);
                widget(w, d, true);
            } else if (QLayout* sub = item->layout()) {
                layout(sub, d, placed);
            } else if (QSpacerItem* s = item->spacerItem()) {
                const QSizePolicy p = s->sizePolicy();
                line(d, QStringLiteral("spacer %1x%2 h=%3 v=%4")
                            .arg(s->sizeHint().width())
                            .arg(s->sizeHint().height())
                            .arg(policyName(p.horizontalPolicy()), policyName(p.verticalPolicy())));
            }
        }
    }

    void action(const QAction* a, int depth, const QString& prefix = QString()) {
        if (a->isSeparator()) {
            line(depth, QStringLiteral("separator"));
            return;
        }
        QStringList parts{prefix + QStringLiteral("action"), quoted(a->objectName()), QStringLiteral("text=") + quoted(a->text())};
        if (!a->icon().isNull()) parts << QStringLiteral("icon");
        // QAction derives a tooltip from its text when none was set, so one equal to the text adds
        // nothing and is left out.
        if (!a->toolTip().isEmpty() && a->toolTip() != a->text()) parts << QStringLiteral("toolTip=") + quoted(a->toolTip());
        line(depth, parts.join(QLatin1Char(' ')));
    }

    // An action that opens a menu is printed as that menu with its entries below it, to whatever
    // depth they go; other entries end the recursion in action.
    void menu(const QAction* a, int depth) {
        if (QMenu* m = a->menu()) {
            line(depth, QStringLiteral("menu ") + quoted(m->objectName()) + QStringLiteral(" title=") + quoted(m->title()));
            for (const QAction* sub : m->actions()) menu(sub, depth + 1);
        } else {
            action(a, depth);
        }
    }
};

}  // namespace

// A null root gives an empty string. The root starts as not placed, so a root that is no window
// shows its geometry.
QString dumpWidgetTree(const QWidget* root) {
    Dumper d;
    if (root) d.widget(root, 0, false);
    return d.out;
}

}  // namespace formloader
}  // namespace corvane
