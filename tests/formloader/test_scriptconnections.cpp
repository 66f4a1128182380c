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

// saved and others start at 0 and count the calls of guardar and otro, which lets the test read
// from outside how often each method ran. form stays None until the test puts an instance there.
const char* const kScript = R"PY(
from corvanelib.qsa import *

class FormInternalObj(FormDBWidget):
    def _class_init(self):
        self.saved = 0
        self.others = 0
    def guardar(self):
        self.saved += 1
    def otro(self):
        self.others += 1

form = None
)PY";

// Both connections share sender, signal and receiver, and the receiver is the name of the form
// itself. The script class defines guardar but not noDefinido.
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
    // The instance is stored in the module, where the later eval and exec calls find it and where
    // it stays referenced between the steps.
    ASSERT_TRUE(exec(QStringLiteral("import demo_formloader\n"
                                    "demo_formloader.form = demo_formloader.FormInternalObj(None, None, None)\n")));
    PyRef wrapper = eval(QStringLiteral("demo_formloader.form"));
    ASSERT_TRUE(wrapper);
    // unwrap leads from the Python object to the Qt object behind it. The cast gives null if that
    // is not a QWidget.
    auto* form = qobject_cast<QWidget*>(script::unwrap(wrapper.get()));
    ASSERT_TRUE(form);

    LogCapture log(QStringLiteral("xjqt3ui"));
    XmlParseResult doc = parseXml(QString::fromUtf8(kForm));
    ASSERT_TRUE(doc.root);
    formloader::XJQt3Ui loader;
    ASSERT_TRUE(loader.loadDocument(*doc.root, form));
    // The slot noDefinido() has no method in the script class, and even so no connection error may
    // be logged.
    EXPECT_TRUE(log.matching(QStringLiteral("Error connecting")).isEmpty()) << log.lines.join('|').toStdString();

    auto* button = form->findChild<QPushButton*>(QStringLiteral("pbGuardar"));
    ASSERT_TRUE(button);
    button->click();
    PyRef saved = eval(QStringLiteral("demo_formloader.form.saved"));
    ASSERT_TRUE(saved);
    // click() emits before it returns, so a direct connection would already have counted 1. The 0
    // here and the 1 after processEvents together show that the call was queued.
    EXPECT_EQ(PyLong_AsLong(saved.get()), 0) << "ran inside the emission";
    QCoreApplication::processEvents();
    saved = eval(QStringLiteral("demo_formloader.form.saved"));
    EXPECT_EQ(PyLong_AsLong(saved.get()), 1);
    // Not recorded among the form object's own connections, so its clean-up keeps
    // them; the script's own connect is recorded and dropped.
    PyRef own = eval(QStringLiteral("len(demo_formloader.form._formconnections)"));
    EXPECT_EQ(PyLong_AsLong(own.get()), 0);
    // For contrast, a connection made by the script itself: it is recorded, which makes the list
    // one long, and clear_connections then drops it.
    ASSERT_TRUE(exec(QStringLiteral("f = demo_formloader.form\n"
                                    "b = f.findChild(QtWidgets.QPushButton, 'pbGuardar')\n"
                                    "assert demo_formloader.connect(b, 'clicked()', f, 'otro')\n"
                                    "assert len(f._formconnections) == 1\n"
                                    "f.clear_connections()\n"
                                    "del f, b\n")));
    // A second click after the clean-up. guardar is still connected, so saved goes from 1 to 2;
    // others stays at 0 because the connection to otro is gone.
    button->click();
    QCoreApplication::processEvents();
    saved = eval(QStringLiteral("demo_formloader.form.saved"));
    EXPECT_EQ(PyLong_AsLong(saved.get()), 2);
    PyRef others = eval(QStringLiteral("demo_formloader.form.others"));
    EXPECT_EQ(PyLong_AsLong(others.get()), 0);
    // The module stays loaded after the test, so its reference to the form object is given up
    // here.
    ASSERT_TRUE(exec(QStringLiteral("demo_formloader.form = None")));
}

}  // namespace
