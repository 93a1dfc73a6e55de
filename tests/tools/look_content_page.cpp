// Shows the Order Content Manager page on an order of 60 photos in three
// categories (and a few other files), then the image viewer and the
// category dialogs, and saves a picture of each, for looking at them under
// Xvfb:  look_content_page <folder for the pictures>
#include "../content/ContentTestFiles.h"

#include "config/ProgramSettings.h"
#include "content/ui/ContentCategoryAdd.h"
#include "content/ui/ContentCategorySelect.h"
#include "content/ui/ContentListModel.h"
#include "content/ui/ContentListView.h"
#include "content/ui/ContentManagerPage.h"
#include "content/ui/View.h"
#include "shell/ModalDialogs.h"
#include "shell/ProgramFonts.h"
#include "shell/ProgramIcons.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

using namespace contenttest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Page host with no navigation and no customer, which always reports order 57. The files below are
// written under a "57" folder to match.
class LookHost final : public PageHost {
public:
    void showPage(PageId) override {}
    std::optional<qint32> selectedCustomerId() const override { return std::nullopt; }
    std::optional<qint32> selectedOrderId() const override { return 57; }
};

// A made-up photo: sky, sun, hills and its number.
QImage Photo(int number, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each photo number gets its own sky colour. For example, number 3 gives hue 111, with the
    // bottom of the gradient at 151.
    const int hue = (number * 37) % 360;
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 255));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 220, 90));
    painter.setPen(Qt::NoPen);
    // The sun's centre moves across 2/8 to 6/8 of the width as the number cycles modulo 5. Number
    // 7 gives 4/8, which is x = 800 at width 1600.
    painter.drawEllipse(QPoint(width * (2 + number % 5) / 8, height / 4), height / 9, height / 9);
    QPainterPath hills;
    hills.moveTo(0, height);
    // Steps of an eighth of the width give nine points of a sine-shaped ridge around 60% of the
    // height.
    for (int x = 0; x <= width; x += width / 8)
        hills.lineTo(x, height * 0.6 + std::sin(x * 0.004 + number) * height * 0.12);
    hills.lineTo(width, height);
    painter.setBrush(QColor::fromHsv((hue + 120) % 360, 160, 130));
    painter.drawPath(hills);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(height / 6);
    font.setBold(true);
    painter.setFont(font);
    // The number is drawn in the bottom-right corner, inset by a twentieth of the width and
    // height.
    painter.drawText(image.rect().adjusted(0, 0, -width / 20, -height / 20), Qt::AlignRight | Qt::AlignBottom,
                     QString::number(number));
    return image;
}

// Builds a TIFF block in EXIF layout with a Make string and an Orientation tag, and an optional
// second directory pointing at an embedded JPEG thumbnail, then wraps it and the picture into a
// JPEG.
QByteArray OrientedJpeg(const QImage &picture, int orientation, const QByteArray &thumbnail)
{
    // Leaves 256 bytes for the directories and strings, with room after them for the thumbnail,
    // which is placed at offset 256.
    TiffWriter tiff(false, 256 + int(thumbnail.size()));
    tiff.Directory(8, 2, thumbnail.isEmpty() ? 0 : 100);
    tiff.Entry(8, 0, 0x010F, 2, 9, 0); // made by: filled below
    tiff.Entry(8, 1, 0x0112, 3, 1, quint32(orientation));
    // A nine-byte ASCII value does not fit in an entry, so its offset goes in the value field.
    // First directory at 8, plus 2 bytes of entry count, plus 8 bytes into entry 0, gives 18.
    tiff.Put32(8 + 2 + 8, 60);
    // Nine bytes: eight characters plus the terminating zero the ASCII count includes.
    tiff.PutBytes(60, QByteArray("Brenmoor", 9));
    if (!thumbnail.isEmpty()) {
        tiff.Directory(100, 2, 0);
        // Tags 0x0201 and 0x0202 give the thumbnail's offset (256) and byte length.
        tiff.Entry(100, 0, 0x0201, 4, 1, 256);
        tiff.Entry(100, 1, 0x0202, 4, 1, quint32(thumbnail.size()));
        tiff.PutBytes(256, thumbnail);
    }
    return JpegWithExif(tiff.Data(), picture);
}

void Settle(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    // qWait keeps processing events, so timers, thumbnail results and repaints are handled while
    // waiting.
    while (waited.elapsed() < milliseconds)
        QTest::qWait(20);
}

void Save(QWidget &widget, const QString &fileName)
{
    const bool saved = widget.grab().save(fileName);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(fileName));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    ChooseIconTheme();
    application.setFont(ProgramFont());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(out);
    QTemporaryDir data;
    const QStringList categories{u"Drafts"_s, u"Published"_s, u"Wedding photos"_s};
    int number = 1;
    for (const QString &category : categories) {
        // Three categories of 20 photos give numbers 1 to 60. Odd numbers carry an embedded
        // thumbnail and even ones carry none, so both thumbnail paths are exercised.
        for (int i = 0; i < 20; ++i, ++number) {
            const QImage photo = Photo(number, 1600, 1200);
            const QByteArray thumbnail = number % 2 ? EncodeImage(Photo(number, 160, 120), "JPEG") : QByteArray();
            // Produces names such as <data>/57/Drafts/IMG_0001.JPG, with the number zero-padded to
            // four digits.
            const QString name = u"%1/57/%2/IMG_%3.JPG"_s.arg(data.path(), category).arg(number, 4, 10, QLatin1Char('0'));
            QDir().mkpath(QFileInfo(name).absolutePath());
            WriteFile(name, OrientedJpeg(photo, 1, thumbnail));
        }
    }
    WriteFile(data.path() + u"/57/Published/clip.avi"_s, MotionJpegAvi(Photo(99, 320, 240)));
    WriteFile(data.path() + u"/57/Published/notes.txt"_s, "Notes of the shoot");
    // An empty folder, so a category with no files is also shown.
    QDir().mkpath(data.path() + u"/57/Proofs"_s);

    ProgramSettings settings;
    settings.setDataFolder(data.path());
    LookHost host;
    ContentManagerPage page(PageContext{settings, host});
    page.resize(1260, 900);
    page.show();
    page.bringToFront();
    QElapsedTimer waited;
    waited.start();
    // Polls for up to a minute until no thumbnail lookups are pending and the thumbnail workers
    // are idle with nothing queued.
    while (waited.elapsed() < 60000) {
        Settle(100);
        const TThumbnailThreadControl *control = page.Thumbnails().Control();
        if (page.PendingThumbnailLookups() == 0 && control->ActiveWorkers() == 0 && control->QueuedFiles() == 0)
            break;
    }
    Settle(300);
    ContentListView *view = page.ListViewOrderContent;
    const QList<int> items = view->ContentModel()->ItemsInListOrder();
    // items.value falls back to 0 if the list has fewer than three entries.
    view->SelectItems({items.value(2)});
    Settle(200);
    Save(page, out + u"/page.png"_s);
    // The smallest main window leaves the page about this much room.
    page.resize(1010, 640);
    Settle(300);
    Save(page, out + u"/page-small.png"_s);
    page.resize(1260, 900);
    Settle(300);
    const QModelIndex published = view->ContentModel()->IndexOfCategory(2);
    // Scrolls so the category's header sits 300 pixels below the top. If its top is at 1000 with
    // the bar at 0, the bar moves to 700.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + view->visualRect(published).top() - 300);
    Settle(200);
    Save(page, out + u"/page-middle.png"_s);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    Settle(200);
    Save(page, out + u"/page-scrolled.png"_s);

    // The modal windows are grabbed while they are shown.
    ModalDialogs::setHandler([&](const ModalDialogRequest &request) {
        // Each modal dialog the page opens arrives here instead of running its own loop, so it can
        // be shown, grabbed and closed.
        QDialog &dialog = *request.dialog;
        dialog.show();
        Settle(400);
        if (auto *viewer = qobject_cast<TFormView *>(&dialog)) {
            Save(*viewer, out + u"/viewer.png"_s);
            QTest::mouseClick(viewer->ImgView32Preview, Qt::LeftButton);
            Settle(200);
            Save(*viewer, out + u"/viewer-next.png"_s);
        } else {
            Save(dialog, out + u"/"_s + dialog.objectName() + u".png"_s);
        }
        dialog.hide();
        // Reporting Rejected makes the page continue as if the user had cancelled.
        return int(QDialog::Rejected);
    });
    page.ViewContentItem(items.value(2));
    page.ButtonContentAddCategoryClick();
    view->clearSelection();
    page.ButtonContentAddClick();
    // Clears the handler so later dialogs are no longer intercepted.
    ModalDialogs::setHandler({});
    page.shutDown();
    return 0;
}
