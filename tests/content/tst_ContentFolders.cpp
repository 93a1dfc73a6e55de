#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include "content/ContentCategories.h"
#include "content/ContentFileOperations.h"
#include "content/OrderContent.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace contenttest;

namespace {

// The trash the delete tests inspect: the "Trash" folder under QStandardPaths' generic data
// location, whose files/ and info/ subfolders the assertions read by exact name.
QString TrashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

// Every name in the trash's "files" folder.
QStringList TrashedNames()
{
    // Hidden entries are included so that a trashed dotfile or cache file would still make the
    // list non-empty.
    return QDir(TrashFolder() + QStringLiteral("/files")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// trashFailureKeepsEverything leaves a plain file where the trash folder belongs, and
// removeRecursively does not delete a file, so the file is removed first. On a folder the
// QFile::remove call simply fails and the recursive removal does the work.
void EmptyTrash()
{
    QFile::remove(TrashFolder());
    QDir(TrashFolder()).removeRecursively();
}

// Captions come in the order CategoryItems returns, so comparing them checks the listing order as
// well as the names.
QStringList Captions(const OrderContent &content, int categoryID)
{
    QStringList captions;
    for (const int id : content.CategoryItems(categoryID))
        captions.append(content.Item(id)->Caption);
    return captions;
}

// Linear search returning the first category whose Header matches exactly, or -1 when none does.
int CategoryNamed(const OrderContent &content, const QString &header)
{
    for (const ContentCategory &category : content.Categories()) {
        if (category.Header == header)
            return category.ID;
    }
    return -1;
}

// Matches on the full path, not the caption, so Drafts/a.jpg and Drafts/sub/a.jpg, both captioned
// "a.jpg", get different IDs. Returns -1 when no item has that path.
int ItemWithPath(const OrderContent &content, const QString &path)
{
    for (const ContentItem &item : content.Items()) {
        if (item.FilePath == path)
            return item.ID;
    }
    return -1;
}

// A category suggestion store whose database is down.
class UnreachableSuggestions : public ContentCategorySuggestions {
public:
    // Both calls throw std::runtime_error. suggestionsNeverStopTheFolder shows that
    // LoadCategorySuggestions and RememberCategorySuggestion absorb the exception: the first falls
    // back to the design list, and the second returns false.
    QStringList Categories() override { throw std::runtime_error("Error connecting"); }
    void AddCategory(const QString &) override { throw std::runtime_error("Error connecting"); }
};

// One kept in memory, as the table would keep it.
class StoredSuggestions : public ContentCategorySuggestions {
public:
    // Starts empty. The test shows an empty store makes LoadCategorySuggestions return the design
    // list, while a non-empty one returns just these names.
    QStringList Names;
    QStringList Categories() override { return Names; }
    // Appends with no duplicate check; RememberCategorySuggestion decides what is added, and in
    // the test it refuses "drafts" next to the design name "Drafts".
    void AddCategory(const QString &Name) override { Names.append(Name); }
};

} // namespace

// Each slot gets its own data folder through init(), so files made by one test or data row are
// never seen by the next.
class TestContentFolders : public QObject {
    Q_OBJECT

private:
    // Replaced in init(). Resetting the unique_ptr destroys the previous QTemporaryDir, and with
    // it that test's folder.
    std::unique_ptr<QTemporaryDir> m_data;

    // Only builds a path. The file or folder need not exist yet.
    QString Data(const QString &relative) const { return m_data->filePath(relative); }

    // Makes the missing parent folders and writes the bytes. Returns an empty string when the
    // write fails, so a broken fixture shows up as an empty path passed to the code under test.
    QString Make(const QString &relative, const QByteArray &bytes = QByteArray("content"))
    {
        const QString path = Data(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return WriteFile(path, bytes) ? path : QString();
    }

    // Order 57: Drafts with a nested file of the same name as a top one and
    // the hidden cache file, Published without files.
    OrderContent ListedOrder57()
    {
        Make(QStringLiteral("57/Drafts/a.jpg"), "top");
        Make(QStringLiteral("57/Drafts/sub/a.jpg"), "nested file");
        Make(QStringLiteral("57/Drafts/Thumbs Quillanex.db"), "cache");
        QDir().mkpath(Data(QStringLiteral("57/Published")));
        // OrderContent is rooted at the data folder, and ListOrderContent(57) reads <data>/57. The
        // three Drafts files and the empty Published folder are the layout most tests start from.
        OrderContent content(m_data->path());
        content.ListOrderContent(57);
        return content;
    }

private Q_SLOTS:
    // Emptying the trash here matters because the trash lies outside the temporary folder. Files
    // left by an earlier run would make TrashedNames() non-empty and could sit at the exact files/
    // paths that the tests read back.
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid());
        EmptyTrash();
    }

    // Clears the trash again so test files do not stay in the user's trash after the run.
    void cleanup() { EmptyTrash(); }

    // Categories are numbered from 0 in listing order (Drafts 0, Published 1). Category folders
    // are returned with a trailing slash.
    void listingKeepsEveryFilesRealPath()
    {
        const OrderContent content = ListedOrder57();
        QCOMPARE(content.CurrentOrderContentIDListed(), QStringLiteral("57"));
        QCOMPARE(content.Categories().size(), 2);
        QCOMPARE(content.Categories()[0].Header, QStringLiteral("Drafts"));
        QCOMPARE(content.Categories()[0].ID, 0);
        QCOMPARE(content.Categories()[1].Header, QStringLiteral("Published"));
        QCOMPARE(content.Categories()[1].ID, 1);
        QCOMPARE(content.ContentCategoryFolder(0), Data(QStringLiteral("57/Drafts/")));

        // Subfolders first, then the folder's own files, hidden cache file included.
        QCOMPARE(Captions(content, 0),
                 QStringList({QStringLiteral("a.jpg"), QStringLiteral("a.jpg"), QStringLiteral("Thumbs Quillanex.db")}));
        // drafts[0] is the nested file because subfolder contents are listed before the folder's
        // own files. Each item keeps its real folder, so the two same-named items stay apart.
        const QList<int> drafts = content.CategoryItems(0);
        QCOMPARE(content.ContentItemFileName(drafts[0]), Data(QStringLiteral("57/Drafts/sub/a.jpg")));
        QCOMPARE(content.ContentItemFolder(drafts[0]), Data(QStringLiteral("57/Drafts/sub/")));
        QCOMPARE(content.ContentItemFileName(drafts[1]), Data(QStringLiteral("57/Drafts/a.jpg")));
        QCOMPARE(content.ContentItemFolder(drafts[1]), Data(QStringLiteral("57/Drafts/")));

        // A category without files holds one placeholder item captioned "Empty". Its folder is
        // still the category folder, so drops onto it have a target.
        QCOMPARE(Captions(content, 1), QStringList({QStringLiteral("Empty")}));
        const int placeholder = content.CategoryItems(1).first();
        QVERIFY(content.Item(placeholder)->IsPlaceholder());
        QCOMPARE(content.ContentItemFolder(placeholder), Data(QStringLiteral("57/Published/")));
    }

    // Deleting by item ID must act on the nested file's real path. The top a.jpg keeps its "top"
    // bytes, the trash holds "nested file" under files/a.jpg, and a matching .trashinfo is written
    // under info/.
    void deletingTheNestedFileLeavesTheTopOne()
    {
        OrderContent content = ListedOrder57();
        const QString nested = Data(QStringLiteral("57/Drafts/sub/a.jpg"));
        const ContentResult result = content.DeleteContentFiles({ItemWithPath(content, nested)});
        QVERIFY(result.Succeeded());
        QVERIFY(!QFileInfo::exists(nested));
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Drafts/a.jpg"))), QByteArray("top"));
        QCOMPARE(ReadFile(TrashFolder() + QStringLiteral("/files/a.jpg")), QByteArray("nested file"));
        QVERIFY(QFileInfo::exists(TrashFolder() + QStringLiteral("/info/a.jpg.trashinfo")));
        QCOMPARE(Captions(content, 0), QStringList({QStringLiteral("a.jpg"), QStringLiteral("Thumbs Quillanex.db")}));
    }

    // An order with no folder is not Listed, but its ID is still recorded. A later
    // AddContentCategory therefore creates 58/Drafts and reports one new category and one new
    // item, its placeholder.
    void orderWithoutFolder()
    {
        OrderContent content(m_data->path());
        ContentResult result = content.ListOrderContent(58);
        QVERIFY(!result.Listed);
        QVERIFY(content.Items().isEmpty());
        QCOMPARE(content.CurrentOrderContentIDListed(), QStringLiteral("58"));

        result = content.AddContentCategory(QStringLiteral("Drafts"));
        QVERIFY(result.Succeeded());
        QVERIFY(QFileInfo(Data(QStringLiteral("58/Drafts"))).isDir());
        QCOMPARE(content.Category(result.CategoryID)->Header, QStringLiteral("Drafts"));
        QCOMPARE(Captions(content, result.CategoryID), QStringList({QStringLiteral("Empty")}));
        QCOMPARE(result.Changes.AddedCategories, QList<int>({result.CategoryID}));
        QCOMPARE(result.Changes.AddedItems.size(), 1);
    }

    // Worked cases: ':' becomes '_'. "../x" becomes ".._x", so the slash is converted and the name
    // cannot leave the order folder. Names made only of dots and blanks, tab included, are
    // OnlyDots. The length limit is counted in UTF-8 bytes: 128 × 'é' is 256 bytes and too long,
    // while 255 × 'x' is 255 bytes and allowed.
    void categoryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("converted");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("problem");
        const int none = int(CategoryNameProblem::None);
        const int dots = int(CategoryNameProblem::OnlyDots);
        QTest::newRow("plain") << QStringLiteral("Drafts") << QStringLiteral("Drafts") << false << none;
        QTest::newRow("accents and blanks") << QStringLiteral("Kovács Éva 2023") << QStringLiteral("Kovács Éva 2023") << false << none;
        QTest::newRow("colon converted") << QStringLiteral("a:b") << QStringLiteral("a_b") << true << none;
        QTest::newRow("a path upwards is one name") << QStringLiteral("../x") << QStringLiteral(".._x") << true << none;
        QTest::newRow("dots inside") << QStringLiteral("v1.2") << QStringLiteral("v1.2") << false << none;
        QTest::newRow("empty") << QString() << QString() << false << int(CategoryNameProblem::Empty);
        QTest::newRow("current folder") << QStringLiteral(".") << QStringLiteral(".") << false << dots;
        QTest::newRow("parent folder") << QStringLiteral("..") << QStringLiteral("..") << false << dots;
        QTest::newRow("three dots") << QStringLiteral("...") << QStringLiteral("...") << false << dots;
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("   ") << false << dots;
        QTest::newRow("dots and blanks") << QStringLiteral(" . . ") << QStringLiteral(" . . ") << false << dots;
        QTest::newRow("tab") << QStringLiteral("\t") << QStringLiteral("\t") << false << dots;
        // 'é' takes two bytes in UTF-8, so this name is 256 bytes while being only 128 characters.
        QTest::newRow("256 bytes") << QString(128, u'é') << QString(128, u'é') << false << int(CategoryNameProblem::TooLong);
        QTest::newRow("255 bytes") << QString(255, u'x') << QString(255, u'x') << false << none;
    }

    // Checks the name rules both on their own and through AddContentCategory, so the check and the
    // folder creation cannot disagree.
    void categoryNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, converted);
        QFETCH(bool, changed);
        QFETCH(int, problem);
        const CategoryNameCheck check = CheckContentCategoryName(name);
        QCOMPARE(check.Converted, converted);
        QCOMPARE(check.Changed(), changed);
        QCOMPARE(int(check.Problem), problem);
        // The problem text is empty exactly when the name is usable, which lets callers use either
        // one as the test.
        QCOMPARE(CategoryNameProblemText(check).isEmpty(), check.Usable());

        // The folder is made exactly for the usable names, and only inside the order folder.
        Make(QStringLiteral("57/Existing/a.jpg"));
        OrderContent content(m_data->path());
        content.ListOrderContent(57);
        // A snapshot of the data root, where only "57" should exist. Comparing it afterwards shows
        // that no name, "../x" included, created anything beside the order folder.
        const QStringList dataBefore = QDir(m_data->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const ContentResult result = content.AddContentCategory(name);
        // Adding succeeds exactly for the usable names. Unusable names report one failure whose
        // message is the same problem text.
        QCOMPARE(result.Succeeded(), check.Usable());
        QCOMPARE(QDir(m_data->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), dataBefore);
        if (check.Usable()) {
            QCOMPARE(content.Categories().size(), 2);
            QVERIFY(QFileInfo(Data(QStringLiteral("57/") + converted)).isDir());
        } else {
            QCOMPARE(content.Categories().size(), 1);
            QCOMPARE(result.Failures.size(), 1);
            QCOMPARE(result.Failures.first().Message, CategoryNameProblemText(check));
        }
    }

    // The question joins its two sentences with "\r\n", the line break used by the program's
    // messages throughout these tests.
    void convertedNameQuestion()
    {
        QCOMPARE(CategoryNameConvertedQuestion(CheckContentCategoryName(QStringLiteral("a:b"))),
                 QStringLiteral("Category file name is invalid. Converted to: a_b\r\nDo you accept it?"));
    }

    // Adding a header that is already listed succeeds with the existing ID and reports no added
    // category, so nothing is listed twice.
    void addingAListedCategoryAgain()
    {
        OrderContent content = ListedOrder57();
        const ContentResult again = content.AddContentCategory(QStringLiteral("Published"));
        QVERIFY(again.Succeeded());
        QCOMPARE(again.CategoryID, 1);
        QCOMPARE(content.Categories().size(), 2);
        QVERIFY(again.Changes.AddedCategories.isEmpty());
    }

    // A folder that exists on disk but was not listed gets the next ID, 2, and its files are read
    // in at once.
    void addingAFolderMadeOutsideBringsItsFiles()
    {
        OrderContent content = ListedOrder57();
        Make(QStringLiteral("57/Extra/b.jpg"));
        const ContentResult result = content.AddContentCategory(QStringLiteral("Extra"));
        QVERIFY(result.Succeeded());
        QCOMPARE(result.CategoryID, 2);
        QCOMPARE(Captions(content, 2), QStringList({QStringLiteral("b.jpg")}));
    }

    // A plain file named "Blocked" stops the folder from being made. The failure carries a message
    // and a non-empty reason, and the category list stays at two.
    void categoryFolderCreationFailure()
    {
        OrderContent content = ListedOrder57();
        Make(QStringLiteral("57/Blocked"), "a file in the way");
        const ContentResult result = content.AddContentCategory(QStringLiteral("Blocked"));
        QCOMPARE(result.Status, ContentStatus::Failed);
        QCOMPARE(result.Failures.first().Message, QStringLiteral("Error while creating category: Blocked"));
        QVERIFY(!result.Failures.first().Reason.isEmpty());
        QCOMPARE(content.Categories().size(), 2);
    }

    // A store that throws still yields the design list, and remembering a name there returns false
    // instead of throwing.
    void suggestionsNeverStopTheFolder()
    {
        UnreachableSuggestions down;
        const QStringList design{QStringLiteral("Drafts"), QStringLiteral("Published")};
        QCOMPARE(LoadCategorySuggestions(&down, design), design);
        QVERIFY(!RememberCategorySuggestion(&down, QString(300, u'x'), design));

        StoredSuggestions stored;
        QCOMPARE(LoadCategorySuggestions(&stored, design), design);
        // Refused because it differs from the design name "Drafts" only in case. "a:b" is not in
        // the design list and is stored unchanged.
        QVERIFY(!RememberCategorySuggestion(&stored, QStringLiteral("drafts"), design));
        QVERIFY(RememberCategorySuggestion(&stored, QStringLiteral("a:b"), design));
        QCOMPARE(LoadCategorySuggestions(&stored, design), QStringList({QStringLiteral("a:b")}));

        // Order 59 has no folder yet. The raw name "a:b" still leads to the converted folder
        // 59/a_b, whatever the suggestion store holds.
        OrderContent content(m_data->path());
        content.ListOrderContent(59);
        QVERIFY(content.AddContentCategory(QStringLiteral("a:b")).Succeeded());
        QVERIFY(QFileInfo(Data(QStringLiteral("59/a_b"))).isDir());
    }

    // " (n)" goes before the last extension, with the lowest free n starting at 2. With a.jpg and
    // a (3).jpg taken, a (2).jpg is chosen. ".profile" counts as having no extension, and a folder
    // named c.jpg blocks that name just as a file would.
    void uniqueFileNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList() << QStringLiteral("a.jpg") << QStringLiteral("a.jpg");
        QTest::newRow("taken") << QStringList{QStringLiteral("a.jpg")} << QStringLiteral("a.jpg")
                               << QStringLiteral("a (2).jpg");
        QTest::newRow("two taken") << QStringList{QStringLiteral("a.jpg"), QStringLiteral("a (2).jpg")}
                                   << QStringLiteral("a.jpg") << QStringLiteral("a (3).jpg");
        QTest::newRow("gap is used") << QStringList{QStringLiteral("a.jpg"), QStringLiteral("a (3).jpg")}
                                     << QStringLiteral("a.jpg") << QStringLiteral("a (2).jpg");
        QTest::newRow("double extension") << QStringList{QStringLiteral("b.tar.gz")} << QStringLiteral("b.tar.gz")
                                          << QStringLiteral("b.tar (2).gz");
        QTest::newRow("no extension") << QStringList{QStringLiteral("README")} << QStringLiteral("README")
                                      << QStringLiteral("README (2)");
        QTest::newRow("hidden file") << QStringList{QStringLiteral(".profile")} << QStringLiteral(".profile")
                                     << QStringLiteral(".profile (2)");
        QTest::newRow("a folder takes the name too") << QStringList{QStringLiteral("c.jpg/")} << QStringLiteral("c.jpg")
                                                     << QStringLiteral("c (2).jpg");
    }

    // Entries ending in '/' are made as folders, the others as files with the default bytes.
    void uniqueFileNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        for (const QString &entry : existing) {
            if (entry.endsWith(u'/'))
                QDir().mkpath(Data(QStringLiteral("folder/") + entry));
            else
                Make(QStringLiteral("folder/") + entry);
        }
        // Makes the folder even for the "free" row, whose existing list is empty.
        QDir().mkpath(Data(QStringLiteral("folder")));
        QCOMPARE(UniqueFileName(Data(QStringLiteral("folder")), name), Data(QStringLiteral("folder/") + expected));
    }

    // Copying the same source twice never touches the existing a.jpg. The copies become a (2).jpg
    // and a (3).jpg, and AddedItems lists them in that order.
    void copyingNeverOverwrites()
    {
        OrderContent content = ListedOrder57();
        const QString source = Make(QStringLiteral("camera/a.jpg"), "new picture");
        // Three days back, so a copy stamped with the current time would fail the comparison; only
        // whole seconds are compared.
        const QDateTime taken = QDateTime::currentDateTime().addDays(-3);
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(taken, QFileDevice::FileModificationTime));
        }
        const int drafts = CategoryNamed(content, QStringLiteral("Drafts"));
        ContentResult result = content.CopyContentFiles({source, source}, drafts);
        QVERIFY(result.Succeeded());
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Drafts/a.jpg"))), QByteArray("top"));
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Drafts/a (2).jpg"))), QByteArray("new picture"));
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Drafts/a (3).jpg"))), QByteArray("new picture"));
        QCOMPARE(QFileInfo(Data(QStringLiteral("57/Drafts/a (2).jpg"))).lastModified().toSecsSinceEpoch(),
                 taken.toSecsSinceEpoch());
        QCOMPARE(result.Changes.AddedItems.size(), 2);
        QCOMPARE(content.Item(result.Changes.AddedItems[0])->FilePath, Data(QStringLiteral("57/Drafts/a (2).jpg")));
        QCOMPARE(content.Item(result.Changes.AddedItems[1])->Caption, QStringLiteral("a (3).jpg"));

        // The first file of an empty category replaces its placeholder.
        const int published = CategoryNamed(content, QStringLiteral("Published"));
        const int placeholder = content.CategoryItems(published).first();
        result = content.CopyContentFiles({source}, published);
        QVERIFY(result.Succeeded());
        QCOMPARE(result.Changes.RemovedItems, QList<int>({placeholder}));
        QCOMPARE(Captions(content, published), QStringList({QStringLiteral("a.jpg")}));
    }

    // The missing source fails with a message naming the source and the planned target, joined by
    // "\r\n". The next file is still copied into category 1 (Published), and no partial target is
    // left behind.
    void copyFailureGoesOnWithTheNextFile()
    {
        OrderContent content = ListedOrder57();
        const QString missing = Data(QStringLiteral("camera/missing.jpg"));
        const QString present = Make(QStringLiteral("camera/b.jpg"));
        const ContentResult result = content.CopyContentFiles({missing, present}, 1);
        QCOMPARE(result.Status, ContentStatus::Failed);
        QCOMPARE(result.Failures.size(), 1);
        QCOMPARE(result.Failures.first().Message, QStringLiteral("Error while adding content file name: \r\n") + missing
                                                      + QStringLiteral("\r\nas:\r\n")
                                                      + Data(QStringLiteral("57/Published/missing.jpg")));
        QCOMPARE(Captions(content, 1), QStringList({QStringLiteral("b.jpg")}));
        QVERIFY(!QFileInfo::exists(Data(QStringLiteral("57/Published/missing.jpg"))));
    }

    // A named pipe among the files to add is never opened: it is reported,
    // and the next file is copied.
    void copyingAPipeIsRefused()
    {
        // If the copy opened the pipe for reading it would block forever. After 20 seconds the
        // watchdog opens the pipe for writing, which lets such a reader go on. Finish() then
        // returns true and the test fails instead of hanging. The watchdog must exist before the
        // copy starts and be finished right after it.
        OrderContent content = ListedOrder57();
        const QString pipe = Data(QStringLiteral("camera/stream.jpg"));
        QDir().mkpath(Data(QStringLiteral("camera")));
        QVERIFY(MakePipe(pipe));
        const QString present = Make(QStringLiteral("camera/b.jpg"));
        PipeWatchdog watchdog({pipe}, std::chrono::seconds(20));
        const ContentResult result = content.CopyContentFiles({pipe, present}, 1);
        QVERIFY2(!watchdog.Finish(), "the pipe was opened for reading and had to be released");
        QCOMPARE(result.Status, ContentStatus::Failed);
        QCOMPARE(result.Failures.size(), 1);
        QCOMPARE(result.Failures.first().Path, pipe);
        QCOMPARE(result.Failures.first().Reason, QStringLiteral("It is not a file but a pipe, a device or a socket."));
        QCOMPARE(Captions(content, 1), QStringList({QStringLiteral("b.jpg")}));
        QVERIFY(!QFileInfo::exists(Data(QStringLiteral("57/Published/stream.jpg"))));
    }

    // Order 60 has no folder, so there are no categories, and copying to -1 fails with the
    // ask-to-add message.
    void copyWithoutCategories()
    {
        OrderContent content(m_data->path());
        content.ListOrderContent(60);
        const ContentResult result = content.CopyContentFiles({Make(QStringLiteral("camera/b.jpg"))}, -1);
        QCOMPARE(result.Status, ContentStatus::Failed);
        QCOMPARE(result.Failures.first().Message, QStringLiteral("There are no categories, please add a category first!"));
    }

    // Progress is measured over the bytes of all the files: Maximum = 3 MiB + 24 MiB + 4 = 27 MiB
    // + 4. Stopping after the fifth report falls inside the video, so Position lies strictly
    // between 3 MiB and 27 MiB. The finished first.mov stays, the half-copied video is removed,
    // and last.mov is never started.
    void stoppingALongCopy()
    {
        OrderContent content = ListedOrder57();
        const QString first = Make(QStringLiteral("camera/first.mov"), QByteArray(3 * 1024 * 1024, 'f'));
        const QString video = Make(QStringLiteral("camera/video.mov"), QByteArray(24 * 1024 * 1024, 'v'));
        const QString last = Make(QStringLiteral("camera/last.mov"), "last");
        QList<ContentProgress> seen;
        ContentWork work;
        work.Progress = [&](const ContentProgress &progress) { seen.append(progress); };
        // Becomes true once five progress reports have been collected, so the stop point does not
        // depend on timing.
        work.StopRequested = [&] { return seen.size() >= 5; };

        const ContentResult result = content.CopyContentFiles({first, video, last}, 1, work);
        QCOMPARE(result.Status, ContentStatus::Stopped);
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen.first().FileName, first);
        QCOMPARE(seen.last().FileName, video);
        QCOMPARE(seen.last().Maximum, qint64(27 * 1024 * 1024 + 4));
        QVERIFY(seen.last().Position > 3 * 1024 * 1024);
        QVERIFY(seen.last().Position < 27 * 1024 * 1024);
        // The finished file stays; the stopped one leaves nothing behind.
        QCOMPARE(QDir(Data(QStringLiteral("57/Published"))).entryList(QDir::Files), QStringList({QStringLiteral("first.mov")}));
        QCOMPARE(Captions(content, 1), QStringList({QStringLiteral("first.mov")}));
    }

    // Listing stops after four reports. Position counts files from 1 (the second report is IMG_2
    // at 2 of 12). The order IMG_1, IMG_2, … rules out a plain character-by-character sort, which
    // would put IMG_10 second. The stopped listing is not Listed, keeps the four items read, and
    // CategoryFileCount still reports 12.
    void stoppingAListing()
    {
        for (int i = 1; i <= 12; ++i)
            Make(QStringLiteral("61/Drafts/IMG_%1.jpg").arg(i));
        OrderContent content(m_data->path());
        QList<ContentProgress> seen;
        ContentWork work;
        work.Progress = [&](const ContentProgress &progress) { seen.append(progress); };
        work.StopRequested = [&] { return seen.size() >= 4; };
        const ContentResult result = content.ListOrderContent(61, work);
        QCOMPARE(result.Status, ContentStatus::Stopped);
        QVERIFY(!result.Listed);
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[1].FileName, Data(QStringLiteral("61/Drafts/IMG_2.jpg")));
        QCOMPARE(seen[1].Position, 2);
        QCOMPARE(seen[1].Maximum, 12);
        QCOMPARE(Captions(content, 0), QStringList({QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg"),
                                                    QStringLiteral("IMG_3.jpg"), QStringLiteral("IMG_4.jpg")}));
        QCOMPARE(content.CategoryFileCount(0), 12);
    }

    // Each command is called from inside the copy's own progress callback. All five return Busy
    // and change nothing: the listed order, the categories, the files and the trash stay as they
    // were. The isEmpty guard makes the calls run on the first report only.
    void commandsAreRefusedWhileACopyRuns()
    {
        OrderContent content = ListedOrder57();
        const QString video = Make(QStringLiteral("camera/video.mov"), QByteArray(3 * 1024 * 1024, 'v'));
        QList<ContentStatus> refused;
        ContentWork work;
        work.Progress = [&](const ContentProgress &) {
            if (!refused.isEmpty())
                return;
            refused.append(content.ListOrderContent(58).Status);
            refused.append(content.DeleteContentCategory(0).Status);
            refused.append(content.AddContentCategory(QStringLiteral("Other")).Status);
            refused.append(content.DeleteContentFiles(content.CategoryItems(0)).Status);
            refused.append(content.MoveContentItems(content.CategoryItems(0), 1).Status);
        };
        QVERIFY(content.CopyContentFiles({video}, 1, work).Succeeded());
        QCOMPARE(refused, QList<ContentStatus>(5, ContentStatus::Busy));
        QCOMPARE(content.CurrentOrderContentIDListed(), QStringLiteral("57"));
        QCOMPARE(content.Categories().size(), 2);
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("57/Drafts/a.jpg"))));
        QVERIFY(TrashedNames().isEmpty());
    }

    // Three items move into Published, where a.jpg already exists. They take names in list order
    // (nested → a (2).jpg, top → a (3).jpg) and keep their IDs, which appear in ChangedItems with
    // their new paths and category.
    void movingBetweenCategories()
    {
        OrderContent content = ListedOrder57();
        Make(QStringLiteral("57/Published/a.jpg"), "published");
        // Relisting so the a.jpg just written into Published becomes part of the listing before
        // the move.
        content.ListOrderContent(57);
        const int drafts = CategoryNamed(content, QStringLiteral("Drafts"));
        const int published = CategoryNamed(content, QStringLiteral("Published"));
        const int nested = ItemWithPath(content, Data(QStringLiteral("57/Drafts/sub/a.jpg")));
        const int top = ItemWithPath(content, Data(QStringLiteral("57/Drafts/a.jpg")));
        const int cache = ItemWithPath(content, Data(QStringLiteral("57/Drafts/Thumbs Quillanex.db")));

        const ContentResult result = content.MoveContentItems({nested, top, cache}, published);
        QVERIFY(result.Succeeded());
        QCOMPARE(result.Changes.ChangedItems, QList<int>({nested, top, cache}));
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Published/a.jpg"))), QByteArray("published"));
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Published/a (2).jpg"))), QByteArray("nested file"));
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Published/a (3).jpg"))), QByteArray("top"));
        QCOMPARE(content.Item(nested)->FilePath, Data(QStringLiteral("57/Published/a (2).jpg")));
        QCOMPARE(content.Item(top)->Caption, QStringLiteral("a (3).jpg"));
        QCOMPARE(content.Item(top)->CategoryID, published);
        // The emptied category shows its placeholder again.
        QCOMPARE(Captions(content, drafts), QStringList({QStringLiteral("Empty")}));
        QCOMPARE(result.Changes.AddedItems.size(), 1);

        // Moving onto its own category or moving a placeholder does nothing.
        const ContentResult nothing = content.MoveContentItems({top, content.CategoryItems(drafts).first()}, published);
        QVERIFY(nothing.Succeeded());
        QVERIFY(nothing.Changes.ChangedItems.isEmpty());
    }

    // Once category 1 is deleted, moving into it fails. The file stays put, and no Published
    // folder is made again.
    void movingToADeletedCategory()
    {
        OrderContent content = ListedOrder57();
        const int top = ItemWithPath(content, Data(QStringLiteral("57/Drafts/a.jpg")));
        QVERIFY(content.DeleteContentCategory(1).Succeeded());
        const ContentResult result = content.MoveContentItems({top}, 1);
        QCOMPARE(result.Status, ContentStatus::Failed);
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("57/Drafts/a.jpg"))));
        QCOMPARE(QDir(Data(QStringLiteral("57"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("Drafts")}));
        // A category added afterwards gets a new ID, never the deleted one.
        QCOMPARE(content.AddContentCategory(QStringLiteral("Proofs")).CategoryID, 2);
    }

    // The count of 3 includes the hidden cache file. The whole Drafts folder goes to the trash
    // with its subfolder intact, and its three items plus the category are reported removed.
    // Published's placeholder is the one item left.
    void deletingACategoryMovesItToTheTrash()
    {
        OrderContent content = ListedOrder57();
        QCOMPARE(content.CategoryFileCount(0), 3);
        QCOMPARE(ContentCategoryDeleteQuestion(QStringLiteral("Drafts"), 3),
                 QStringLiteral("Really delete the category \"Drafts\" and its 3 file(s)?"));
        const QList<int> items = content.CategoryItems(0);
        const ContentResult result = content.DeleteContentCategory(0);
        QVERIFY(result.Succeeded());
        QCOMPARE(result.Changes.RemovedCategories, QList<int>({0}));
        QCOMPARE(result.Changes.RemovedItems, items);
        QVERIFY(!QFileInfo::exists(Data(QStringLiteral("57/Drafts"))));
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("57/Published"))));
        QCOMPARE(ReadFile(TrashFolder() + QStringLiteral("/files/Drafts/sub/a.jpg")), QByteArray("nested file"));
        QCOMPARE(content.Categories().size(), 1);
        QCOMPARE(content.Items().size(), 1);
    }

    void trashFailureKeepsEverything()
    {
        OrderContent content = ListedOrder57();
        // The trash cannot be made: a file sits where its folder belongs.
        QDir(TrashFolder()).removeRecursively();
        QVERIFY(WriteFile(TrashFolder(), "not a folder"));
        const int top = ItemWithPath(content, Data(QStringLiteral("57/Drafts/a.jpg")));
        // Read before deleting, so the final check can show that a failing trash does not drop
        // files into a relative "files" folder of the working directory.
        const QString workingFolder = QDir::currentPath();

        // Both deletes fail with their message and a reason, and the item and the category with
        // its three items stay listed, their files untouched on disk.
        const ContentResult files = content.DeleteContentFiles({top});
        QCOMPARE(files.Status, ContentStatus::Failed);
        QCOMPARE(files.Failures.first().Message, QStringLiteral("Error deleting file:\r\n") + Data(QStringLiteral("57/Drafts/a.jpg")));
        QVERIFY(!files.Failures.first().Reason.isEmpty());
        QVERIFY(content.Item(top));

        const ContentResult category = content.DeleteContentCategory(0);
        QCOMPARE(category.Status, ContentStatus::Failed);
        QCOMPARE(category.Failures.first().Message, QStringLiteral("Error while deleting category: Drafts"));
        QVERIFY(content.Category(0));
        QCOMPARE(content.CategoryItems(0).size(), 3);
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Drafts/sub/a.jpg"))), QByteArray("nested file"));
        // Nothing went anywhere else either.
        QVERIFY(!QFileInfo::exists(workingFolder + QStringLiteral("/files")));
    }

    // Drafts is made read-only for its owner, so its entries cannot be moved out of it; the
    // superuser ignores that, hence the skip. Permissions are restored before the first QCOMPARE,
    // so a failed comparison, which returns early, still leaves a folder that QTemporaryDir can
    // remove.
    void trashFailureOfAReadOnlyFolder()
    {
        if (geteuid() == 0)
            QSKIP("The superuser may change read-only folders.");
        OrderContent content = ListedOrder57();
        const QString drafts = Data(QStringLiteral("57/Drafts"));
        QVERIFY(QFile::setPermissions(drafts, QFile::ReadOwner | QFile::ExeOwner));
        const int top = ItemWithPath(content, Data(QStringLiteral("57/Drafts/a.jpg")));
        const ContentResult result = content.DeleteContentFiles({top});
        QFile::setPermissions(drafts, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(result.Status, ContentStatus::Failed);
        QVERIFY(content.Item(top));
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("57/Drafts/a.jpg"))));
    }

    // A file removed behind the program's back still counts as deleted: its item is dropped and
    // the result succeeds. The Published placeholder passed in alongside it is left alone.
    void vanishedFilesLeaveTheList()
    {
        OrderContent content = ListedOrder57();
        const int top = ItemWithPath(content, Data(QStringLiteral("57/Drafts/a.jpg")));
        QVERIFY(QFile::remove(Data(QStringLiteral("57/Drafts/a.jpg"))));
        const ContentResult result = content.DeleteContentFiles({top, content.CategoryItems(1).first()});
        QVERIFY(result.Succeeded());
        QCOMPARE(result.Changes.RemovedItems, QList<int>({top}));
        QCOMPARE(content.CategoryItems(1).size(), 1);
    }

    // The invalid name is made with POSIX open() on raw bytes, which a QString path could not
    // express. The listing still succeeds with the two readable names, and reports one failure
    // showing the bad name with U+FFFD characters.
    void namesThatAreNotText()
    {
        Make(QStringLiteral("70/Drafts/fine.jpg"));
        Make(QStringLiteral("70/Drafts/two\nlines.jpg"), "line break");
        // Bytes that are not UTF-8 cannot become a file name in text.
        const QByteArray raw = QFile::encodeName(Data(QStringLiteral("70/Drafts/"))) + "bad\xff\xfe.jpg";
        const int handle = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(handle >= 0);
        ::close(handle);
        QDir().mkpath(Data(QStringLiteral("70/Published")));

        OrderContent content(m_data->path());
        const ContentResult result = content.ListOrderContent(70);
        QVERIFY(result.Listed);
        QCOMPARE(Captions(content, 0), QStringList({QStringLiteral("fine.jpg"), QStringLiteral("two\nlines.jpg")}));
        QCOMPARE(result.Status, ContentStatus::Failed);
        QCOMPARE(result.Failures.size(), 1);
        QVERIFY(result.Failures.first().Message.contains(QStringLiteral("not valid UTF-8")));
        QVERIFY(result.Failures.first().Message.contains(QStringLiteral("Drafts/bad\uFFFD\uFFFD.jpg")));

        // The name with a line break moves like any other.
        const int twoLines = ItemWithPath(content, Data(QStringLiteral("70/Drafts/two\nlines.jpg")));
        // The line break in the name does not stop the move, and the unreadable file stays where
        // it was, checked with access() on the raw bytes before they are unlinked.
        QVERIFY(content.MoveContentItems({twoLines}, 1).Succeeded());
        QCOMPARE(ReadFile(Data(QStringLiteral("70/Published/two\nlines.jpg"))), QByteArray("line break"));
        QCOMPARE(::access(raw.constData(), F_OK), 0);
        ::unlink(raw.constData());
    }

    // Published's folder is replaced by a plain file, so the copy to it fails. The message begins
    // with the source and "to:". The item keeps its category, its path and its file.
    void failedMoveLeavesTheFileWhereItWas()
    {
        OrderContent content = ListedOrder57();
        const int top = ItemWithPath(content, Data(QStringLiteral("57/Drafts/a.jpg")));
        // The target folder went away and a file took its name.
        QVERIFY(QDir(Data(QStringLiteral("57/Published"))).removeRecursively());
        QVERIFY(WriteFile(Data(QStringLiteral("57/Published")), "in the way"));
        const ContentResult result = content.MoveContentItems({top}, 1);
        QCOMPARE(result.Status, ContentStatus::Failed);
        QCOMPARE(result.Failures.size(), 1);
        QVERIFY(result.Failures.first().Message.startsWith(QStringLiteral("Error while copying file:\r\n")
                                                           + Data(QStringLiteral("57/Drafts/a.jpg"))
                                                           + QStringLiteral("\r\nto:\r\n")));
        QCOMPARE(ReadFile(Data(QStringLiteral("57/Drafts/a.jpg"))), QByteArray("top"));
        QCOMPARE(content.Item(top)->CategoryID, 0);
        QCOMPARE(content.Item(top)->FilePath, Data(QStringLiteral("57/Drafts/a.jpg")));
    }

    // ClearListing forgets the order ID, the items and the categories. A new listing numbers
    // categories from 0 again, unlike adding after a delete.
    void forgettingTheListing()
    {
        OrderContent content = ListedOrder57();
        QVERIFY(content.ClearListing());
        QVERIFY(content.CurrentOrderContentIDListed().isEmpty());
        QVERIFY(content.Items().isEmpty());
        QVERIFY(content.Categories().isEmpty());
        // The next listing numbers the categories from 0 again.
        QVERIFY(content.ListOrderContent(57).Listed);
        QCOMPARE(content.Categories().first().ID, 0);
    }

    // Worked numbers: four items (a, b, c and the "Empty one" placeholder) with 1000 + 2000 + 500
    // = 3500 bytes. Selecting {a, c, placeholder} gives 3 items of 1500 bytes. The group counts 2
    // items of 3000 bytes, which is Drafts (a and b), the category of a. Passing the placeholder
    // as second argument makes its category the group: 1 item, 0 bytes.
    void totals()
    {
        Make(QStringLiteral("62/Drafts/a.jpg"), QByteArray(1000, 'a'));
        Make(QStringLiteral("62/Drafts/b.jpg"), QByteArray(2000, 'b'));
        Make(QStringLiteral("62/Final/c.jpg"), QByteArray(500, 'c'));
        QDir().mkpath(Data(QStringLiteral("62/Empty one")));
        OrderContent content(m_data->path());
        QVERIFY(content.ListOrderContent(62).Listed);
        const int a = ItemWithPath(content, Data(QStringLiteral("62/Drafts/a.jpg")));
        const int c = ItemWithPath(content, Data(QStringLiteral("62/Final/c.jpg")));
        const int placeholder = content.CategoryItems(CategoryNamed(content, QStringLiteral("Empty one"))).first();

        ContentStatistics statistics = content.Statistics({});
        QCOMPARE(statistics.TotalItems, 4);
        QCOMPARE(statistics.TotalSize, 3500);
        QCOMPARE(statistics.GroupItems, 0);
        QCOMPARE(statistics.SelectedItems, 0);

        statistics = content.Statistics({a, c, placeholder});
        QCOMPARE(statistics.GroupItems, 2);
        QCOMPARE(statistics.GroupSize, 3000);
        QCOMPARE(statistics.SelectedItems, 3);
        QCOMPARE(statistics.SelectedSize, 1500);

        statistics = content.Statistics({a, c}, placeholder);
        QCOMPARE(statistics.GroupItems, 1);
        QCOMPARE(statistics.GroupSize, 0);

        // A file removed behind the program's back counts with size 0.
        QVERIFY(QFile::remove(Data(QStringLiteral("62/Drafts/b.jpg"))));
        // After b.jpg is deleted from disk, the total drops to 1000 + 500 = 1500, because its
        // still-listed item counts with size 0.
        QCOMPARE(content.Statistics({}).TotalSize, 1500);
    }
};

KALVORA_TEST_GUILESS_MAIN(TestContentFolders)
#include "tst_ContentFolders.moc"
