// Reports inside a running project: the template read from the module cache,
// the file written to the project's temporary folder, and calculated fields
// calling a script function that may keep the row it is given.
#include "tests/project/projectfixture.h"

#include <QFileInfo>

#include "reports/hxreportviewer.h"
#include "reports/pdfdocument.h"
#include "reports/reportservices.h"
#include "script/pycall.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kActions = QStringLiteral(
    "<!DOCTYPE ACTIONS><ACTIONS><action><name>informes</name><scriptform>informes</scriptform></action></ACTIONS>");

const QString kScript = QStringLiteral(R"(# -*- coding: utf-8 -*-
kept = []
class iface_cls(object):
    def __init__(self, ctx):
        self.ctx = ctx
    def texto(self, node, field):
        kept.append(node)
        return "n:" + node.attributeValue("t.a") + ":" + field
    def oculto(self, node, field):
        return False
    def leer(self):
        return ",".join(n.attributeValue("t.a") for n in kept)
class FormInternalObj(object):
    def __init__(self, action=None, project=None, parent=None):
        self.iface = iface_cls(self)
form = None
)");

QString calc(const QString& fn) {
    return "<CalculatedField Field=\"t.a\" CalculationType=\"6\" FunctionName=\"" + fn +
           "\" X=\"0\" Y=\"0\" Width=\"200\" Height=\"16\" FontSize=\"10\"/>";
}

class ReportProject : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        addArea("A");
        addModule("A", "informes");
        addFile("informes", "informes.xml", kActions);
        addFile("informes", "informes.ui", "<UI/>");
        addFile("informes", "informes.qs.py", kScript);
        addFile("informes", "lista.kut",
                "<KugarTemplate PageSize=\"0\" PageOrientation=\"0\" TopMargin=\"20\" BottomMargin=\"20\" "
                "LeftMargin=\"20\" RightMargin=\"20\"><Detail Level=\"0\" Height=\"20\">" +
                    calc("informes.iface.texto") + calc("informes.iface.oculto") + "</Detail></KugarTemplate>");
        ASSERT_TRUE(project->run());
        ns = PyRef::steal(PyDict_New());
        project->scripts().setNamespace(ns.get());
        {
            LogCapture quiet;
            ASSERT_TRUE(project->modules.value("informes")->load());
        }
        reportServices().openUrl = [this](const QString& path) { opened << path; };
    }
    void TearDown() override {
        resetReportServices();
        ProjectFixture::TearDown();
    }
    PyRef ns;
    QStringList opened;
};

TEST_F(ReportProject, TemplateFromTheCacheAndScriptFunctionsOfTheProject) {
    QDomDocument data;
    ASSERT_TRUE(data.setContent(QStringLiteral("<queryData><Row level=\"0\" t.a=\"uno\"/><Row level=\"0\" t.a=\"dos\"/></queryData>")));
    {
        HXReportViewer viewer;
        ASSERT_TRUE(viewer.setReportTemplate("lista"));
        ASSERT_TRUE(viewer.setReportData(data.documentElement()));
        ASSERT_TRUE(viewer.renderReport());
        viewer.exec_();
        QStringList drawn;
        for (const PdfOp& op : viewer.reportEngine()->report()->pages()[0].ops)
            if (op.kind == PdfOp::Text) drawn << op.text;
        // A false answer draws nothing.
        EXPECT_EQ(drawn, QStringList({"n:uno:t.a", "n:dos:t.a"}));
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(project->getTempDir() + "/lista_"));
    const QString text = corvane::test::readBytes(opened[0]).isEmpty() ? QString() : QStringLiteral("written");
    EXPECT_EQ(text, "written");
    // The nodes the script kept are still there after the report.
    PyRef kept = project->call("informes.iface.leer");
    ASSERT_TRUE(kept);
    EXPECT_EQ(script::toVariant(kept.get()).toString(), "uno,dos");
}

}  // namespace
