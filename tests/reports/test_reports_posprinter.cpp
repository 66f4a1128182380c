// The receipt printer: paper widths and columns, printer names, buffers and
// the markers of its operations, written once per 300 s.
#include <gtest/gtest.h>

#include "core/decorators.h"
#include "reports/hxposprinter.h"
#include "tests/dgi/logcapture.h"

using namespace corvane;

namespace {

class PosPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMarkerThrottle();
        setMarkerClock([this] { return now_; });
        Logger::get("corvanelib.decorators").setLevel(Level::Debug);
    }
    void TearDown() override {
        Logger::get("corvanelib.decorators").setLevel(Level::NotSet);
        setMarkerClock(nullptr);
        resetMarkerThrottle();
    }
    QStringList lines(const QString& part) const { return log_.messages().filter(part); }

    double now_ = 1000;
    test::LogCapture log_;
};

TEST_F(PosPrinterTest, PaperWidthsAndColumns) {
    HXPosPrinter p;
    EXPECT_EQ(p.paperWidths(), QList<int>({57, 69, 76}));
    EXPECT_EQ(p.PaperWidth(), 76);
    const struct {
        int mm, cols;
    } cases[] = {{76, 80}, {69, 65}, {57, 55}, {80, 0}};
    for (const auto& c : cases) {
        p.setPaperWidth(c.mm);
        EXPECT_EQ(p.paperWidthToCols(), c.cols) << c.mm;
    }
    EXPECT_EQ(int(HXPosPrinter::P57_5MM), 57);
    EXPECT_EQ(int(HXPosPrinter::P69_5MM), 69);
    EXPECT_EQ(int(HXPosPrinter::P76MM), 76);
}

TEST_F(PosPrinterTest, PrinterNames) {
    HXPosPrinter p;
    const struct {
        const char *name, *server, *queue;
    } cases[] = {
        {"server:queue", "server", "queue"}, {"caja1:tickets:2", "caja1", "tickets:2"},
        {"local", "", "local"},             {":cola", "", "cola"},
    };
    for (const auto& c : cases) {
        p.parsePrinterName(c.name);
        EXPECT_EQ(p.server(), c.server) << c.name;
        EXPECT_EQ(p.queueName(), c.queue) << c.name;
    }
    // Setting the name is declared without effect.
    p.setPrinterName("srv:cola");
    EXPECT_EQ(p.printerName(), "");
    EXPECT_EQ(lines("Not yet impl.: setPrinterName(").size(), 1);
}

TEST_F(PosPrinterTest, MarkersOncePerFiveMinutes) {
    HXPosPrinter p;
    p.paperWidthToCols();
    p.paperWidthToCols();
    EXPECT_EQ(lines("WARN: Beta impl.: paperWidthToCols(").size(), 1);
    EXPECT_TRUE(lines("WARN: Beta impl.: paperWidthToCols(").value(0).endsWith("-> 80"));
    now_ += 299;
    p.paperWidthToCols();
    EXPECT_EQ(lines("WARN: Beta impl.: paperWidthToCols(").size(), 1);
    now_ += 2;
    p.paperWidthToCols();
    EXPECT_EQ(lines("WARN: Beta impl.: paperWidthToCols(").size(), 2);

    p.cleanup();
    p.initStrBuffer();
    p.initEscBuffer();
    p.parsePrinterName("a:b");
    for (const char* op : {"cleanup(", "initStrBuffer(", "initEscBuffer(", "parsePrinterName("})
        EXPECT_EQ(lines(QStringLiteral("WARN: Beta impl.: ") + op).size(), 1) << op;
    EXPECT_TRUE(p.metric(1).isNull());
    p.flush();
    p.send("hola");
    p.sendStr("x");
    p.sendEsc("\x1b@");
    EXPECT_TRUE(p.cmd(1).isNull());
    p.initFile();
    for (const char* op : {"metric(", "flush(", "send(", "sendStr(", "sendEsc(", "cmd(", "initFile("})
        EXPECT_EQ(lines(QStringLiteral("Not yet impl.: ") + op).size(), 1) << op;
}

}  // namespace
