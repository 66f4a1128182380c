// The field editor widgets: locale forms of numbers, dates with an explicit
// empty state, times, images, and their remote events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "legacy/hxdateedit.h"
#include "legacy/hxlineedit.h"
#include "legacy/hxpixmapview.h"
#include "legacy/hxtimeedit.h"
#include "legacy/qlabel.h"
#include "legacyfixtures.h"

using corvane::legacy::HXDateEdit;
using corvane::legacy::HXLineEdit;
using corvane::legacy::HXPixmapView;
using corvane::legacy::HXTimeEdit;
namespace test = corvane::test;

namespace {

// Delivers the focus event straight to the widget's handler, so the code that switches between the
// two text forms runs without a window. The application's focus widget does not change, so
// hasFocus() stays false during such a call.
void focus(QWidget* w, QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(w, &event);
}

// The owner's type and length reach the editor through its constructor. With a plain widget as
// parent there is no field to ask, so _tipo stays empty and autoSelect stays off.
TEST(HXLineEdit, BindsToTheOwnersField) {
    test::FakeFieldEditor string(QStringLiteral("string"), 12);
    HXLineEdit s(&string);
    EXPECT_EQ(s._tipo, "string");
    EXPECT_EQ(s.maxLength(), 12);
    EXPECT_TRUE(s.autoSelect);
    EXPECT_EQ(s.partInteger, 8);
    // QLineEdit takes a maximum length of 0 literally and would drop all text, so the owner's 0
    // must not be handed on as it is.
    test::FakeFieldEditor unlimited(QStringLiteral("string"), 0);
    HXLineEdit u(&unlimited);
    u.setDisplayText(QStringLiteral("abc"));
    EXPECT_EQ(u.valueText(), "abc") << "a length of 0 sets no limit";
    test::FakeFieldEditor number(QStringLiteral("double"));
    HXLineEdit d(&number);
    EXPECT_TRUE(d.alignment() & Qt::AlignRight);
    QWidget plain;
    HXLineEdit filter(&plain);
    EXPECT_TRUE(filter._tipo.isEmpty());
    EXPECT_FALSE(filter.autoSelect);
}

TEST(HXLineEdit, SpanishNumbersShownGroupedReadPlain) {
    test::SpanishNumbers es;
    // One value in its three forms. With 2 decimals, 1234.5 shows as "1.234,50", turns into
    // "1234,50" for editing and reads back as "1234.5". Text that is no number passes through
    // unchanged, as does text of type "string".
    struct Case {
        const char* type;
        int decimals;
        QVariant given;
        const char* shown;    // unfocused
        const char* edited;   // after focus in
        const char* value;    // text()
    } cases[] = {
        {"double", 2, QStringLiteral("12.5"), "12,50", "12,50", "12.5"},
        {"double", 2, 1234.5, "1.234,50", "1234,50", "1234.5"},
        {"double", 2, QStringLiteral("-1234.5"), "-1.234,50", "-1234,50", "-1234.5"},
        {"double", 0, QStringLiteral("7"), "7", "7", "7"},
        {"double", 2, QStringLiteral("abc"), "abc", "abc", "abc"},
        {"int", 0, QStringLiteral("1234567"), "1.234.567", "1234567", "1234567"},
        {"uint", 0, 42, "42", "42", "42"},
        {"string", 0, QStringLiteral("1234.5"), "1234.5", "1234.5", "1234.5"},
        {"double", 2, QStringLiteral(""), "", "", ""},
        {"double", 2, QVariant(), "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.given.toString().toStdString());
        test::FakeFieldEditor owner(QString::fromLatin1(c.type));
        HXLineEdit edit(&owner);
        // Set before the text, so that the number of decimals is in place when setDisplayText()
        // formats the value.
        edit.partDecimal = c.decimals;
        edit.setDisplayText(c.given);
        // The qualified call reads the raw characters in the editor, while valueText() turns them
        // back into the plain value. That value is checked in both forms, since neither grouping
        // nor focus may alter it.
        EXPECT_EQ(edit.QLineEdit::text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(edit.valueText(), QString::fromUtf8(c.value));
        focus(&edit, QEvent::FocusIn);
        EXPECT_EQ(edit.QLineEdit::text(), QString::fromUtf8(c.edited));
        EXPECT_EQ(edit.valueText(), QString::fromUtf8(c.value));
        // Losing focus must restore the grouped form exactly, so entering and leaving a field
        // without typing changes nothing.
        focus(&edit, QEvent::FocusOut);
        EXPECT_EQ(edit.QLineEdit::text(), QString::fromUtf8(c.shown));
    }
}

// setDisplayText() itself looks at the focus here, so a sent event is not enough: the owner is
// shown and activated to get real keyboard focus.
TEST(HXLineEdit, FocusedEditorShowsTheTextAsGiven) {
    test::SpanishNumbers es;
    test::FakeFieldEditor owner(QStringLiteral("double"));
    auto* edit = new HXLineEdit(&owner);
    edit->partDecimal = 2;
    owner.show();
    edit->setFocus();
    QApplication::setActiveWindow(&owner);
    QApplication::processEvents();
    // Some platforms grant no focus to a test window. The test is then skipped, because the
    // unfocused form would make the next expectation fail for no fault of the editor.
    if (!edit->hasFocus()) GTEST_SKIP() << "no keyboard focus on this platform";
    edit->setDisplayText(QStringLiteral("1234,5"));
    EXPECT_EQ(edit->QLineEdit::text(), "1234,5");
    // The false argument asks for the formatted text even while the editor has focus, so "1234,5"
    // becomes "1.234,50".
    edit->setDisplayText(QStringLiteral("1234,5"), false);
    EXPECT_EQ(edit->QLineEdit::text(), "1.234,50");
}

// A read-only field cannot be edited, so focus must not swap "1.234,50" for the editing form
// "1234,50".
TEST(HXLineEdit, ReadOnlyEditorKeepsItsFormOnFocus) {
    test::SpanishNumbers es;
    test::FakeFieldEditor owner(QStringLiteral("double"));
    HXLineEdit edit(&owner);
    edit.partDecimal = 2;
    edit.setDisplayText(1234.5);
    edit.setReadOnly(true);
    focus(&edit, QEvent::FocusIn);
    EXPECT_EQ(edit.QLineEdit::text(), "1.234,50");
}

TEST(HXLineEdit, LostFocusIsEmitted) {
    HXLineEdit edit;
    int lost = 0;
    QObject::connect(&edit, &HXLineEdit::lostFocus, [&] { ++lost; });
    focus(&edit, QEvent::FocusOut);
    EXPECT_EQ(lost, 1);
}

// Qt's date editor holds some valid date at all times, so "no date" has to be tracked beside it.
// An invalid QVariant stands for it when written and when read.
TEST(HXDateEdit, NoDateIsAnExplicitState) {
    HXDateEdit edit(nullptr, QStringLiteral("fecha"));
    EXPECT_EQ(edit.objectName(), "fecha");
    EXPECT_EQ(edit.minimumWidth(), 90);
    EXPECT_EQ(edit.maximumWidth(), 90);
    EXPECT_EQ(edit.displayFormat(), "dd-MM-yyyy");
    EXPECT_FALSE(edit.dateText().isValid()) << "starts with no date";
    struct Case {
        QVariant given;
        QVariant read;
    } cases[] = {
        {QDate(2018, 5, 31), QStringLiteral("2018-05-31")},
        {QVariant(), QVariant()},
        {QStringLiteral("2018-05-31"), QStringLiteral("2018-05-31")},
        {QStringLiteral("NAN"), QVariant()},
        {QStringLiteral("31-05-2018"), QStringLiteral("2018-05-31")},
        {QStringLiteral(""), QVariant()},
        // A real 1 January 2000 is a date, not the empty state.
        {QDate(2000, 1, 1), QStringLiteral("2000-01-01")},
        {QStringLiteral("2000-01-01"), QStringLiteral("2000-01-01")},
        {QDateTime(QDate(2020, 2, 29), QTime(10, 0)), QStringLiteral("2020-02-29")},
    };
    // One editor serves all rows, so each row also tests the way out of the state before it. The
    // second row, for instance, must drop the date that the first one set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toString().toStdString());
        edit.setDateText(c.given);
        EXPECT_EQ(edit.dateText(), c.read);
    }
    EXPECT_EQ(edit.styleSheet(), "color: black");
}

TEST(HXDateEdit, PickingADateLeavesTheEmptyState) {
    HXDateEdit edit;
    // The qualified call goes round the widget's own setters, much as a pick in the calendar does.
    // The editor must notice the change of the base class itself, or it would still report no
    // date.
    edit.QDateEdit::setDate(QDate(2021, 3, 4));
    EXPECT_EQ(edit.dateText(), "2021-03-04");
}

// The separator alters only what is displayed. Dates go in and come out in ISO form under "/" as
// under "-", and a time part is cut off.
TEST(LegacyQDateEdit, IsoDatesWhateverTheSeparator) {
    corvane::legacy::QDateEdit edit;
    EXPECT_EQ(edit.date_, "2000-01-01");
    EXPECT_EQ(edit.separator(), "-");
    edit.setSeparator(QStringLiteral("/"));
    EXPECT_EQ(edit.displayFormat(), "dd/MM/yyyy");
    EXPECT_EQ(edit.separator(), "/");
    edit.setDateText(QDate(2018, 5, 31));
    EXPECT_EQ(edit.dateText(), "2018-05-31");
    edit.setDateText(QStringLiteral("2019-12-24T10:00:00"));
    EXPECT_EQ(edit.dateText(), "2019-12-24");
    // A text that is no date changes nothing.
    edit.setDateText(QStringLiteral("mañana"));
    EXPECT_EQ(edit.dateText(), "2019-12-24");
}

TEST(HXTimeEdit, TakesHoursMinutesSeconds) {
    HXTimeEdit edit;
    EXPECT_EQ(edit.displayFormat(), "hh:mm:ss");
    edit.setTimeValue(QStringLiteral("9:5:0"));
    EXPECT_EQ(edit.text(), "09:05:00");
    edit.setTimeValue(QTime(23, 59, 58));
    EXPECT_EQ(edit.time(), QTime(23, 59, 58));
    // A text without seconds is refused as a whole and the time set before it stays, instead of
    // being read as 10:30:00.
    edit.setTimeValue(QStringLiteral("10:30"));
    EXPECT_EQ(edit.time(), QTime(23, 59, 58)) << "all three parts are required";
}

TEST(HXPixmapView, AutoScalingKeepsTheAspectRatio) {
    HXPixmapView view;
    view.resize(220, 220);
    view.show();
    // Pending events run first so that the layout gives the inner view its size, which the scaling
    // depends on.
    QApplication::processEvents();
    QPixmap wide(400, 100);
    wide.fill(Qt::red);
    view.setPixmap(wide);
    QApplication::processEvents();
    EXPECT_EQ(view.pixmapView_->pixmap(Qt::ReturnByValue).size(), QSize(400, 100)) << "unscaled by default";
    view.setAutoScaled(true);
    QApplication::processEvents();
    const QSize shown = view.pixmapView_->pixmap(Qt::ReturnByValue).size();
    const QSize box = view.pixmapView_->size();
    EXPECT_LE(shown.width(), box.width());
    EXPECT_LE(shown.height(), box.height());
    // The source is 4 to 1. Whole pixels round the ratio a little, for example 218 by 54 gives
    // about 4.04, hence the tolerance.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0, 0.1);
    EXPECT_EQ(view.pixmap().size(), QSize(400, 100)) << "the kept image stays unscaled";
}

TEST(HXPixmapView, PreviewsALocalFileOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foto.png"));
    QImage image(10, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path));
    HXPixmapView view;
    // A URL that is not a local file loads nothing and leaves path_ empty, so it does not count as
    // the last path shown.
    view.previewUrl(QUrl(QStringLiteral("http://example.com/foto.png")));
    EXPECT_TRUE(view.pixmap().isNull());
    EXPECT_TRUE(view.path_.isEmpty());
    view.previewUrl(QUrl::fromLocalFile(path));
    EXPECT_EQ(view.pixmap().size(), QSize(10, 20));
    // clear() drops the image but not the remembered path, which is why previewing the same file
    // again leaves the view empty.
    view.clear();
    view.previewUrl(QUrl::fromLocalFile(path));
    EXPECT_TRUE(view.pixmapView_->pixmap(Qt::ReturnByValue).isNull()) << "the same path is not read again";
    view.previewUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_TRUE(view.pixmap().isNull()) << "an unreadable file shows an empty image";
}

TEST(FieldEditorWidgets, PostTheirChangesOnARemoteDesktop) {
    test::RemoteDgi remote;
    test::LoadedDgi loaded(&remote);
    test::FakeFieldEditor owner(QStringLiteral("string"));
    // The pixmap event carries this value, the field's key for the image, and not the image data.
    owner.value = QStringLiteral("RK@abc");
    HXLineEdit line(&owner);
    line.setDisplayText(QStringLiteral("hola"));
    EXPECT_TRUE(line.QLineEdit::text().isEmpty()) << "nothing changes here";
    HXDateEdit date(&owner);
    date.setDateText(QDate(2018, 5, 31));
    EXPECT_EQ(date.dateText(), "2018-05-31") << "the date is also set here";
    HXTimeEdit time(&owner);
    time.setTimeValue(QStringLiteral("9:5:0"));
    HXPixmapView view(&owner);
    QPixmap pix(4, 4);
    view.setPixmap(pix);
    EXPECT_TRUE(view.pixmap().isNull());
    // The events sit in a map under the owner's name and the operation, so a second event with the
    // same key replaces the first.
    const QVariantMap& e = remote.queue.events;
    EXPECT_EQ(e.value("fdbCampo_setText"), "hola");
    EXPECT_EQ(e.value("fdbCampo_CreateWidget"), "QDateEdit");
    // The event carries QDate's default text, not the ISO form that dateText() returns.
    EXPECT_EQ(e.value("fdbCampo_setDate"), QDate(2018, 5, 31).toString());
    EXPECT_EQ(e.value("fdbCampo_setTime"), "09:05:00");
    EXPECT_EQ(e.value("fdbCampo_setPixmap"), "RK@abc");
}

}  // namespace
