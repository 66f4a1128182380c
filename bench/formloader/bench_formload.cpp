// Form loading: a 300-widget Designer 3 form built 100 times offscreen; forms per
// second and the share of XML reading, widget creation and property setting.
//   bench_formload [loads]
// XML reading is load2xml alone, widget creation the loader's createWidget of the
// form's classes, property setting the difference between loading the form and
// loading it without its properties (the object names kept); the rest is layouts,
// placement and showing.
#include "core/logging.h"
#include "core/xmltree.h"
#include "formloader/xjqt3ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <functional>

using namespace corvane;
using namespace corvane::formloader;

namespace {

// The first arg call fills %1 and %2 together, and the later ones fill %3, %4 and %5 in turn.
// props goes in last, so a percent sign with a digit inside it cannot be taken for a marker by a
// later call.
QString widgetXml(const QString& cls, const QString& name, int row, int column, const QString& props) {
    return QStringLiteral("<widget class='%1' row='%3' column='%4'><property name='name'><cstring>%2</cstring></property>%5</widget>\n")
        .arg(cls, name)
        .arg(row)
        .arg(column)
        .arg(props);
}

// Each row holds a label, a line edit and a check box in columns 0 to 2, so 100 rows give the 300
// widgets. The row number in the names keeps them distinct: lbl7, txt7, chk7.
QString form(int rows) {
    QString body;
    for (int r = 0; r < rows; ++r) {
        body += widgetXml(QStringLiteral("QLabel"), QStringLiteral("lbl%1").arg(r), r, 0,
                          QStringLiteral("<property name='text'><string>Campo número %1</string></property>"
                                         "<property name='alignment'><set>AlignVCenter|AlignRight</set></property>")
                              .arg(r));
        // Between them the three classes carry string, set, number, enum and bool properties, so
        // the property share covers several kinds of value.
        body += widgetXml(QStringLiteral("QLineEdit"), QStringLiteral("txt%1").arg(r), r, 1,
                          QStringLiteral("<property name='toolTip'><string>Valor %1</string></property>"
                                         "<property name='maxLength'><number>40</number></property>"
                                         "<property name='focusPolicy'><enum>StrongFocus</enum></property>")
                              .arg(r));
        body += widgetXml(QStringLiteral("QCheckBox"), QStringLiteral("chk%1").arg(r), r, 2,
                          QStringLiteral("<property name='text'><string>Activo</string></property>"
                                         "<property name='checked'><bool>true</bool></property>"));
    }
    return QStringLiteral("<!DOCTYPE UI><UI version='3.3' stdsetdef='1'><class>Bench</class><widget class='QWidget'>"
                          "<property name='name'><cstring>formBench</cstring></property>"
                          "<property name='caption'><string>Banco</string></property>"
                          "<grid><property name='name'><cstring>rejilla</cstring></property>%1</grid></widget></UI>\n")
        .arg(body);
}

// The document without its properties, names apart.
void stripProperties(XmlElement& e) {
    std::vector<XmlElement> kept;
    for (XmlElement& c : e.children) {
        // A dropped property goes with its whole subtree. Only the one whose name attribute is
        // "name" stays, so a line edit goes from four properties to one and keeps its object name.
        if (c.tag == QLatin1String("property") && c.get(QStringLiteral("name")) != QLatin1String("name")) continue;
        stripProperties(c);
        kept.push_back(std::move(c));
    }
    // Replaced after the loop, because the loop is still walking the old list, whose kept elements
    // have been moved out.
    e.children = std::move(kept);
}

// Returns the total for the given number of calls, not an average. The shares in main divide
// totals taken with the same count, so the count cancels out.
double seconds(int loads, const std::function<void()>& once) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < loads; ++i) once();
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks the platform plugin when it is constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setStderrLogging(false);
    // atoi gives 0 for text that is not a number; the floor of 1 keeps the divisions by loads and
    // by full meaningful.
    const int loads = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.ui"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(form(100).toUtf8());
    // Closing flushes the text to disk before load2xml opens the same path.
    f.close();

    std::optional<XmlElement> doc = load2xml(path);
    if (!doc) return 1;
    // A copy, since stripProperties edits in place and the complete document is still needed for
    // withProps.
    XmlElement bare = *doc;
    stripProperties(bare);
    const QStringList classes{QStringLiteral("QLabel"), QStringLiteral("QLineEdit"), QStringLiteral("QCheckBox")};

    // Builds from a tree already in memory, so no XML reading is counted. The widget is destroyed
    // on return, which puts its teardown inside the time.
    auto build = [](const XmlElement& root) {
        QWidget w;
        XJQt3Ui loader;
        loader.loadDocument(root, &w);
    };
    build(*doc);  // warm the class tables and the style
    // The base of the percentages: loadUi starts from the file, so this time includes the XML
    // reading that build leaves out.
    const double full = seconds(loads, [&] {
        QWidget w;
        XJQt3Ui loader;
        loader.loadUi(path, &w);
    });
    const double xml = seconds(loads, [&] { load2xml(path); });
    // 100 rounds over three classes create as many widgets as the form has, without layouts or
    // properties.
    const double create = seconds(loads, [&] {
        QWidget parent;
        for (int i = 0; i < 100; ++i)
            for (const QString& c : classes) createWidget(c, &parent);
    });
    const double withProps = seconds(loads, [&] { build(*doc); });
    const double withoutProps = seconds(loads, [&] { build(bare); });
    // Both builds create and lay out the same widgets, so the difference is the properties: 4.0 s
    // with and 2.5 s without give 1.5 s. Timing noise could make it negative, hence the floor.
    const double props = std::max(0.0, withProps - withoutProps);
    std::printf("form of 300 widgets, %d loads: %.1f forms/s (%.2f ms a form)\n", loads, loads / full, 1000 * full / loads);
    std::printf("  XML reading       %5.1f %%\n", 100 * xml / full);
    std::printf("  widget creation   %5.1f %%\n", 100 * create / full);
    std::printf("  property setting  %5.1f %%\n", 100 * props / full);
    std::printf("  the rest          %5.1f %%  (layouts, placement, showing)\n",
                std::max(0.0, 100 * (full - xml - create - props) / full));
    return 0;
}
