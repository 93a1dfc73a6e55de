// Not a test: shows the content page of an order whose files include what a
// content folder may hold besides pictures, for looking at it under Xvfb:
//   tools/look.sh build/test/bin/content_look picture.png 8
// Drafts holds a named pipe called like a photo, a scan of 16 bits a
// channel, a camera photo (orientation 6, its EXIF thumbnail untagged) and
// a JPEG that holds no picture. The pipe is selected.
#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "content/FreeImageLoader.h"
#include "content/ui/ContentListModel.h"
#include "content/ui/ContentListView.h"
#include "content/ui/ContentManagerPage.h"
#include "shell/Page.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace contenttest;

namespace {

class OrderHost final : public PageHost {
public:
    void showPage(PageId) override {}
    std::optional<qint32> selectedCustomerId() const override { return std::nullopt; }
    std::optional<qint32> selectedOrderId() const override { return 57; }
};

QByteArray CameraPhoto()
{
    TiffWriter tiff(false, 4096);
    tiff.Directory(8, 1, 100);
    tiff.Entry(8, 0, 0x0112, 3, 1, 6);
    const QByteArray thumbnail = EncodeImage(QuarterImage(160, 120), "JPEG");
    tiff.Directory(100, 2, 0);
    tiff.Entry(100, 0, 0x0201, 4, 1, 200);
    tiff.Entry(100, 1, 0x0202, 4, 1, quint32(thumbnail.size()));
    tiff.PutBytes(200, thumbnail);
    return JpegWithExif(tiff.Data(), QuarterImage(640, 480));
}

} // namespace

int main(int argc, char **argv)
{
    kalvora::test::isolateUserFolders();
    QApplication application(argc, argv);
    LoadFreeImageLibrary();
    QTemporaryDir data;
    const QString drafts = data.filePath(QStringLiteral("57/Drafts/"));
    QDir().mkpath(drafts);
    MakePipe(drafts + QStringLiteral("pipe.jpg"));
    WriteFile(drafts + QStringLiteral("IMG_0001.jpg"), CameraPhoto());
    WriteFile(drafts + QStringLiteral("scan.tif"), Tiff16BitsPerChannel(QuarterImage(320, 240)));
    WriteFile(drafts + QStringLiteral("broken.jpg"), "not a picture");

    ProgramSettings settings(ProgramSettings::Environment{QStringLiteral("STUDIO1"), QString()});
    settings.setDataFolder(data.path());
    OrderHost host;
    ContentManagerPage page(PageContext{settings, host});
    page.resize(1180, 760);
    page.show();
    page.bringToFront();
    QTimer::singleShot(3000, &page, [&page, drafts] {
        const ContentListView *view = page.ListViewOrderContent;
        for (const ContentItem &item : page.Content().Items()) {
            if (item.FilePath == drafts + QStringLiteral("pipe.jpg")) {
                const QRect rect = view->visualRect(page.Model()->IndexOfItem(item.ID));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            }
        }
    });
    return application.exec();
}
