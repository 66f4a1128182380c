/*
 * Resolves a tab given as a number or as a page's object name, then acts on that page. tabIndex is
 * the shared step for enabling, showing and looking up, and an empty result leaves the tabs
 * untouched; removePage takes numbers alone. On a remote desktop enabling is posted instead of
 * applied, and showing is skipped.
 */
#include "legacy/qtabwidget.h"

#include "core/logging.h"
#include "dgi/remoteevents.h"

namespace corvane {
namespace legacy {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.plugins.dgi.dgi_qt")); }

// A bool counts as an index, so false is page 0 and true is page 1, while the text "1" is looked
// up as a name.
bool isIndex(const QVariant& v) {
    switch (static_cast<int>(v.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::optional<int> QTabWidget::tabIndex(const QVariant& tab) const {
    // Returned without a range check, so callers can get an index that has no page.
    if (isIndex(tab)) return tab.toInt();
    if (tab.type() == QVariant::String) {
        const QString name = tab.toString();
        for (int i = 0; i < count(); ++i)
            if (widget(i) && widget(i)->objectName().compare(name, Qt::CaseInsensitive) == 0) return i;
        log().error(QStringLiteral("ERROR: Tab not found:: QTabWidget, tab name = %r"), name);
        return std::nullopt;
    }
    log().error(QStringLiteral("ERROR: Unknown type tab name or index:: QTabWidget %r"), tab);
    return std::nullopt;
}

void QTabWidget::setTabEnabled(const QVariant& tab, bool enabled) {
    const auto index = tabIndex(tab);
    if (!index) return;
    if (remoteDesktop())
        postRemoteEvent(this, QStringLiteral("setTabEnabled"), QVariantList{*index, enabled});
    else
        ::QTabWidget::setTabEnabled(*index, enabled);
}

void QTabWidget::showPage(const QVariant& tab) {
    const auto index = tabIndex(tab);
    if (index && !remoteDesktop()) setCurrentIndex(*index);
}

QVariant QTabWidget::indexByName(const QVariant& tab) const {
    const auto index = tabIndex(tab);
    return index ? QVariant(*index) : QVariant();
}

void QTabWidget::removePage(const QVariant& index) {
    if (isIndex(index)) removeTab(index.toInt());
}

}  // namespace legacy
}  // namespace corvane
