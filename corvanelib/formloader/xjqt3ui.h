// The form loader: a Qt Designer 3 document (root "UI", version below 4.0) built
// into a form widget the caller made. loadUi reads the file with load2xml, hides
// the form, decodes the images, builds the top widget element into the form,
// creates the action definitions, makes the connections (not on a main window),
// builds the menu bar and tool bars and shows the form. Nothing goes back to the
// caller but whether the file could be read: unknown classes, elements, setters
// and connection ends are log lines of the logger "xjqt3ui" and loading goes on.
//
// One loader object owns its document and image map, so a form's script may load
// another form with its own loader while a load runs. Main thread only.
#pragma once

#include "core/xmltree.h"
#include "formloader/qt3values.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

class QAction;
class QLayout;
class QWidget;

namespace corvane {
namespace formloader {

// A document whose widget elements nest deeper than this is refused whole.
constexpr int kMaxWidgetDepth = 100;
// An "XPM.GZ" image inflates to at most this many bytes; more is a null image.
constexpr qint64 kMaxInflatedImage = 64 * 1024 * 1024;
// An image of more points than this (64 MiB as 32-bit pixels) is not decoded.
constexpr qint64 kMaxImagePixels = 16 * 1024 * 1024;

// A zlib stream (two-byte header) inflated; *ok false for a broken stream or one
// longer than limit, whose bytes are dropped.
QByteArray inflateBounded(const QByteArray& data, qint64 limit, bool* ok);

// Classes of the data-aware widget modules, asked after Qt's own classes: the
// table module first, then the field-editor module.
enum class WidgetModule { Table, Field };
using WidgetCreator = std::function<QWidget*(QWidget* parent)>;
void registerWidgetClass(WidgetModule module, const QString& className, WidgetCreator creator);

// Instantiates a class by name: the display interface's names (a class with an
// invokable constructor taking the parent, or a Qt class under its own name),
// Qt's widget classes, the data-aware modules; otherwise the orange placeholder
// with "WARN: Class name not found in QtWidgets:". Designer 3's "Line" is a
// QFrame line.
QWidget* createWidget(const QString& className, QWidget* parent);

// The form's map of objects by name (the dynamic property "ui_").
QVariantMap uiMap(const QObject* form);

class XJQt3Ui {
public:
    // False when the file gives no document or nests too deep (nothing built):
    // the caller answers its parent then.
    bool loadUi(const QString& path, QWidget* form, QWidget* parent = nullptr);
    // The same for a document already read (source names it in messages).
    bool loadDocument(const XmlElement& root, QWidget* form, QWidget* parent = nullptr, const QString& source = QString());

    void loadWidget(const XmlElement& element, QWidget* target, QWidget* parent, QWidget* form);
    const IconMap& icons() const { return ICONS; }

private:
    struct PendingLayout {
        const XmlElement* element;
        QLayout* layout;
        bool grid;
    };
    void adoptLayout(QWidget* target, QLayout* layout);
    void readLayoutElement(const XmlElement& element, QWidget* target, QVector<PendingLayout>& pending);
    void fillLayout(const PendingLayout& pending, QWidget* target, QWidget* form);
    void addSpacer(const XmlElement& spacer, QLayout* layout, bool grid);
    void placeChild(QWidget* child, QWidget* target);
    void loadWidgetAction(const XmlElement& element, QWidget* target, QWidget* form);
    void applyProperty(const XmlElement& property, QObject* target, QLayout* pendingLayout, QWidget* form);
    void enterUi(QWidget* form, QObject* object);

    // The other sections (qt3sections.cpp).
    void loadIcon(const XmlElement& image);
    void loadAction(const XmlElement& action, QWidget* form);
    void loadMenuBar(const XmlElement& menubar, QWidget* form);
    void process_item(const XmlElement& item, QWidget* parent, QWidget* form);
    void loadToolBar(const XmlElement& toolbar, QWidget* form);
    void load_action(QAction* action, QWidget* form);
    // An entry named and titled name, copied from the form's action of that name.
    void addNamedAction(QWidget* to, const QString& name, QWidget* form);
    void loadConnection(const XmlElement& connection, QWidget* form);

    XmlElement doc_;
    bool spacerLegacy_ = false;
    IconMap ICONS;
    QHash<const QWidget*, QVariantMap> attributes_;
};

// Free forms of the loader's operations.
bool loadUi(const QString& path, QWidget* form, QWidget* parent = nullptr);

}  // namespace formloader
}  // namespace corvane
