/*
 * Drives the content manager page through a ContentPageFixture: it builds order folders whose
 * subfolders are categories, opens the page for an order, then clicks, drags, presses keys and
 * triggers actions as a user would. Dialogs, message boxes, file choosers and desktop calls go to
 * stubs on the fixture, so a test queues its answers before the action that asks. Results are
 * checked on disk, in the model's captions and item IDs, in the page's counters and buttons, and
 * in the freedesktop trash, which init empties before each test. cleanup drops the fixture and
 * clears the clipboard.
 */
#include "ContentPageFixture.h"
#include "TestEnvironment.h"

#include "content/ContentThumbnails.h"
#include "content/FilesProcess.h"
#include "content/ui/ContentCategoryAdd.h"
#include "content/ui/ContentCategorySelect.h"
#include "content/ui/OpenWith.h"
#include "content/ui/View.h"
#include "shell/ListerAutoScroll.h"
#include "shell/ListerView.h"
#include "shell/ProgressWindowForm.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>


using namespace contenttest;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray OrientedJpeg(int orientation, const QImage &picture)
{
    // A 64-byte block with one orientation entry, a SHORT stored in the entry itself, wrapped in a
    // JPEG of the given picture.
    TiffWriter tiff(false, 64);
    tiff.Directory(8, 1, 0);
    tiff.Entry(8, 0, 0x0112, 3, 1, quint32(orientation));
    return JpegWithExif(tiff.Data(), picture);
}

QStringList TrashedNames()
{
    // The freedesktop trash keeps trashed files in Trash/files under the user's data folder;
    // QDir::Hidden also lists dot files, so nothing trashed is missed.
    const QString files = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files"_s;
    return QDir(files).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString TrashFolder()
{
    // The trash folder itself, emptied by init and replaced by a plain file in deletingACategory
    // to make trashing fail.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
}

// Counts how often a window is shown.
class ShowCounter : public QObject {
public:
    // Counts every Show event, so a window shown and hidden again before the check is still
    // counted.
    int Shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++Shown;
        // Returns false so the event still reaches the window.
        return false;
    }
};

QStringList ActionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}

QAction *ActionNamed(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    // Returns nullptr when no action has the text; callers trigger the result directly, so the
    // text must match exactly.
    return nullptr;
}

QImage ItemPicture(const ContentPageFixture &f, int ItemID)
{
    // The decoration pixmap is the thumbnail or the placeholder picture, whichever the model holds
    // at the time.
    return f.Model().IndexOfItem(ItemID).data(Qt::DecorationRole).value<QPixmap>().toImage();
}

} // namespace

class TestContentManagerPage : public QObject {
    Q_OBJECT

private:
    // Created anew in init and destroyed in cleanup, so each test starts with its own folders,
    // model and page.
    std::unique_ptr<ContentPageFixture> f;

    // Order 57: Drafts with a photo (EXIF thumbnail and orientation 6), a
    // picture and a text file; Published without files.
    void MakeOrder57()
    {
        // A 2048-byte block: the main directory at 8 holds orientation 6 and points on to the
        // thumbnail directory at 100, whose two entries give the thumbnail JPEG's offset, 200, and
        // its length.
        TiffWriter tiff(false, 2048);
        tiff.Directory(8, 1, 100);
        tiff.Entry(8, 0, 0x0112, 3, 1, 6);
        // A landscape thumbnail, so turning it by the photo's orientation makes it visibly
        // portrait.
        QByteArray thumbnail = EncodeImage(QImage(QuarterImage(160, 120)), "JPEG");
        tiff.Directory(100, 2, 0);
        tiff.Entry(100, 0, 0x0201, 4, 1, 200);
        tiff.Entry(100, 1, 0x0202, 4, 1, quint32(thumbnail.size()));
        tiff.PutBytes(200, thumbnail);
        f->Make(u"57/Drafts/IMG_0001.jpg"_s, JpegWithExif(tiff.Data(), QuarterImage(640, 480)));
        f->Make(u"57/Drafts/IMG_0002.png"_s, EncodeImage(QuarterImage(300, 200), "PNG"));
        f->Make(u"57/Drafts/notes.txt"_s, "notes");
        // An empty category folder, listed with a single Empty placeholder item.
        f->MakeFolder(u"57/Published"_s);
    }

private Q_SLOTS:
    void init()
    {
        QDir(TrashFolder()).removeRecursively();
        // removeRecursively leaves a plain file at that path in place, and deletingACategory puts
        // one there; removing both ways means TrashedNames starts empty.
        QFile::remove(TrashFolder());
        f = std::make_unique<ContentPageFixture>();
    }

    void cleanup()
    {
        f.reset();
        // Tests compare clipboard text, so none may inherit text from an earlier one.
        QGuiApplication::clipboard()->clear();
    }

    void listingShowsOneGroupPerCategory()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        QCOMPARE(page.objectName(), u"GroupBoxContentManager"_s);
        QCOMPARE(page.CurrentOrderContentIDListed(), u"57"_s);
        // One row per category group.
        QCOMPARE(f->Model().rowCount(), 2);
        QCOMPARE(f->Captions(u"Drafts"_s), QStringList({u"IMG_0001.jpg"_s, u"IMG_0002.png"_s, u"notes.txt"_s}));
        QCOMPARE(f->Captions(u"Published"_s), QStringList({u"Empty"_s}));
        // Four items: the three Drafts files and the Published placeholder, which counts as an
        // item.
        QCOMPARE(page.EditContentTotalItems->text(), u"4"_s);
        // The total is both pictures' sizes plus 5 bytes for notes.txt, which holds "notes"; the
        // placeholder adds nothing.
        QCOMPARE(page.EditContentTotalSize->text(),
                 FormatFileSize(QFileInfo(f->Data(u"57/Drafts/IMG_0001.jpg"_s)).size()
                                + QFileInfo(f->Data(u"57/Drafts/IMG_0002.png"_s)).size() + 5));
        // Nothing is selected yet, so the group counters read zero.
        QCOMPARE(page.EditContentGroupItems->text(), u"0"_s);
        QCOMPARE(page.EditContentGroupSize->text(), u"0"_s);
        QCOMPARE(ActionTexts(page.MenuMoveSelectedItemsTo), QStringList({u"Drafts"_s, u"Published"_s}));
        // All plus one entry per category.
        QCOMPARE(page.ComboBoxContentManagerShowCategory->count(), 3);
        QCOMPARE(page.ComboBoxContentManagerShowCategory->currentText(), u"All"_s);
        QVERIFY(!page.findChild<QWidget *>(u"PanelContentManagerListerTop"_s)->isVisible());
        // The group headers stand above their items.
        QVERIFY(f->View().CategoryHeaderRect(f->Category(u"Published"_s)).top()
                > f->View().visualRect(f->Model().IndexOfItem(f->Item(u"57/Drafts/notes.txt"_s))).bottom());

        // Every item ends with a picture of the thumbnail size: the EXIF
        // thumbnail at once, the others from the workers, the placeholder.
        QVERIFY(f->WaitForThumbnails());
        // Every item, the text file and the placeholder included, ends with a pixmap of the
        // configured 160 × 120.
        for (const ContentItem &item : f->Content().Items()) {
            const QPixmap thumbnail = f->Model().IndexOfItem(item.ID).data(Qt::DecorationRole).value<QPixmap>();
            QCOMPARE(thumbnail.size(), QSize(160, 120));
        }
        // The EXIF thumbnail has no orientation of its own: it is turned as
        // the photo is, a quarter clockwise, so the landscape thumbnail
        // stands upright (90 x 120 in the middle) with its bottom-left
        // quarter (blue) now at the top left.
        const QImage exif = ItemPicture(*f, f->Item(u"57/Drafts/IMG_0001.jpg"_s));
        const auto colourAt = [&exif](int x, int y) { return exif.pixelColor(x, y); };
        // A wider tolerance than in the information test, because the thumbnail is decoded, turned
        // and scaled.
        const auto near = [](const QColor &actual, const QColor &expected) {
            return std::abs(actual.red() - expected.red()) < 60 && std::abs(actual.green() - expected.green()) < 60
                   && std::abs(actual.blue() - expected.blue()) < 60;
        };
        // The 160 × 120 thumbnail turned is 120 × 160; scaled to 120 high it is 90 wide and
        // centred from x = 35 to 125, so x = 45 and 115 lie in its left and right halves, y = 10
        // and 110 in its top and bottom.
        QVERIFY(near(colourAt(45, 10), Qt::blue));
        QVERIFY(near(colourAt(115, 10), Qt::red));
        QVERIFY(near(colourAt(45, 110), Qt::yellow));
        QVERIFY(near(colourAt(115, 110), Qt::green));
        QVERIFY(near(colourAt(10, 60), Qt::white)); // beside the upright picture: the list's colour
        const QImage placeholder = f->Model().IndexOfItem(f->Placeholder(u"Published"_s))
                                       .data(Qt::DecorationRole).value<QPixmap>().toImage();
        // The placeholder picture is plain grey at its corner.
        QCOMPARE(placeholder.pixelColor(0, 0), QColor(0xc0, 0xc0, 0xc0));
    }

    void pageWithoutAnOrder()
    {
        ContentManagerPage &page = f->Open(std::nullopt);
        // Opening without an order warns and asks the host to show the Orders page instead.
        QCOMPARE(f->Messages.texts(), QStringList{u"Please select an order first!"_s});
        QCOMPARE(f->Messages.requests().first().kind, MessageKind::Warning);
        QCOMPARE(f->Host.Shown, QList<PageId>{PageId::Orders});
        QVERIFY(page.CurrentOrderContentIDListed().isEmpty());
    }

    void theSameOrderIsNotListedAgain()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        f->Make(u"57/Published/late.jpg"_s);
        page.bringToFront();
        f->Settle();
        // Bringing the page forward for the order already listed does not list again, so the file
        // made after listing is not seen.
        QCOMPARE(f->Captions(u"Published"_s), QStringList({u"Empty"_s}));
        // "Reload Items" lists again.
        page.Reload1->trigger();
        f->Settle();
        QCOMPARE(f->Captions(u"Published"_s), QStringList({u"late.jpg"_s}));
        // Another order without a folder: an empty list, and it is the current one.
        f->Host.Order = 58;
        page.bringToFront();
        QCOMPARE(page.CurrentOrderContentIDListed(), u"58"_s);
        QCOMPARE(f->Model().rowCount(), 0);
        QCOMPARE(page.EditContentTotalItems->text(), u"0"_s);
        // A missing order folder is not an error: no message is shown.
        QVERIFY(f->Messages.texts().isEmpty());
    }

    void progressWindowAboveTenFiles_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("shown");
        // The window appears only for more than ten files; 10 and 11 sit on either side of the
        // boundary.
        QTest::newRow("10 files") << 10 << false;
        QTest::newRow("11 files") << 11 << true;
    }

    void progressWindowAboveTenFiles()
    {
        QFETCH(int, files);
        QFETCH(bool, shown);
        for (int i = 0; i < files; ++i)
            f->Make(u"60/Drafts/file %1.txt"_s.arg(i));
        // The progress form must exist before the page opens so the counter can watch it.
        CreateFormProgress();
        ShowCounter counter;
        FormProgress->installEventFilter(&counter);
        f->Open(60);
        // The counter watches only during Open, which is when the listing may show the window.
        FormProgress->removeEventFilter(&counter);
        QCOMPARE(counter.Shown > 0, shown);
        // When the listing ends the window is hidden again.
        QVERIFY(!FormProgress->isVisible());
        QCOMPARE(f->Captions(u"Drafts"_s).size(), files);
    }

    void aFolderOfFiveThousandFiles()
    {
        // Numbers padded to four digits so that name order equals numeric order and scan 4999 is
        // last.
        for (int i = 0; i < 5000; ++i)
            f->Make(u"64/Scans/scan %1.txt"_s.arg(i, 4, 10, QLatin1Char('0')), QByteArray::number(i));
        ContentManagerPage &page = f->Open(64);
        QCOMPARE(f->Captions(u"Scans"_s).size(), 5000);
        QCOMPARE(page.EditContentTotalItems->text(), u"5000"_s);
        // The listing is on screen before its thumbnails: the lookups run in
        // slices between the events, the rest in the workers.
        QVERIFY(page.PendingThumbnailLookups() > 0);
        QCOMPARE(f->Captions(u"Scans"_s).last(), u"scan 4999.txt"_s);
        // The list stays usable while lookups are pending: scrolling to the end and clicking the
        // last item selects it.
        f->View().scrollToBottom();
        f->Click(f->Item(u"64/Scans/scan 4999.txt"_s));
        QCOMPARE(page.EditContentSelectedItems->text(), u"1"_s);
        // Ending the page with thousands of files still waiting stops at once.
        page.shutDown();
        QVERIFY(!page.Thumbnails().Control());
    }

    void dragOntoAnotherCategoryMovesTheFile()
    {
        MakeOrder57();
        f->Make(u"57/Published/cover.jpg"_s, "cover");
        ContentManagerPage &page = f->Open(57);
        const int photo = f->Item(u"57/Drafts/IMG_0001.jpg"_s);
        f->Click(photo);
        QCOMPARE(f->View().SelectedItems(), QList<int>{photo});
        // Selecting the photo fills the information list with its EXIF rows, which the move must
        // clear.
        QVERIFY(page.ListViewContentInformation->listerModel()->rowCount() > 1);

        // Onto an item of its own category: refused.
        QVERIFY(!f->DragOnto(f->Item(u"57/Drafts/notes.txt"_s), true));
        QVERIFY(QFileInfo::exists(f->Data(u"57/Drafts/IMG_0001.jpg"_s)));

        // Onto another category: the file moves there.
        QVERIFY(f->DragOnto(f->Item(u"57/Published/cover.jpg"_s), true));
        // The file left Drafts on disk and now exists in Published under the same name.
        QVERIFY(!QFileInfo::exists(f->Data(u"57/Drafts/IMG_0001.jpg"_s)));
        QVERIFY(QFileInfo::exists(f->Data(u"57/Published/IMG_0001.jpg"_s)));
        // Within its new group the item keeps its place in the list.
        QCOMPARE(f->Captions(u"Published"_s), QStringList({u"IMG_0001.jpg"_s, u"cover.jpg"_s}));
        // The item keeps its ID; only its category changes.
        QCOMPARE(f->Content().Item(photo)->CategoryID, f->Category(u"Published"_s));
        // The moved item is no longer selected (nor its information shown);
        // its thumbnail went along.
        QVERIFY(f->View().SelectedItems().isEmpty());
        QCOMPARE(page.ListViewContentInformation->listerModel()->rowCount(), 0);
        QVERIFY(!page.ToolButtonContentDeleteSelected->isEnabled());
        // A non-negative thumbnail index means the moved item still has its picture.
        QCOMPARE(f->Model().ItemThumbnail(photo) >= 0, true);

        // A drag that did not come from this list is refused.
        QMimeData foreign;
        // The data carries the list's own MIME type, but the drag was not started by this list, so
        // the view refuses it on entering.
        foreign.setData(ContentListModel::MimeType, "1:1\n0");
        const QPoint position = f->Centre(f->Item(u"57/Published/cover.jpg"_s));
        QDragEnterEvent enter(position, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f->View().viewport(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void draggingNearTheEdgeScrolls()
    {
        // Forty items make the list taller than the viewport, so there is room to scroll down.
        for (int i = 0; i < 40; ++i)
            f->Make(u"61/Drafts/file %1.txt"_s.arg(i, 2, 10, QLatin1Char('0')));
        ContentManagerPage &page = f->Open(61);
        f->Click(f->Item(u"61/Drafts/file 00.txt"_s));
        QModelIndexList selected{f->Model().IndexOfItem(f->Item(u"61/Drafts/file 00.txt"_s))};
        const std::unique_ptr<QMimeData> data(f->Model().mimeData(selected));
        QWidget *viewport = f->View().viewport();
        // Five pixels above the bottom edge, inside the zone that starts downward auto-scrolling.
        const QPoint nearBottom(viewport->width() / 2, viewport->height() - 5);
        QDragEnterEvent enter(nearBottom, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(nearBottom, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Enter first, then move: the move over the edge zone starts the timer.
        QCoreApplication::sendEvent(viewport, &move);
        QVERIFY(page.TimerListerAutoScroll()->isScrolling());
        QCOMPARE(page.TimerListerAutoScroll()->direction(), ListerAutoScroller::Direction::Down);
        // The timer does the scrolling, so the test waits until the scroll bar has moved.
        QTRY_VERIFY(f->View().verticalScrollBar()->value() > 0);
        QDragLeaveEvent leave;
        // Leaving the viewport stops the timer.
        QCoreApplication::sendEvent(viewport, &leave);
        QVERIFY(!page.TimerListerAutoScroll()->isScrolling());
    }

    void threeSelectedDragMovesOneMenuMovesThree()
    {
        for (const QString &name : {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s})
            f->Make(u"57/Drafts/"_s + name, name.toLatin1());
        f->MakeFolder(u"57/Published"_s);
        ContentManagerPage &page = f->Open(57);
        const int a = f->Item(u"57/Drafts/a.jpg"_s);
        const int b = f->Item(u"57/Drafts/b.jpg"_s);
        const int c = f->Item(u"57/Drafts/c.jpg"_s);
        const int d = f->Item(u"57/Drafts/d.jpg"_s);
        f->Click(a);
        // Control-click adds to the selection without clearing it.
        f->Click(b, Qt::ControlModifier);
        f->Click(c, Qt::ControlModifier);
        QCOMPARE(f->View().SelectedItems(), QList<int>({a, b, c}));
        QCOMPARE(page.EditContentSelectedItems->text(), u"3"_s);

        // A drag moves the first selected item only.
        QVERIFY(f->DragOnto(f->Placeholder(u"Published"_s), true));
        // Only a, the first selected item, was moved.
        QCOMPARE(f->Captions(u"Published"_s), QStringList({u"a.jpg"_s}));
        QCOMPARE(f->Captions(u"Drafts"_s), QStringList({u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s}));
        // b and c remain selected after the drag.
        QCOMPARE(f->View().SelectedItems(), QList<int>({b, c}));

        // "Move Selected Items To" moves every selected item.
        f->Click(d, Qt::ControlModifier);
        // d joins the selection, making three selected items in Drafts.
        QCOMPARE(f->View().SelectedItems(), QList<int>({b, c, d}));
        ActionNamed(page.MenuMoveSelectedItemsTo, u"Published"_s)->trigger();
        f->Settle();
        // Every selected file moved, and Drafts falls back to its placeholder.
        QCOMPARE(f->Captions(u"Published"_s), QStringList({u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s}));
        QCOMPARE(f->Captions(u"Drafts"_s), QStringList({u"Empty"_s}));
        for (const QString &name : {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s})
            QCOMPARE(ReadFile(f->Data(u"57/Published/"_s + name)), name.toLatin1());
        // The Drafts folder on disk is empty too, not just its group in the list.
        QVERIFY(QDir(f->Data(u"57/Drafts"_s)).isEmpty());
    }

    void aFailedMoveAsksAndKeepsTheFile()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        const int notes = f->Item(u"57/Drafts/notes.txt"_s);
        f->Click(notes);
        // The target folder was replaced by a file behind the program's back.
        QVERIFY(QDir(f->Data(u"57/Published"_s)).removeRecursively());
        // A plain file at the folder's path makes every copy into it fail.
        QVERIFY(WriteFile(f->Data(u"57/Published"_s), "in the way"));
        f->Messages.setNextAnswer(MessageButton::Yes);
        // Answers are used in order: Yes to the first error retries the copy, which fails again,
        // and Cancel ends it, hence two messages.
        f->Messages.setNextAnswer(MessageButton::Cancel);
        ActionNamed(page.MenuMoveSelectedItemsTo, u"Published"_s)->trigger();
        f->Settle();
        QCOMPARE(f->Messages.requests().size(), 2);
        const MessageRequest &question = f->Messages.requests().first();
        QCOMPARE(question.kind, MessageKind::Error);
        QCOMPARE(question.buttons, MessageButton::Yes | MessageButton::Cancel);
        // The message gives the source path and the target, each on its own line after CRLF.
        QVERIFY(question.text.startsWith(u"Error while copying file:\r\n"_s + f->Data(u"57/Drafts/notes.txt"_s)
                                         + u"\r\nto:\r\n"_s));
        QVERIFY(question.text.endsWith(u"\r\nRetry?"_s));
        QCOMPARE(ReadFile(f->Data(u"57/Drafts/notes.txt"_s)), QByteArray("notes"));
        // After the cancelled move, the file, its content and its category are unchanged.
        QCOMPARE(f->Content().Item(notes)->CategoryID, f->Category(u"Drafts"_s));
        QVERIFY(f->Captions(u"Drafts"_s).contains(u"notes.txt"_s));
    }

    void doubleClickOnEmptyAddsFilesToItsCategory()
    {
        MakeOrder57();
        const QString source = f->Make(u"elsewhere/portrait.jpg"_s, "portrait");
        ContentManagerPage &page = f->Open(57);
        // The Published placeholder, whose double-click adds files straight to that category.
        const int empty = f->Placeholder(u"Published"_s);
        f->Files.setNextAnswer({source});
        QTest::mouseDClick(f->View().viewport(), Qt::LeftButton, Qt::NoModifier, f->Centre(empty));
        f->Settle();
        // No category chooser: the file dialog at once, with no title and no filter.
        QCOMPARE(f->Dialogs.shown(), QStringList());
        QCOMPARE(f->Files.requests().size(), 1);
        QCOMPARE(f->Files.requests().first().kind, FileDialogRequest::OpenFiles);
        QVERIFY(f->Files.requests().first().caption.isEmpty());
        QVERIFY(f->Files.requests().first().filter.isEmpty());
        QCOMPARE(ReadFile(f->Data(u"57/Published/portrait.jpg"_s)), QByteArray("portrait"));
        // The file is copied, not moved: the source keeps its content.
        QCOMPARE(ReadFile(source), QByteArray("portrait"));
        QCOMPARE(f->Captions(u"Published"_s), QStringList({u"portrait.jpg"_s}));
        Q_UNUSED(page)
    }

    void filesDialogOpensInPicturesThenWhereTheLastFilesCameFrom()
    {
        // Made first so the dialog's default folder exists.
        const QString pictures = QDir::homePath() + u"/Pictures"_s;
        QVERIFY(QDir().mkpath(pictures));
        MakeOrder57();
        f->MakeFolder(u"57/Final"_s);
        const QString source = f->Make(u"elsewhere/portrait.jpg"_s, "portrait");
        f->Open(57);
        // Double-clicks a category's placeholder and returns the folder the file dialog was opened
        // in.
        const auto addThroughPlaceholder = [&](const QString &category) {
            QTest::mouseDClick(f->View().viewport(), Qt::LeftButton, Qt::NoModifier,
                               f->Centre(f->Placeholder(category)));
            f->Settle();
            return f->Files.requests().last().directory;
        };
        // Not the folder the program was started in: the user's pictures.
        f->Files.setNextAnswer({source});
        // The first dialog opens in the user's Pictures folder.
        QCOMPARE(addThroughPlaceholder(u"Published"_s), pictures);
        // Next time, where the last files came from.
        f->Files.setNextAnswer({});
        // The empty answer added nothing; the folder offered is still the one the first added file
        // came from.
        QCOMPARE(addThroughPlaceholder(u"Final"_s), QFileInfo(source).absolutePath());
        // A remembered folder that is gone is not offered.
        QVERIFY(QDir(QFileInfo(source).absolutePath()).removeRecursively());
        QCOMPARE(addThroughPlaceholder(u"Final"_s), pictures);
        // Three double-clicks, three file dialogs.
        QCOMPARE(f->Files.requests().size(), 3);
    }

    void addContentWithNothingSelectedAsksTheCategory()
    {
        MakeOrder57();
        const QString same = f->Make(u"elsewhere/notes.txt"_s, "other notes");
        const QString fresh = f->Make(u"elsewhere/IMG_0003.png"_s, EncodeImage(QuarterImage(90, 60), "PNG"));
        ContentManagerPage &page = f->Open(57);
        QStringList offered;
        bool okAtFirst = true;
        bool okAfterChoice = false;
        // Runs while the chooser is shown: OK must be disabled until a category row is selected;
        // row 0 is Drafts.
        f->Dialogs.expect<TFormContentCategorySelect>([&](TFormContentCategorySelect &chooser) {
            offered = chooser.ListViewCategories->listerModel()->columnTexts(0);
            okAtFirst = chooser.ButtonOK->isEnabled();
            chooser.ListViewCategories->selectRow(0);
            okAfterChoice = chooser.ButtonOK->isEnabled();
            QTest::mouseClick(chooser.ButtonOK, Qt::LeftButton);
            return chooser.result();
        });
        // notes.txt clashes with a Drafts file; IMG_0003.png is new.
        f->Files.setNextAnswer({same, fresh});
        QTest::mouseClick(page.ToolButtonContentAdd, Qt::LeftButton);
        f->Settle();
        // Every queued dialog expectation was used.
        QCOMPARE(f->Dialogs.pending(), 0);
        QCOMPARE(offered, QStringList({u"Drafts"_s, u"Published"_s}));
        QVERIFY(!okAtFirst);
        QVERIFY(okAfterChoice);
        QCOMPARE(f->Dialogs.shown().first(), u"FormContentCategorySelect"_s);
        // A name that is taken is never overwritten: the copy gets a number.
        QCOMPARE(ReadFile(f->Data(u"57/Drafts/notes.txt"_s)), QByteArray("notes"));
        // The clashing copy is stored as "notes (2).txt" beside the untouched original.
        QCOMPARE(ReadFile(f->Data(u"57/Drafts/notes (2).txt"_s)), QByteArray("other notes"));
        QVERIFY(f->Captions(u"Drafts"_s).contains(u"IMG_0003.png"_s));
        QVERIFY(f->WaitForThumbnails());
        const QPixmap added =
            f->Model().IndexOfItem(f->Item(u"57/Drafts/IMG_0003.png"_s)).data(Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(added.size(), QSize(160, 120));
        // The 90 × 60 picture is not enlarged: centred in 160 × 120 it starts at (35, 30), so 5
        // pixels in, at (40, 35), lies in its red top-left quarter.
        QCOMPARE(added.toImage().pixelColor(80 - 45 + 5, 60 - 30 + 5), QColor(Qt::red).toRgb());
    }

    void addingToAFolderThatIsGone()
    {
        MakeOrder57();
        const QString source = f->Make(u"elsewhere/a.jpg"_s, "a");
        ContentManagerPage &page = f->Open(57);
        QVERIFY(QDir(f->Data(u"57/Published"_s)).removeRecursively());
        // The Published folder is replaced by a file, so the copy has no folder to go to.
        QVERIFY(WriteFile(f->Data(u"57/Published"_s), "in the way"));
        f->Files.setNextAnswer({source});
        // Called directly with the category's ID, without the chooser.
        page.AddContentFiles(f->Category(u"Published"_s));
        QCOMPARE(f->Dialogs.errorTexts().size(), 1);
        // Reported once through the error dialog, with the source path and the name it was to be
        // stored as.
        QVERIFY(f->Dialogs.errorTexts().first().startsWith(u"Error while adding content file name: \r\n"_s + source
                                                           + u"\r\nas:\r\n"_s));
        // The file in the way is not overwritten.
        QCOMPARE(ReadFile(f->Data(u"57/Published"_s)), QByteArray("in the way"));
    }

    void noCategoriesNoFiles()
    {
        // Order folder 59 exists but has no subfolders, so there are no categories.
        f->MakeFolder(u"59"_s);
        ContentManagerPage &page = f->Open(59);
        QTest::mouseClick(page.ToolButtonContentAdd, Qt::LeftButton);
        QCOMPARE(f->Messages.texts(), QStringList{u"There are no categories, please add a category first!"_s});
        QCOMPARE(f->Messages.requests().first().kind, MessageKind::Warning);
        // The warning comes before any file dialog, so none is opened.
        QVERIFY(f->Files.requests().isEmpty());
    }

    void deleteKeyAsksWithTheCount()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        const int notes = f->Item(u"57/Drafts/notes.txt"_s);
        const int empty = f->Placeholder(u"Published"_s);
        f->Click(empty);
        // The placeholder and one file are selected, so the question counts 2 though only one file
        // lies behind them.
        f->Click(notes, Qt::ControlModifier);
        // Cancel leaves the file where it is.
        f->Messages.setNextAnswer(MessageButton::Cancel);
        QTest::keyClick(&f->View(), Qt::Key_Delete);
        QCOMPARE(f->Messages.lastText(), u"Really delete selected 2 file(s)?"_s);
        QCOMPARE(f->Messages.requests().last().buttons, MessageButton::Yes | MessageButton::Cancel);
        QVERIFY(QFileInfo::exists(f->Data(u"57/Drafts/notes.txt"_s)));

        f->Messages.setNextAnswer(MessageButton::Yes);
        // The toolbar button deletes the same way as the Delete key.
        QTest::mouseClick(page.ToolButtonContentDeleteSelected, Qt::LeftButton);
        f->Settle();
        // The file went to the trash; the placeholder stays.
        QVERIFY(!QFileInfo::exists(f->Data(u"57/Drafts/notes.txt"_s)));
        // The file went to the trash, not removed outright.
        QCOMPARE(TrashedNames(), QStringList{u"notes.txt"_s});
        QCOMPARE(f->Captions(u"Drafts"_s), QStringList({u"IMG_0001.jpg"_s, u"IMG_0002.png"_s}));
        QCOMPARE(f->Captions(u"Published"_s), QStringList({u"Empty"_s}));
        // Three items: two Drafts files and the Published placeholder.
        QCOMPARE(page.EditContentTotalItems->text(), u"3"_s);

        // A category emptied by the deletion shows its placeholder again.
        f->Click(f->Item(u"57/Drafts/IMG_0001.jpg"_s));
        // Selects both remaining Drafts files for deletion.
        f->Click(f->Item(u"57/Drafts/IMG_0002.png"_s), Qt::ControlModifier);
        f->Messages.setNextAnswer(MessageButton::Yes);
        QTest::keyClick(&f->View(), Qt::Key_Delete);
        f->Settle();
        // With its last files deleted, Drafts shows its placeholder.
        QCOMPARE(f->Captions(u"Drafts"_s), QStringList({u"Empty"_s}));
    }

    void addingACategory()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        // The database is not there: the suggestions fail quietly and the
        // folder is made all the same.
        QStringList seen; // caption, text and first item at the first showing, text at the second
        // Expectations are used in the order of showing: the first records the title, the default
        // name and the first suggestion, then enters a name with a colon.
        f->Dialogs.expect<TFormContentCategoryAdd>([&](TFormContentCategoryAdd &dialog) {
            seen << dialog.windowTitle() << dialog.CategoryName() << dialog.ComboBoxCategoryName->itemText(0);
            dialog.ComboBoxCategoryName->setEditText(u"a:b"_s);
            QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
            return dialog.result();
        });
        // No to the conversion offer shows the dialog again.
        f->Messages.setNextAnswer(MessageButton::No);
        // No: the dialog again, with the name as typed.
        f->Dialogs.expect<TFormContentCategoryAdd>([&](TFormContentCategoryAdd &dialog) {
            seen << dialog.CategoryName();
            dialog.ComboBoxCategoryName->setEditText(u" .. "_s);
            QTest::keyClick(dialog.ComboBoxCategoryName->lineEdit(), Qt::Key_Return);
            return dialog.result();
        });
        // A name made of dots would address the order folder: refused.
        f->Dialogs.expect<TFormContentCategoryAdd>([](TFormContentCategoryAdd &dialog) {
            dialog.ComboBoxCategoryName->setEditText(u"a:b"_s);
            QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
            return dialog.result();
        });
        // Yes to the second conversion offer accepts a_b.
        f->Messages.setNextAnswer(MessageButton::Yes);
        QTest::mouseClick(page.ToolButtonContentAddCategory, Qt::LeftButton);
        f->Settle();
        QCOMPARE(f->Dialogs.pending(), 0);
        // The second showing kept a:b as typed, not the converted a_b.
        QCOMPARE(seen, QStringList({u"Add Category"_s, u"New category"_s, u"Drafts"_s, u"a:b"_s}));
        // Three messages: the first conversion offer, the refusal of the dot name, and the second
        // conversion offer.
        QCOMPARE(f->Messages.texts().size(), 3);
        QCOMPARE(f->Messages.texts()[0], u"Category file name is invalid. Converted to: a_b\r\nDo you accept it?"_s);
        QCOMPARE(f->Messages.requests()[0].kind, MessageKind::Warning);
        QCOMPARE(f->Messages.requests()[0].buttons, MessageButton::Yes | MessageButton::No);
        QVERIFY(f->Messages.texts()[1].contains(u"dots"_s));
        // The folder is made with the converted name.
        QVERIFY(QFileInfo(f->Data(u"57/a_b"_s)).isDir());
        QCOMPARE(f->Captions(u"a_b"_s), QStringList({u"Empty"_s}));
        // The new category is offered at once for moves and in the filter.
        QCOMPARE(ActionTexts(page.MenuMoveSelectedItemsTo), QStringList({u"Drafts"_s, u"Published"_s, u"a_b"_s}));
        // All, the two old categories and a_b.
        QCOMPARE(page.ComboBoxContentManagerShowCategory->count(), 4);
        // The dialog is kept, with the last name in it.
        QCOMPARE(page.FormContentCategoryAdd()->CategoryName(), u"a:b"_s);
    }

    void addingTheFirstCategoryMakesTheOrderFolder()
    {
        // Order 63 has no folder yet, so the list is empty.
        ContentManagerPage &page = f->Open(63);
        QCOMPARE(f->Model().rowCount(), 0);
        f->Dialogs.expect<TFormContentCategoryAdd>([](TFormContentCategoryAdd &dialog) {
            dialog.ComboBoxCategoryName->setEditText(u"Wedding photos"_s);
            QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
            return dialog.result();
        });
        page.ButtonContentAddCategoryClick();
        // Adding a category makes the missing order folder along with the category folder.
        QVERIFY(QFileInfo(f->Data(u"63/Wedding photos"_s)).isDir());
        QCOMPARE(f->Captions(u"Wedding photos"_s), QStringList({u"Empty"_s}));
    }

    void deletingACategory()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        f->Click(f->Item(u"57/Drafts/notes.txt"_s));
        f->Messages.setNextAnswer(MessageButton::No);
        QTest::mouseClick(page.ToolButtonContentDeleteCategory, Qt::LeftButton);
        // The question names the category of the selected item and counts its files, here 3.
        QCOMPARE(f->Messages.lastText(), u"Really delete the category \"Drafts\" and its 3 file(s)?"_s);
        QCOMPARE(f->Messages.requests().last().buttons, MessageButton::Yes | MessageButton::No);
        QVERIFY(QFileInfo::exists(f->Data(u"57/Drafts/notes.txt"_s)));

        // The trash cannot take it: the category stays, with a message.
        QVERIFY(WriteFile(TrashFolder(), "not a folder"));
        // A plain file at the trash folder's path makes moving to the trash fail, so this Yes must
        // end in an error.
        f->Messages.setNextAnswer(MessageButton::Yes);
        QTest::mouseClick(page.ToolButtonContentDeleteCategory, Qt::LeftButton);
        f->Settle();
        QCOMPARE(f->Dialogs.errorTexts().size(), 1);
        QVERIFY(f->Dialogs.errorTexts().first().startsWith(u"Error while deleting category: Drafts"_s));
        QCOMPARE(f->Captions(u"Drafts"_s).size(), 3);
        QVERIFY(QFileInfo::exists(f->Data(u"57/Drafts/notes.txt"_s)));
        // Removed so the next deletion can use the trash.
        QFile::remove(TrashFolder());

        f->Click(f->Item(u"57/Drafts/notes.txt"_s));
        f->Messages.setNextAnswer(MessageButton::Yes);
        // Showing the popup names the selected item's category in the delete entry.
        page.PopupMenuContentManagerPopup();
        QCOMPARE(page.MenuContentDeleteGroup->text(), u"Delete Category \"Drafts\"..."_s);
        page.MenuContentDeleteGroup->trigger();
        f->Settle();
        QVERIFY(!QFileInfo::exists(f->Data(u"57/Drafts"_s)));
        // The whole Drafts folder lands in the trash as one entry.
        QCOMPARE(TrashedNames(), QStringList{u"Drafts"_s});
        // Only the Published group is left, holding its placeholder.
        QCOMPARE(f->Model().rowCount(), 1);
        // The deleted category is no longer a place to move to.
        QCOMPARE(ActionTexts(page.MenuMoveSelectedItemsTo), QStringList({u"Published"_s}));
        QCOMPARE(page.EditContentTotalItems->text(), u"1"_s);
    }

    void popupMenuFollowsTheSelection()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        // With nothing selected, every entry that acts on an item is disabled and the category
        // entry names no category.
        page.PopupMenuContentManagerPopup();
        for (QAction *entry : {page.MenuMoveSelectedItemsTo->menuAction(), page.MenuViewContentItem,
                               page.MenuOpenContentItem, page.MenuDeleteSelectedContentItem,
                               page.MenuContentDeleteGroup})
            QVERIFY2(!entry->isEnabled(), qPrintable(entry->text()));
        QCOMPARE(page.MenuContentDeleteGroup->text(), u"Delete Category..."_s);
        QVERIFY(page.Reload1->isEnabled());

        // A right click opens it on the item under the pointer.
        const int png = f->Item(u"57/Drafts/IMG_0002.png"_s);
        // The right click selects the item; the context menu event then opens the menu at it.
        QTest::mouseClick(f->View().viewport(), Qt::RightButton, Qt::NoModifier, f->Centre(png));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, f->Centre(png), f->View().viewport()->mapToGlobal(f->Centre(png)));
        QCoreApplication::sendEvent(f->View().viewport(), &menu);
        f->Settle();
        // "-" stands for a separator.
        QCOMPARE(f->LastMenuEntries(),
                 QStringList({u"View..."_s, u"Open..."_s, u"-"_s, u"Move Selected Items To"_s, u"-"_s,
                              u"Delete Selected..."_s, u"Delete Category \"Drafts\"..."_s, u"-"_s, u"Reload Items"_s}));
        QVERIFY(page.MenuViewContentItem->isEnabled());

        f->Click(png);
        page.MenuOpenContentItem->trigger();
        // Open hands the file's URL to the desktop.
        QCOMPARE(f->Desktop.urls(), QList<QUrl>{QUrl::fromLocalFile(f->Data(u"57/Drafts/IMG_0002.png"_s))});
    }

    void buttonsFollowTheSelection()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        QList<QToolButton *> buttons{page.ToolButtonContentDeleteSelected, page.ToolButtonContentOpenFolder,
                                     page.ToolButtonContentDeleteCategory};
        // Before the first selection change they keep their design state.
        for (QToolButton *button : buttons)
            QVERIFY(button->isEnabled());
        // A first selection change, so the buttons now follow the selection.
        f->Click(f->Item(u"57/Drafts/notes.txt"_s));
        // A click on the empty part of the list deselects.
        QWidget *viewport = f->View().viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(viewport->width() - 5, viewport->height() - 5));
        f->Settle();
        QVERIFY(f->View().SelectedItems().isEmpty());
        for (QToolButton *button : buttons)
            QVERIFY(!button->isEnabled());
        QCOMPARE(page.ListViewContentInformation->listerModel()->rowCount(), 0);
        // With nothing selected, asking to open the folder gives an error message instead.
        page.ButtonContentOpenFolderClick();
        QCOMPARE(f->Messages.lastText(), u"Please select an item first!"_s);
        QCOMPARE(f->Messages.requests().last().kind, MessageKind::Error);

        // A placeholder selects a category without a file: nothing to delete, but its folder and
        // category can be acted on.
        f->Click(f->Placeholder(u"Published"_s));
        QVERIFY(!page.ToolButtonContentDeleteSelected->isEnabled());
        QVERIFY(page.ToolButtonContentOpenFolder->isEnabled());
        QVERIFY(page.ToolButtonContentDeleteCategory->isEnabled());
        QCOMPARE(page.EditContentGroupItems->text(), u"1"_s);
        // The placeholder has no file: one item, zero bytes.
        QCOMPARE(page.EditContentGroupSize->text(), u"0 Byte"_s);
        QTest::mouseClick(page.ToolButtonContentOpenFolder, Qt::LeftButton);
        // The folder URL ends with a slash.
        QCOMPARE(f->Desktop.urls().last(), QUrl::fromLocalFile(f->Data(u"57/Published/"_s)));

        f->Click(f->Item(u"57/Drafts/notes.txt"_s));
        for (QToolButton *button : buttons)
            QVERIFY(button->isEnabled());
        QCOMPARE(page.EditContentGroupItems->text(), u"3"_s);
        QCOMPARE(page.EditContentSelectedItems->text(), u"1"_s);
        // notes.txt holds 5 bytes.
        QCOMPARE(page.EditContentSelectedSize->text(), u"5 Byte"_s);
    }

    void theProgramsOwnContextMenu()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        const int notes = f->Item(u"57/Drafts/notes.txt"_s);
        const QString path = f->Data(u"57/Drafts/notes.txt"_s);
        f->Click(f->Item(u"57/Drafts/IMG_0002.png"_s));

        // A middle click selects the item under the pointer only.
        f->ChooseInNextMenu(u"Copy Path"_s);
        // The Copy Path choice was queued before this click, which selects notes alone and opens
        // the program's own menu on it.
        QTest::mouseClick(f->View().viewport(), Qt::MiddleButton, Qt::NoModifier, f->Centre(notes));
        f->Settle();
        QCOMPARE(f->View().SelectedItems(), QList<int>{notes});
        QCOMPARE(f->LastMenuEntries(), QStringList({u"Open"_s, u"Open With…"_s, u"-"_s, u"Show in Folder"_s,
                                                    u"Copy Path"_s, u"-"_s, u"Move to Trash"_s}));
        QCOMPARE(QGuiApplication::clipboard()->text(), path);

        f->ChooseInNextMenu(u"Show in Folder"_s);
        // Called directly with the item; the queued choice is taken as soon as the menu opens.
        page.ShowShellContextMenu(notes, QPoint());
        QCOMPARE(f->Desktop.urls().last(), QUrl::fromLocalFile(f->Data(u"57/Drafts/"_s)));
        f->ChooseInNextMenu(u"Open"_s);
        page.ShowShellContextMenu(notes, QPoint());
        QCOMPARE(f->Desktop.urls().last(), QUrl::fromLocalFile(path));

        // Moving it to the trash from the menu takes it off the list.
        f->ChooseInNextMenu(u"Move to Trash"_s);
        // Yes answers the trash question.
        f->Messages.setNextAnswer(MessageButton::Yes);
        page.ShowShellContextMenu(notes, QPoint());
        f->Settle();
        QCOMPARE(f->Messages.lastText(), u"Really move \"notes.txt\" to the trash?"_s);
        // The item's ID no longer resolves.
        QVERIFY(!f->Content().Item(notes));
        QCOMPARE(TrashedNames(), QStringList{u"notes.txt"_s});

        // A file removed by another program while the menu was open leaves the list too.
        const int png = f->Item(u"57/Drafts/IMG_0002.png"_s);
        QVERIFY(QFile::remove(f->Data(u"57/Drafts/IMG_0002.png"_s)));
        // The file is already gone from disk, so showing the menu for it drops the item from the
        // list.
        page.ShowShellContextMenu(png, QPoint());
        f->Settle();
        QVERIFY(!f->Content().Item(png));
        QCOMPARE(f->Captions(u"Drafts"_s), QStringList({u"IMG_0001.jpg"_s}));
    }

    void openWithAProgramOfTheDesktop()
    {
        MakeOrder57();
        const QString applications =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications"_s;
        // User programs are read from the applications folder under the data folder.
        QDir().mkpath(applications);
        const QString copy = f->Data(u"opened-with.png"_s);
        // A program for PNG files whose command copies the file given by %f to a known path, so
        // the test can see that it ran.
        QVERIFY(WriteFile(applications + u"/copier.desktop"_s,
                          "[Desktop Entry]\nType=Application\nName=Copier\nMimeType=image/png;\nExec=/bin/cp %f \""
                              + QFile::encodeName(copy) + "\"\n"));
        // NoDisplay=true must keep this one out of the list.
        QVERIFY(WriteFile(applications + u"/hidden.desktop"_s,
                          "[Desktop Entry]\nType=Application\nName=Hidden\nNoDisplay=true\nMimeType=image/png;\nExec=x %f\n"));
        // Handles text only, so it is not offered for a PNG.
        QVERIFY(WriteFile(applications + u"/texts.desktop"_s,
                          "[Desktop Entry]\nType=Application\nName=Texts\nMimeType=text/plain;\nExec=x %U\n"));
        ContentManagerPage &page = f->Open(57);
        const int png = f->Item(u"57/Drafts/IMG_0002.png"_s);
        QStringList names;
        f->Dialogs.expect<OpenWithDialog>([&](OpenWithDialog &dialog) {
            for (int row = 0; row < dialog.ListApplications->count(); ++row)
                names.append(dialog.ListApplications->item(row)->text());
            // Picks Copier wherever it lies in the list.
            dialog.ListApplications->setCurrentRow(int(names.indexOf(u"Copier"_s)));
            QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
            return dialog.result();
        });
        f->ChooseInNextMenu(u"Open With…"_s);
        page.ShowShellContextMenu(png, QPoint());
        QCOMPARE(f->Dialogs.pending(), 0);
        // Only programs for the file's type, and none that hide themselves.
        QVERIFY(names.contains(u"Copier"_s));
        QVERIFY(!names.contains(u"Hidden"_s));
        QVERIFY(!names.contains(u"Texts"_s));
        // The copy runs in another process, so the test waits until it matches the original.
        QTRY_COMPARE(ReadFile(copy), ReadFile(f->Data(u"57/Drafts/IMG_0002.png"_s)));

        // Field codes as .desktop files write them (freedesktop.org).
        DesktopApplication viewer{u"v.desktop"_s, u"Viewer"_s, u"viewer --title \"%c\" %U --100%% %i"_s,
                                  u"viewer-icon"_s, u"/x/v.desktop"_s};
        // %c becomes the name, %U the file as a URL with its space encoded, %% one percent sign
        // and %i the --icon option followed by the icon; the quotes around %c are dropped.
        QCOMPARE(ApplicationCommand(viewer, u"/photos/a b.jpg"_s),
                 QStringList({u"viewer"_s, u"--title"_s, u"Viewer"_s, u"file:///photos/a%20b.jpg"_s, u"--100%"_s,
                              u"--icon"_s, u"viewer-icon"_s}));
        DesktopApplication plain{u"p.desktop"_s, u"Plain"_s, u"plain"_s, QString(), QString()};
        // Without a field code the path is appended as the last argument.
        QCOMPARE(ApplicationCommand(plain, u"/photos/a.jpg"_s), QStringList({u"plain"_s, u"/photos/a.jpg"_s}));
    }

    void informationOfTheSelectedFile()
    {
        MakeOrder57();
        QByteArray cut = OrientedJpeg(6, QuarterImage(80, 60));
        // The first 40 bytes of an EXIF JPEG: the segment is cut, so the EXIF is damaged.
        f->Make(u"57/Published/cut.jpg"_s, cut.left(40));
        f->Make(u"57/Published/plain.jpg"_s, EncodeImage(QuarterImage(80, 60), "JPEG"));
        f->MakeFolder(u"57/Empty one"_s);
        ContentManagerPage &page = f->Open(57);
        ListerModel *rows = page.ListViewContentInformation->listerModel();
        // Two columns: the field caption and its value.
        QCOMPARE(page.ListViewContentInformation->columnCaptions(), QStringList({u"Field"_s, u"Value"_s}));

        f->Click(f->Item(u"57/Drafts/IMG_0001.jpg"_s));
        QCOMPARE(rows->text(0, 0), u"General"_s);
        // findRow searches column 0 for the indented caption; row 0 is the General heading, so a
        // match lies after it.
        const int orientation = rows->findRow(0, u"   Orientation"_s);
        QVERIFY(orientation > 0);
        QCOMPARE(rows->text(orientation, 1), u"Rotate 90°"_s);

        // The heading has no value: nothing reaches the clipboard.
        QGuiApplication::clipboard()->setText(u"before"_s);
        page.ListViewContentInformation->selectRow(0);
        page.CopyValuetoClipboard1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        page.ListViewContentInformation->selectRow(orientation);
        // A value row copies its text.
        page.CopyValuetoClipboard1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Rotate 90°"_s);

        f->Click(f->Item(u"57/Published/plain.jpg"_s));
        // A JPEG without EXIF shows its one heading row.
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->text(0, 0), u"No Exif metadata found"_s);
        // Damaged data, a PNG and a placeholder: nothing.
        for (const QString &file : {u"57/Published/cut.jpg"_s, u"57/Drafts/IMG_0002.png"_s}) {
            f->Click(f->Item(file));
            QCOMPARE(rows->rowCount(), 0);
        }
        // Selecting the JPEG without EXIF again brings its row back, so the empty lists before
        // were not left over.
        f->Click(f->Item(u"57/Published/plain.jpg"_s));
        QCOMPARE(rows->rowCount(), 1);
        f->Click(f->Placeholder(u"Empty one"_s));
        QCOMPARE(rows->rowCount(), 0);
    }

    void settingsConfirmedListsAgain()
    {
        MakeOrder57();
        ContentManagerPage &page = f->Open(57);
        QVERIFY(f->WaitForThumbnails());
        f->Settings.setThumbnailWidth(120);
        f->Settings.setThumbnailHeight(100);
        // The new thumbnail size takes effect through SettingsConfirmed.
        page.SettingsConfirmed();
        // In front: listed again at once, with thumbnails of the new size.
        QCOMPARE(page.CurrentOrderContentIDListed(), u"57"_s);
        QCOMPARE(f->Captions(u"Drafts"_s).size(), 3);
        QVERIFY(f->WaitForThumbnails());
        for (const ContentItem &item : f->Content().Items())
            QCOMPARE(f->Model().IndexOfItem(item.ID).data(Qt::DecorationRole).value<QPixmap>().size(), QSize(120, 100));

        // Not in front: the listing is forgotten, and the next opening of
        // the page lists the same order again.
        page.hide();
        page.SettingsConfirmed();
        // Hidden: the listing is dropped and the order ID cleared.
        QVERIFY(page.CurrentOrderContentIDListed().isEmpty());
        QCOMPARE(f->Model().rowCount(), 0);
        page.show();
        page.bringToFront();
        QCOMPARE(page.CurrentOrderContentIDListed(), u"57"_s);
        QCOMPARE(f->Model().rowCount(), 2);
    }

    // Named pipes among the files: a pipe called like a photo, and one in
    // place of a folder's cache file. Listing, thumbnails, selecting and
    // viewing never open them, so nothing waits for a writer.
    void pipesAreNeverRead()
    {
        MakeOrder57();
        // A .jpg that holds no picture, to compare with the pipe's picture.
        f->Make(u"57/Drafts/broken.jpg"_s, "not a picture");
        f->Make(u"57/Published/photo.png"_s, EncodeImage(QuarterImage(300, 200), "PNG"));
        // pipe.jpg stands among the Drafts files; the other pipe takes the name of the Published
        // folder's cache file.
        const QStringList pipes{f->Data(u"57/Drafts/pipe.jpg"_s), f->Data(u"57/Published/Thumbs Quillanex.db"_s)};
        for (const QString &pipe : pipes)
            QVERIFY(MakePipe(pipe));
        // Finish reports whether a reader blocked on the pipes had to be released within the 20
        // seconds.
        PipeWatchdog watchdog(pipes, std::chrono::seconds(20));

        ContentManagerPage &page = f->Open(57);
        // The pipe is listed like any file, in name order.
        QCOMPARE(f->Captions(u"Drafts"_s),
                 QStringList({u"broken.jpg"_s, u"IMG_0001.jpg"_s, u"IMG_0002.png"_s, u"notes.txt"_s, u"pipe.jpg"_s}));
        QVERIFY(f->WaitForThumbnails());
        // The pipe gets the picture of its type, as a JPEG file that holds no
        // picture does.
        const int pipe = f->Item(u"57/Drafts/pipe.jpg"_s);
        // The pipe gets the same picture as the JPEG that holds no picture.
        QCOMPARE(ItemPicture(*f, pipe), ItemPicture(*f, f->Item(u"57/Drafts/broken.jpg"_s)));
        // Not the picture shown while generating, so the lookup for the pipe finished.
        QVERIFY(ItemPicture(*f, pipe) != page.Thumbnails().GeneratingBitmap());
        // The folder with a pipe for a cache file still gets its thumbnails.
        const QImage photo = ItemPicture(*f, f->Item(u"57/Published/photo.png"_s));
        // Red at (20, 30): a real thumbnail of the photo, though the folder's cache file is a
        // pipe.
        QVERIFY(qRed(photo.pixel(20, 30)) > 200 && qGreen(photo.pixel(20, 30)) < 60);

        // Selected: no information.
        f->Click(f->Item(u"57/Drafts/IMG_0001.jpg"_s));
        QVERIFY(page.ListViewContentInformation->listerModel()->rowCount() > 1);
        f->Click(pipe);
        QCOMPARE(f->View().SelectedItems(), QList<int>{pipe});
        // Selecting the pipe shows no information rows.
        QCOMPARE(page.ListViewContentInformation->listerModel()->rowCount(), 0);

        // Viewed: the pipe opens no viewer, and stepping from the photo
        // before it passes over it to the next picture.
        const qsizetype viewersBefore = f->Dialogs.shown().size();
        QTest::mouseDClick(f->View().viewport(), Qt::LeftButton, Qt::NoModifier, f->Centre(pipe));
        f->Settle();
        // The double-click on the pipe opened no dialog.
        QCOMPARE(f->Dialogs.shown().size(), viewersBefore);
        QList<int> shown;
        f->Dialogs.expect<TFormView>([&](TFormView &view) {
            shown.append(view.Item);
            QTest::mouseClick(view.ImgView32Preview, Qt::LeftButton);
            shown.append(view.Item);
            return view.result();
        });
        // From notes.txt one step forward passes over pipe.jpg, the last Drafts item, to photo.png
        // in Published.
        f->Page().ViewContentItem(f->Item(u"57/Drafts/notes.txt"_s));
        QCOMPARE(shown, QList<int>({f->Item(u"57/Drafts/notes.txt"_s), f->Item(u"57/Published/photo.png"_s)}));

        f.reset(); // the thumbnail threads are joined
        QVERIFY2(!watchdog.Finish(), "a pipe was opened for reading and had to be released");
    }

    void namesThatCannotBeShown()
    {
        MakeOrder57();
        // Byte 0xff never occurs in valid UTF-8, so the name cannot become a QString; the file is
        // made through the raw bytes with fopen.
        const QByteArray raw = QFile::encodeName(f->Data(u"57/Drafts/"_s)) + "bad\xff.jpg";
        f->Make(u"57/Drafts/fine.jpg"_s, "fine");
        FILE *handle = std::fopen(raw.constData(), "w");
        QVERIFY(handle);
        std::fclose(handle);
        f->Open(57);
        // One error for the bad name, while the rest of the folder is still listed.
        QCOMPARE(f->Dialogs.errorTexts().size(), 1);
        QVERIFY(f->Dialogs.errorTexts().first().contains(u"not valid UTF-8"_s));
        QVERIFY(f->Captions(u"Drafts"_s).contains(u"fine.jpg"_s));
        // Removed through the same raw name, since no QString path reaches it.
        std::remove(raw.constData());
    }
};

KALVORA_TEST_MAIN(TestContentManagerPage)
#include "tst_ContentManagerPage.moc"
