/*
 * Tests the image viewer (TFormView) opened from the content page. Each test builds a tree of
 * picture files through the fixture and registers a callback with f->Dialogs.expect before the
 * action that opens the viewer. The callback drives the view with clicks, wheel events and keys,
 * records what it shows, and returns the view's result; the assertions run after the opening call
 * returns. The helpers in the anonymous namespace make test pictures, compare pixels with a
 * tolerance and send wheel events. init gives every test a fresh fixture and cleanup destroys it.
 */
#include "ContentPageFixture.h"
#include "TestEnvironment.h"

#include "content/ViewerPictures.h"
#include "content/ui/View.h"

#include <QWheelEvent>

using namespace contenttest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Wraps the picture in a JPEG whose EXIF data holds one TIFF directory with a single entry, tag
// 0x0112 (Orientation) of type 3 (SHORT) and count 1, set to the given orientation value.
QByteArray OrientedJpeg(int orientation, const QImage &picture)
{
    TiffWriter tiff(false, 64);
    tiff.Directory(8, 1, 0);
    tiff.Entry(8, 0, 0x0112, 3, 1, quint32(orientation));
    return JpegWithExif(tiff.Data(), picture);
}

QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Compares each channel separately, so lossy JPEG output still matches: a decoded red of (250, 3,
// 0) passes against (255, 0, 0), since no channel differs by more than 40.
bool Near(QRgb actual, QColor expected, int tolerance = 40)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance && std::abs(qGreen(actual) - expected.green()) <= tolerance
           && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Delivers the event synchronously at the widget's centre with only a vertical angle delta; in Qt,
// 120 is one standard notch.
void Wheel(QWidget *target, int delta)
{
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

} // namespace

// The image viewer opened from the content page: what it shows and how the
// mouse, the wheel and the keyboard step through the list.
class TestContentViewer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ContentPageFixture> f;
    int m_red = -1;
    int m_green = -1;
    int m_turned = -1;
    int m_blue = -1;

    // Drafts: red.jpg, green.png, turned.jpg (stored landscape with
    // orientation 6); Published: empty; Final: blue.jpg.
    void OpenOrder()
    {
        f->Make(u"57/Drafts/1 red.jpg"_s, EncodeImage(Filled(800, 600, Qt::red), "JPEG"));
        f->Make(u"57/Drafts/2 green.png"_s, EncodeImage(Filled(300, 500, Qt::green), "PNG"));
        f->Make(u"57/Drafts/3 turned.jpg"_s, OrientedJpeg(6, QuarterImage(1600, 1200)));
        f->MakeFolder(u"57/Published"_s);
        f->Make(u"57/Final/4 blue.jpg"_s, EncodeImage(Filled(640, 480, Qt::blue), "JPEG"));
        f->Open(57);
        // Item maps a file path to the index the page gave it once the folder is open; the tests
        // expect stepping order red, green, turned, blue.
        m_red = f->Item(u"57/Drafts/1 red.jpg"_s);
        m_green = f->Item(u"57/Drafts/2 green.png"_s);
        m_turned = f->Item(u"57/Drafts/3 turned.jpg"_s);
        m_blue = f->Item(u"57/Final/4 blue.jpg"_s);
    }

    // With no picture this returns 0, which is black, so Near fails against red, green and blue.
    static QRgb CentrePixel(const TFormView &view)
    {
        const QImage &picture = view.ImgView32Preview->Picture();
        return picture.isNull() ? 0 : picture.pixel(picture.width() / 2, picture.height() / 2);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ContentPageFixture>(); }
    void cleanup() { f.reset(); }

    void steppingThroughTheList()
    {
        OpenOrder();
        QList<int> shown;
        QStringList titles;
        QList<bool> colours;
        bool fullScreen = false;
        bool visibleAfterEscape = true;
        // The callback is registered before the double click below opens the viewer; pending()
        // being 0 afterwards shows it was consumed.
        f->Dialogs.expect<TFormView>([&](TFormView &view) {
            fullScreen = view.windowState().testFlag(Qt::WindowFullScreen)
                         && view.windowFlags().testFlag(Qt::FramelessWindowHint)
                         && view.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QWidget *picture = view.ImgView32Preview;
            const auto record = [&] {
                shown.append(view.Item);
                titles.append(view.windowTitle());
            };
            record();
            colours.append(Near(CentrePixel(view), Qt::red));
            QTest::mouseClick(picture, Qt::LeftButton); // green
            record();
            colours.append(Near(CentrePixel(view), Qt::green));
            QTest::mouseClick(picture, Qt::RightButton); // red
            record();
            // Stepping back from the first item wraps to the last item, blue, in Final.
            QTest::mouseClick(picture, Qt::RightButton); // before the first: the last
            record();
            colours.append(Near(CentrePixel(view), Qt::blue));
            QTest::mouseClick(picture, Qt::LeftButton); // after the last: the first
            record();
            // The middle button does not step, so the item stays red.
            QTest::mouseClick(picture, Qt::MiddleButton); // nothing
            record();
            QTest::mouseClick(picture, Qt::LeftButton);
            QTest::mouseClick(picture, Qt::LeftButton);
            // Starting from red, three forward steps give green, then turned, then blue; the empty
            // Published folder adds no item to step onto.
            QTest::mouseClick(picture, Qt::LeftButton); // past the empty category
            record();
            // Return does not step, so the item stays blue.
            QTest::keyClick(&view, Qt::Key_Return); // other keys do nothing
            record();
            QTest::keyClick(&view, Qt::Key_Escape);
            visibleAfterEscape = view.isVisible();
            return view.result();
        });
        f->Click(m_red);
        QTest::mouseDClick(f->View().viewport(), Qt::LeftButton, Qt::NoModifier, f->Centre(m_red));
        f->Settle();
        QCOMPARE(f->Dialogs.pending(), 0);
        QVERIFY(fullScreen);
        QCOMPARE(shown, QList<int>({m_red, m_green, m_red, m_blue, m_red, m_red, m_blue, m_blue}));
        QCOMPARE(titles, QStringList({u"1 red.jpg"_s, u"2 green.png"_s, u"1 red.jpg"_s, u"4 blue.jpg"_s, u"1 red.jpg"_s,
                                      u"1 red.jpg"_s, u"4 blue.jpg"_s, u"4 blue.jpg"_s}));
        QCOMPARE(colours, QList<bool>({true, true, true}));
        QVERIFY(!visibleAfterEscape);
        // Closing only hides it; the next view uses the same window.
        TFormView *viewer = f->Page().FormView();
        QVERIFY(viewer);
        f->Dialogs.expect<TFormView>([](TFormView &view) { return view.result(); });
        f->Click(m_green);
        f->Page().MenuViewContentItem->trigger();
        QCOMPARE(f->Page().FormView(), viewer);
        QCOMPARE(viewer->Item, m_green);
    }

    void theWheelStepsOncePerNotch()
    {
        OpenOrder();
        QList<int> shown;
        f->Dialogs.expect<TFormView>([&](TFormView &view) {
            QWidget *picture = view.ImgView32Preview;
            // A negative delta steps forward: green goes to turned.
            Wheel(picture, -120); // towards the user: forward
            shown.append(view.Item);
            Wheel(picture, 120); // away: backward
            shown.append(view.Item);
            // 60 is half a notch and does not step yet; the second 60 completes the notch and
            // steps back from green to red.
            Wheel(picture, 60); // half a notch: not yet
            shown.append(view.Item);
            Wheel(picture, 60);
            shown.append(view.Item);
            // -240 counts as two notches, moving from red past green to turned.
            Wheel(&view, -240); // two notches at once, on the window itself
            shown.append(view.Item);
            QTest::keyClick(&view, Qt::Key_Escape);
            return view.result();
        });
        // Opens the viewer directly on green, without the double click used in the first test.
        f->Page().ViewContentItem(m_green);
        QCOMPARE(shown, QList<int>({m_turned, m_green, m_green, m_red, m_turned}));
    }

    void orientationSixIsShownUpright()
    {
        OpenOrder();
        QImage picture;
        QSize area;
        f->Dialogs.expect<TFormView>([&](TFormView &view) {
            picture = view.ImgView32Preview->Picture();
            area = view.PictureArea();
            return view.result();
        });
        f->Page().ViewContentItem(m_turned);
        // Stored 1600 x 1200 and turned a quarter clockwise: a portrait that
        // fills the screen's height.
        QVERIFY(!picture.isNull());
        // Rotated from 1600 x 1200 storage, the picture must come out taller than wide and scaled
        // to the area's full height.
        QVERIFY(picture.height() > picture.width());
        QCOMPARE(picture.height(), area.height());
        // The width follows the 3:4 portrait ratio: for an area 1080 high it must be 810, with 1
        // pixel allowed for rounding.
        QVERIFY(std::abs(picture.width() - area.height() * 3 / 4) <= 1);
        // The bottom-left quarter (blue) is now top left, red top right.
        const int w = picture.width();
        const int h = picture.height();
        QVERIFY(Near(picture.pixel(w / 4, h / 4), Qt::blue));
        QVERIFY(Near(picture.pixel(w * 3 / 4, h / 4), Qt::red));
        // After a quarter clockwise turn, top right holds what was stored top left and bottom left
        // what was stored bottom right, so the assertions imply red was top left and yellow bottom
        // right.
        QVERIFY(Near(picture.pixel(w / 4, h * 3 / 4), Qt::yellow));
    }

    void theNextPictureIsDecodedAhead()
    {
        OpenOrder();
        ViewerPictureCache &pictures = f->Page().ViewerPictures();
        int startedBeforeStep = 0;
        int startedAfterStep = 0;
        bool nextReady = false;
        f->Dialogs.expect<TFormView>([&](TFormView &view) {
            // With green open, the next item is turned, and the cache should decode it ahead at
            // the viewer's picture size.
            const QString next = f->Data(u"57/Drafts/3 turned.jpg"_s);
            QElapsedTimer waited;
            waited.start();
            // Polls for up to 20 seconds for the decode that runs ahead; the loop ends early once
            // the picture is ready.
            while (!pictures.IsReady(next, view.PictureArea()) && waited.elapsed() < 20000)
                QTest::qWait(10);
            nextReady = pictures.IsReady(next, view.PictureArea());
            startedBeforeStep = pictures.DecodesStarted();
            QTest::mouseClick(view.ImgView32Preview, Qt::LeftButton);
            startedAfterStep = pictures.DecodesStarted();
            return view.result();
        });
        f->Page().ViewContentItem(m_green);
        QVERIFY(nextReady);
        // The step found its picture waiting; what it started is the one after.
        QCOMPARE(f->Page().FormView()->Item, m_turned);
        // Stepping onto an already decoded picture must start at most one new decode, the one
        // ahead of turned.
        QVERIFY(startedAfterStep - startedBeforeStep <= 1);
        QVERIFY(pictures.IsReady(f->Data(u"57/Drafts/3 turned.jpg"_s), f->Page().FormView()->PictureArea()));
    }

    void filesThatAreGoneOrUnreadable()
    {
        f->Make(u"58/Drafts/a.jpg"_s, EncodeImage(Filled(80, 60, Qt::red), "JPEG"));
        f->Make(u"58/Drafts/b.jpg"_s, EncodeImage(Filled(80, 60, Qt::green), "JPEG"));
        // c exists as a file, but its bytes are not an image, so it can never decode.
        f->Make(u"58/Drafts/c.jpg"_s, "not a picture");
        f->Open(58);
        const int a = f->Item(u"58/Drafts/a.jpg"_s);
        const int c = f->Item(u"58/Drafts/c.jpg"_s);
        QList<int> shown;
        bool blackForUnreadable = false;
        f->Dialogs.expect<TFormView>([&](TFormView &view) {
            // b is removed by another program: the step passes over it.
            QFile::remove(f->Data(u"58/Drafts/b.jpg"_s));
            // From a, the step skips the deleted b and lands on c.
            QTest::mouseClick(view.ImgView32Preview, Qt::LeftButton);
            shown.append(view.Item);
            // The check needs both an empty picture and a black grab at pixel (5, 5).
            blackForUnreadable = view.ImgView32Preview->Picture().isNull()
                                 && view.ImgView32Preview->grab().toImage().pixelColor(5, 5) == QColor(Qt::black);
            // From c, the last item, the step wraps to a.
            QTest::mouseClick(view.ImgView32Preview, Qt::LeftButton);
            shown.append(view.Item);
            return view.result();
        });
        f->Page().ViewContentItem(a);
        QCOMPARE(shown, QList<int>({c, a}));
        QVERIFY(blackForUnreadable);

        // With a single file every step shows it again.
        QVERIFY(QFile::remove(f->Data(u"58/Drafts/c.jpg"_s)));
        shown.clear();
        f->Dialogs.expect<TFormView>([&](TFormView &view) {
            QTest::mouseClick(view.ImgView32Preview, Qt::LeftButton);
            shown.append(view.Item);
            QTest::mouseClick(view.ImgView32Preview, Qt::RightButton);
            shown.append(view.Item);
            return view.result();
        });
        f->Page().ViewContentItem(a);
        QCOMPARE(shown, QList<int>({a, a}));

        // An item without a file opens nothing.
        const int before = int(f->Dialogs.shown().size());
        // c's file was removed above, so no new dialog may appear in the shown list.
        f->Page().ViewContentItem(c);
        QCOMPARE(int(f->Dialogs.shown().size()), before);
    }
};

KALVORA_TEST_MAIN(TestContentViewer)
#include "tst_ContentViewer.moc"
