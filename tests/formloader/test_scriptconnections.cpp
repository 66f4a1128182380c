// Connections whose receiver is a script form object go through the runtime's
// connect: queued, not among the form object's own connections.
#include "formloader/xjqt3ui.h"

#include "core/xmltree.h"
#include "runtimefixture.h"
#include "script/pycall.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

using namespace corvane;
using namespace corvane::test;

namespace {

const char* const kScript = R"PY(
from corvanelib.qsa import *

class FormInternalObj(FormDBWidget):
    def _class_init(self):
        self.saved = 0
    def guardar(self):
        self.saved += 1

form = None
)PY";

const char* const kForm = R"XML(<UI version="3.3"><widget class="QWidget">
<property name="name"><cstring>formClientes</cstring></property>
<vbox><widget class="QPushButton"><property name="name"><cstring>pbGuardar</cstring></property></widget></vbox>
</widget>
<connections>
<connection><sender>pbGuardar</sender><signal>clicked()</signal><receiver>formClientes</receiver><slot>guardar()</slot></connection>
<connection><sender>pbGuardar</sender><signal>clicked()</signal><receiver>formClientes</receiver><slot>noDefinido()</slot></connection>
</connections></UI>)XML";

TEST(FormScriptConnections, ReachTheScriptMethodQueued) {
    startRuntime();
    ASSERT_TRUE(defineModule(QStringLiteral("demo_formloader"), QString::fromUtf8(kScript)));
    ASSERT_TRUE(exec(QStringLiteral("import demo_formloader\n"
                                    "demo_formloader.form = demo_formloader.FormInternalObj(None, None, None)\n")));
    PyRef wrapper = eval(QStringLiteral("demo_formloader.form"));
    ASSERT_TRUE(wrapper);
    auto* form = qobject_cast<QWidget*>(script::unwrap(wrapper.get()));
    ASSERT_TRUE(form);

    LogCapture log(QStringLiteral("xjqt3ui"));
    XmlParseResult doc = parseXml(QString::fromUtf8(kForm));
    ASSERT_TRUE(doc.root);
    formloader::XJQt3Ui loader;
    ASSERT_TRUE(loader.loadDocument(*doc.root, form));
    EXPECT_TRUE(log.matching(QStringLiteral("Error connecting")).isEmpty()) << log.lines.join('|').toStdString();

    auto* button = form->findChild<QPushButton*>(QStringLiteral("pbGuardar"));
    ASSERT_TRUE(button);
    button->click();
    PyRef saved = eval(QStringLiteral("demo_formloader.form.saved"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(PyLong_AsLong(saved.get()), 0) << "ran inside the emission";
    QCoreApplication::processEvents();
    saved = eval(QStringLiteral("demo_formloader.form.saved"));
    EXPECT_EQ(PyLong_AsLong(saved.get()), 1);
    // Not recorded among the form object's own connections, so its clean-up keeps them.
    PyRef own = eval(QStringLiteral("len(demo_formloader.form._formconnections)"));
    EXPECT_EQ(PyLong_AsLong(own.get()), 0);
    ASSERT_TRUE(exec(QStringLiteral("demo_formloader.form.clear_connections()")));
    button->click();
    QCoreApplication::processEvents();
    saved = eval(QStringLiteral("demo_formloader.form.saved"));
    EXPECT_EQ(PyLong_AsLong(saved.get()), 2);
    ASSERT_TRUE(exec(QStringLiteral("demo_formloader.form = None")));
}

}  // namespace
