// Image fields: scaling to the longest side, XPM storage, clipboard, clear, save.
#include "fielddbfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

using namespace corvane;
using namespace corvane::test;

namespace {

using FieldImageTest = FieldDb;

TEST_F(FieldImageTest, ScalesToTheLongestSide) {
    struct Case {
        QSize in, out;
    };
    // The longer side is cut to 600 and the other follows in proportion: 1200x800 is halved to
    // 600x400. Smaller images are not enlarged, and for 601x3 the short side comes to 2.995 and
    // must round to 3.
    const Case cases[] = {{{1200, 800}, {600, 400}}, {{800, 1200}, {400, 600}}, {{500, 300}, {500, 300}},
                          {{600, 600}, {600, 600}}, {{601, 3}, {600, 3}}};
    for (const Case& c : cases) {
        QImage img(c.in, QImage::Format_RGB32);
        img.fill(Qt::red);
        EXPECT_EQ(HXFieldDB::scaledToLimit(img, 600).size(), c.out) << c.in.width() << "x" << c.in.height();
    }
}

TEST_F(FieldImageTest, ClipboardStoresXpmAndClearWritesNull) {
    HXSqlCursor* c = cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("foto");
    ASSERT_TRUE(w->pixmapView());
    EXPECT_EQ(w->maxPixImages(), 600);
    QImage img(1200, 800, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QApplication::clipboard()->setImage(img);
    w->setPixmapFromClipboard();
    ASSERT_FALSE(c->bufferIsNull("foto"));
    QImage stored;
    QString value = c->valueBuffer("foto").toString();
    // The buffer may hold a reference instead of the image, and the content is then looked up by
    // that key in hxlarge or in hxlarge_fichas. The first lookup overwrites value, so the second
    // takes the key from the buffer again.
    if (value.startsWith("RK@")) {  // stored out of the row
        value = scalar("SELECT contenido FROM hxlarge WHERE refkey = '" + value + "'").toString();
        if (value.isEmpty())
            value = scalar("SELECT contenido FROM hxlarge_fichas WHERE refkey = '" + c->valueBuffer("foto").toString() + "'").toString();
    }
    ASSERT_TRUE(stored.loadFromData(value.toUtf8(), "XPM")) << value.left(80).toStdString();
    // The 1200x800 picture was reduced before it was stored, not just for display.
    EXPECT_EQ(stored.size(), QSize(600, 400));

    w->clearPixmap();
    EXPECT_TRUE(c->bufferIsNull("foto"));
}

TEST_F(FieldImageTest, SaveProposesTheNameAndFilter) {
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("foto");
    w->savePixmap("PNG");
    ASSERT_FALSE(prompt.asked.isEmpty());
    // The format PNG turns up in lower case in both the proposed name and the filter.
    EXPECT_EQ(prompt.asked.last(), "save:Guardar imagen como|imagen.png|*.png");
}

TEST_F(FieldImageTest, AnImageOfAnotherTableGetsNoEditor) {
    cursorIn(HXSqlCursor::Insert);
    // Naming a table is enough to leave out both views, even though fichas is the table of the
    // form's own cursor.
    HXFieldDB* w = field("foto", [](HXFieldDB* f) { f->setTableName("fichas"); });
    EXPECT_FALSE(w->pixmapView());
    EXPECT_FALSE(w->editor());
}

}  // namespace
