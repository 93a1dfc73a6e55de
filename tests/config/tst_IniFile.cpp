/*
 * Checks IniFile, the settings-file reader and writer, against real files in a fresh temporary
 * folder that init() makes before every test function. The tests cover the encoding and line
 * ending a file is written in, and that untouched lines survive a save byte for byte. They also
 * cover how loose values and names are read with defaults. Finally they check how failures are
 * reported: paths that cannot be written, file-size limits, and unreadable, read-only and
 * oversized files. Size limits and giving up root happen in a forked child through inChild, so
 * they cannot touch the test process, and a pipe carries a child's error text back.
 */
#include "config/IniFile.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newUnicodeFileIsUtf16Throughout();
    void createEmptyUnicodeFileRefusesExistingFile();
    void fileWrittenFirstWithoutCreationIsEightBit();
    void eightBitFileKeepsEncodingAndEveryOtherLine();
    void utf8WithMarkKeepsItsMark();
    void crlfFileGetsCrlfForNewLines();
    void readIntegerWithDefault_data();
    void readIntegerWithDefault();
    void readBoolWithDefault_data();
    void readBoolWithDefault();
    void namesIgnoreLetterCaseAndFirstSectionWins();
    void valueWithLineBreaksCannotAddLines();
    void damagedFileGivesDefaults_data();
    void damagedFileGivesDefaults();
    void writeThatCannotBeDoneFailsClearly();
    void writeOverAFolderFailsAndLeavesIt();
    void fullDiskKeepsTheOldFileAndSaysSo_data();
    void fullDiskKeepsTheOldFileAndSaysSo();
    void unreadableFileIsKeptAndReported();
    void readOnlyFolderWritesTheFileInPlace_data();
    void readOnlyFolderWritesTheFileInPlace();
    void oversizedFileIsKeptAndReported_data();
    void oversizedFileIsKeptAndReported();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    static QByteArray readBytes(const QString &fileName);
    static void writeBytes(const QString &fileName, const QByteArray &bytes);
    // Runs `work` in a child process and returns its exit code.
    static int inChild(const std::function<int()> &work);
    QStringList otherFiles(const QString &fileName) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

QByteArray TestIniFile::readBytes(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened reads as an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestIniFile::writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Replaces any earlier content, and every byte must be written.
    QCOMPARE(file.write(bytes), bytes.size());
}

int TestIniFile::inChild(const std::function<int()> &work)
{
    const pid_t child = fork();
    // The child leaves through _exit, which skips static destructors and atexit handlers, so
    // nothing the test process set up is cleaned up from the child.
    if (child == 0)
        _exit(work());
    int status = 0;
    waitpid(child, &status, 0);
    // A normal exit gives the child's own code. Death by a signal gives 128 plus the signal
    // number, so a killed child never reads as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What else the settings file's folder holds (a left-over temporary file).
QStringList TestIniFile::otherFiles(const QString &fileName) const
{
    // Hidden files count too, so a left-over temporary file whose name starts with a dot is still
    // found.
    QStringList names = QFileInfo(fileName).absoluteDir().entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QFileInfo(fileName).fileName());
    return names;
}

void TestIniFile::init()
{
    // QtTest calls init() before each test function and each data row, so each one starts in an
    // empty folder. Assigning drops the previous folder and its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::newUnicodeFileIsUtf16Throughout()
{
    const QString fileName = path(QStringLiteral("new.ini"));
    QVERIFY(IniFile::createEmptyUnicodeFile(fileName));
    // A new Unicode file holds only the UTF-16 little-endian byte-order mark.
    QCOMPARE(readBytes(fileName), QByteArray("\xFF\xFE", 2));

    const QString currency = QStringLiteral("XOF Benin, Communauté Financière Africaine Francs");
    {
        IniFile ini(fileName);
        QCOMPARE(ini.encoding(), IniEncoding::Utf16LE);
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("Currency"), currency);
        ini.writeInteger(QStringLiteral("Thumbnails"), QStringLiteral("Width"), 160);
        ini.writeBool(QStringLiteral("Settings"), QStringLiteral("NoticeSuccesAddDB"), true);
        QVERIFY(ini.save());
    }
    const QByteArray bytes = readBytes(fileName);
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
    const QByteArray body = bytes.mid(2);
    QCOMPARE(body.size() % 2, 0);
    // Every character of this text is below U+0100: every high byte is 0.
    for (qsizetype i = 1; i < body.size(); i += 2)
        QCOMPARE(body.at(i), '\0');
    // In UTF-16 each of these ASCII characters is followed by a zero byte, so the header never
    // appears as plain ASCII bytes.
    QVERIFY(!bytes.contains("[Settings]"));
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    const QString text = decoder.decode(body);
    QVERIFY(!decoder.hasError());
    QVERIFY(text.contains(QStringLiteral("[Settings]")));
    QVERIFY(text.contains(QStringLiteral("Width=160")));
    QVERIFY(text.contains(QStringLiteral("Currency=") + currency));

    const IniFile reread(fileName);
    QCOMPARE(reread.readString(QStringLiteral("Settings"), QStringLiteral("Currency"), QString()), currency);
    QCOMPARE(reread.readInteger(QStringLiteral("Thumbnails"), QStringLiteral("Width"), 0), 160);
    QCOMPARE(reread.readBool(QStringLiteral("Settings"), QStringLiteral("NoticeSuccesAddDB"), false), true);
}

void TestIniFile::createEmptyUnicodeFileRefusesExistingFile()
{
    const QString fileName = path(QStringLiteral("existing.ini"));
    writeBytes(fileName, "[Window]\nLeft=5\n");
    QString error;
    // Refuses rather than overwrite, reports why, and leaves the bytes as they were.
    QVERIFY(!IniFile::createEmptyUnicodeFile(fileName, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readBytes(fileName), QByteArray("[Window]\nLeft=5\n"));
}

void TestIniFile::fileWrittenFirstWithoutCreationIsEightBit()
{
    const QString fileName = path(QStringLiteral("main.ini"));
    IniFile ini(fileName);
    // No file on disk and no createEmptyUnicodeFile call, so the save must produce plain UTF-8
    // with LF line ends.
    QVERIFY(!ini.existed());
    ini.writeString(QStringLiteral("Window"), QStringLiteral("Style"), QStringLiteral("wsNormal"));
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("DataFolder"), QStringLiteral("/home/ä/"));
    QVERIFY(ini.save());
    // Sections appear in the order they were first written, and ä is stored as its two UTF-8
    // bytes.
    QCOMPARE(readBytes(fileName),
             QByteArray("[Window]\nStyle=wsNormal\n[Settings]\nDataFolder=/home/\xC3\xA4/\n"));
}

void TestIniFile::eightBitFileKeepsEncodingAndEveryOtherLine()
{
    // A comment, an unrelated section, a line that is not valid UTF-8, a
    // key line in odd spacing, and a last line without a line break.
    const QByteArray before = "; written by hand\n"
                              "[Window]\n"
                              "Left = 10\n"
                              "Style=wsNormal\n"
                              "\n"
                              "[Settings]\n"
                              "Note=caf\xE9 latin-1\n"
                              "DataFolder=/old/\n"
                              "\n"
                              "[Other]\n"
                              "Key=value";
    const QString fileName = path(QStringLiteral("eightbit.ini"));
    writeBytes(fileName, before);

    IniFile ini(fileName);
    // The stray byte is kept as it is, even though the file is taken as UTF-8.
    QCOMPARE(ini.encoding(), IniEncoding::Utf8);
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("DataFolder"), QStringLiteral("/new/"));
    ini.writeInteger(QStringLiteral("Window"), QStringLiteral("Top"), 20);
    ini.writeString(QStringLiteral("Other"), QStringLiteral("Added"), QStringLiteral("x"));
    QVERIFY(ini.save());

    // A new key goes after the last key of its section and before the blank line that ends it, as
    // Top=20 does. The last line gets its missing line break before Added=x follows.
    const QByteArray expected = "; written by hand\n"
                                "[Window]\n"
                                "Left = 10\n"
                                "Style=wsNormal\n"
                                "Top=20\n"
                                "\n"
                                "[Settings]\n"
                                "Note=caf\xE9 latin-1\n"
                                "DataFolder=/new/\n"
                                "\n"
                                "[Other]\n"
                                "Key=value\n"
                                "Added=x\n";
    QCOMPARE(readBytes(fileName), expected);
    // The hand-spaced line is kept verbatim and still reads as 10.
    QCOMPARE(IniFile(fileName).readInteger(QStringLiteral("Window"), QStringLiteral("Left"), 0), 10);
}

void TestIniFile::utf8WithMarkKeepsItsMark()
{
    const QString fileName = path(QStringLiteral("bom.ini"));
    writeBytes(fileName, "\xEF\xBB\xBF[Printing]\nCopies=3\n");
    IniFile ini(fileName);
    QCOMPARE(ini.encoding(), IniEncoding::Utf8WithBom);
    QCOMPARE(ini.readInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 0), 3);
    ini.writeInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 4);
    QVERIFY(ini.save());
    // The mark survives, and only the changed value differs.
    QCOMPARE(readBytes(fileName), QByteArray("\xEF\xBB\xBF[Printing]\nCopies=4\n"));
}

void TestIniFile::crlfFileGetsCrlfForNewLines()
{
    const QString fileName = path(QStringLiteral("crlf.ini"));
    writeBytes(fileName, "[Orders]\r\nDefaultDueDays=3\r\n");
    IniFile ini(fileName);
    QCOMPARE(ini.readInteger(QStringLiteral("Orders"), QStringLiteral("DefaultDueDays"), 0), 3);
    ini.writeInteger(QStringLiteral("Orders"), QStringLiteral("DefaultDueHours"), 5);
    QVERIFY(ini.save());
    // The added line takes the file's CRLF ending.
    QCOMPARE(readBytes(fileName), QByteArray("[Orders]\r\nDefaultDueDays=3\r\nDefaultDueHours=5\r\n"));
}

void TestIniFile::readIntegerWithDefault_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");
    // The whole value, blanks trimmed, must be an integer that fits in an int; anything else gives
    // the default 99. 99999999999 is beyond 2147483647, so it falls back too.
    QTest::newRow("plain") << QByteArray("Width=200") << 200;
    QTest::newRow("negative") << QByteArray("Width=-7") << -7;
    QTest::newRow("blanks around") << QByteArray("Width =  42  ") << 42;
    QTest::newRow("missing key") << QByteArray("Height=200") << 99;
    QTest::newRow("empty value") << QByteArray("Width=") << 99;
    QTest::newRow("text") << QByteArray("Width=abc") << 99;
    QTest::newRow("digits then text") << QByteArray("Width=12abc") << 99;
    QTest::newRow("decimal") << QByteArray("Width=1.5") << 99;
    QTest::newRow("too large") << QByteArray("Width=99999999999") << 99;
}

void TestIniFile::readIntegerWithDefault()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    const QString fileName = path(QStringLiteral("int.ini"));
    writeBytes(fileName, "[Thumbnails]\n" + line + "\n");
    QCOMPARE(IniFile(fileName).readInteger(QStringLiteral("Thumbnails"), QStringLiteral("Width"), 99), expected);
}

void TestIniFile::readBoolWithDefault_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    // Any integer other than 0 is true. Text such as yes or false is not an integer and gives the
    // default.
    QTest::newRow("1") << QByteArray("Quillanex=1") << false << true;
    QTest::newRow("0") << QByteArray("Quillanex=0") << true << false;
    QTest::newRow("any non-zero") << QByteArray("Quillanex=-2") << false << true;
    QTest::newRow("missing, default true") << QByteArray("Other=0") << true << true;
    QTest::newRow("missing, default false") << QByteArray("Other=1") << false << false;
    QTest::newRow("not an integer") << QByteArray("Quillanex=yes") << false << false;
    QTest::newRow("not an integer, default true") << QByteArray("Quillanex=false") << true << true;
}

void TestIniFile::readBoolWithDefault()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    const QString fileName = path(QStringLiteral("bool.ini"));
    writeBytes(fileName, "[Settings]\n" + line + "\n");
    QCOMPARE(IniFile(fileName).readBool(QStringLiteral("Settings"), QStringLiteral("Quillanex"), defaultValue),
             expected);
}

void TestIniFile::namesIgnoreLetterCaseAndFirstSectionWins()
{
    const QString fileName = path(QStringLiteral("case.ini"));
    writeBytes(fileName, "[printing]\nCOPIES=3\n[Printing]\nCopies=9\nPrintingLanguage=Hungarian\n");
    IniFile ini(fileName);
    // Names match without regard to case, so [printing] with COPIES=3 answers for Printing/Copies,
    // and the later [Printing] section is never read.
    QCOMPARE(ini.readInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 0), 3);
    // Only the first section of a name counts.
    QVERIFY(!ini.hasKey(QStringLiteral("Printing"), QStringLiteral("PrintingLanguage")));
    // The write lands in the first section and keeps the key's spelling COPIES there; the second
    // section is left untouched.
    ini.writeInteger(QStringLiteral("PRINTING"), QStringLiteral("copies"), 5);
    QVERIFY(ini.save());
    QCOMPARE(readBytes(fileName),
             QByteArray("[printing]\nCOPIES=5\n[Printing]\nCopies=9\nPrintingLanguage=Hungarian\n"));
}

void TestIniFile::valueWithLineBreaksCannotAddLines()
{
    const QString fileName = path(QStringLiteral("inject.ini"));
    {
        IniFile ini(fileName);
        // The value tries to start a new section and key by way of its line breaks.
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("SQLDatabaseToUse"),
                        QStringLiteral("Name\n[Thumbnails]\r\nWidth=9999"));
        QVERIFY(ini.save());
    }
    const IniFile ini(fileName);
    QVERIFY(!ini.hasKey(QStringLiteral("Thumbnails"), QStringLiteral("Width")));
    // Each break becomes a single space, the CR LF pair included, so no value can produce a new
    // line.
    QCOMPARE(ini.readString(QStringLiteral("Settings"), QStringLiteral("SQLDatabaseToUse"), QString()),
             QStringLiteral("Name [Thumbnails] Width=9999"));
}

void TestIniFile::damagedFileGivesDefaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray noise;
    // 4096 bytes from a fixed formula, the same on every run.
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919 + 13) % 256));
    QTest::newRow("binary noise") << noise;
    // Seven bytes: an odd length after a UTF-16 mark cannot hold whole characters.
    QTest::newRow("unicode mark and odd length") << QByteArray("\xFF\xFE[\0S\0e", 7);
    QTest::newRow("unicode mark only") << QByteArray("\xFF\xFE", 2);
    QTest::newRow("big-endian mark and noise") << (QByteArray("\xFE\xFF", 2) + noise);
    QTest::newRow("zero bytes") << QByteArray(300, '\0');
    // A header without its closing bracket opens no section, so Width is not found under
    // Thumbnails.
    QTest::newRow("unclosed section") << QByteArray("[Thumbnails\nWidth=300\n");
    // A key before any section belongs to no section.
    QTest::newRow("key before any section") << QByteArray("Width=300\n[Thumbnails]\n");
    QTest::newRow("empty") << QByteArray();
}

void TestIniFile::damagedFileGivesDefaults()
{
    QFETCH(QByteArray, bytes);
    const QString fileName = path(QStringLiteral("damaged.ini"));
    writeBytes(fileName, bytes);
    IniFile ini(fileName);
    QCOMPARE(ini.readInteger(QStringLiteral("Thumbnails"), QStringLiteral("Width"), 160), 160);
    QCOMPARE(ini.readString(QStringLiteral("Settings"), QStringLiteral("Currency"), QStringLiteral("USD")),
             QStringLiteral("USD"));
    // Writing into a damaged file works and can be read back.
    ini.writeInteger(QStringLiteral("Thumbnails"), QStringLiteral("Width"), 200);
    // The save succeeds even from a damaged start, and a fresh read finds the written value.
    QVERIFY(ini.save());
    QCOMPARE(IniFile(fileName).readInteger(QStringLiteral("Thumbnails"), QStringLiteral("Width"), 160), 200);
}

void TestIniFile::writeThatCannotBeDoneFailsClearly()
{
    // The settings "folder" is a file: nothing can be created below it.
    const QString blocker = path(QStringLiteral("blocker"));
    writeBytes(blocker, "not a folder");
    const QString fileName = blocker + QStringLiteral("/kalvora.ini");

    IniFile ini(fileName);
    QCOMPARE(ini.readInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 2), 2);
    ini.writeInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 3);
    // The write is only held in memory; the failure shows at save, with a non-empty message.
    QVERIFY(!ini.save());
    QVERIFY(!ini.errorString().isEmpty());

    QString error;
    QVERIFY(!IniFile::createEmptyUnicodeFile(fileName, &error));
    QVERIFY(!error.isEmpty());
}

void TestIniFile::writeOverAFolderFailsAndLeavesIt()
{
    // The settings file's name is taken by a folder.
    const QString fileName = path(QStringLiteral("taken.ini"));
    // mkpath makes a folder under the settings file's own name.
    QVERIFY(QDir().mkpath(fileName));
    IniFile ini(fileName);
    // A folder in its place does not count as an existing file.
    QVERIFY(!ini.existed());
    ini.writeInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 3);
    QVERIFY(!ini.save());
    QVERIFY(!ini.errorString().isEmpty());
    // The failed save neither replaces nor removes the folder.
    QVERIFY(QFileInfo(fileName).isDir());
}

void TestIniFile::fullDiskKeepsTheOldFileAndSaysSo_data()
{
    QTest::addColumn<int>("keys");
    // 600 bytes allowed: a save of about 1 KB and one of about 100 KB.
    QTest::newRow("small save") << 60;
    QTest::newRow("large save") << 3000;
}

void TestIniFile::fullDiskKeepsTheOldFileAndSaysSo()
{
    QFETCH(int, keys);
    const QString fileName = path(QStringLiteral("kalvora.ini"));
    const QByteArray original("[Settings]\nSQLDatabaseToUse=KalvoraDatabase\n[Printing]\nCopies=2\n");
    writeBytes(fileName, original);
    // In a child: the file size limit and the signal it raises are the child's.
    const int result = inChild([&] {
        // Ignoring SIGXFSZ turns a write past the limit into a failed write instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // 600 bytes, as both the soft and the hard limit.
        const rlimit limit{600, 600};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Two rounds, each with a fresh IniFile loading the file again, so a save after an earlier
        // failed one must fail the same way.
        for (int save = 0; save < 2; ++save) {
            IniFile ini(fileName);
            for (int i = 0; i < keys; ++i)
                ini.writeString(QStringLiteral("Settings"), QStringLiteral("Key%1").arg(i), QStringLiteral("value %1").arg(i));
            if (ini.save())
                return 1; // reported a success
            if (!ini.errorString().contains(fileName))
                return 2; // the error does not name the file
        }
        return 0;
    });
    QCOMPARE(result, 0);
    // The original bytes are intact, and no temporary file is left beside them.
    QCOMPARE(readBytes(fileName), original);
    QCOMPARE(otherFiles(fileName), QStringList());
    // Without the limit the same save works.
    IniFile ini(fileName);
    ini.writeInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 3);
    QVERIFY(ini.save());
    QCOMPARE(IniFile(fileName).readInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 0), 3);
}

// A file that exists but cannot be read (mode 0200) was loaded as empty and
// then replaced by the defaults. As root every file is readable, so the
// child gives up root first.
void TestIniFile::unreadableFileIsKeptAndReported()
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kalvora-ini-XXXXXX"));
    QVERIFY(folder.isValid());
    // Open to everyone, so the child can still reach the file after giving up root.
    QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
    const QString fileName = folder.filePath(QStringLiteral("kalvora.ini"));
    const QByteArray original("[Settings]\nDataFolder=/home/user/Studio\n");
    writeBytes(fileName, original);
    // Write-only for its owner, so opening it for reading fails for anyone but root.
    QVERIFY(QFile::setPermissions(fileName, QFileDevice::WriteOwner));
    const int result = inChild([&] {
        // Returns 9 if root cannot be given up.
        if (getuid() == 0 && setuid(65534) != 0)
            return 9;
        IniFile ini(fileName);
        // The file must count as existing, the load as failed, and the message must name the file.
        if (!ini.existed() || !ini.loadFailed() || !ini.loadError().contains(fileName))
            return 1;
        // Nothing is read from a file that could not be loaded, so the default comes back.
        if (ini.readString(QStringLiteral("Settings"), QStringLiteral("DataFolder"), QStringLiteral("default"))
            != QStringLiteral("default"))
            return 2;
        ini.writeInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 3);
        // Saving is refused, with the load error as its message, so the unread content is never
        // overwritten by defaults.
        if (ini.save() || ini.errorString() != ini.loadError())
            return 3;
        return 0;
    });
    QCOMPARE(result, 0);
    // Readable again, so the parent can compare the bytes.
    QVERIFY(QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readBytes(fileName), original);
    QCOMPARE(otherFiles(fileName), QStringList());
}

// A settings folder that allows no new file (read-only, the file itself
// writable) still lets the settings be saved: the file is written in place.
// When that fails, the old content is put back and the message says so. A
// read-only file in it is left as it was. As root every folder and file is
// writable, so the child gives up root first.
void TestIniFile::readOnlyFolderWritesTheFileInPlace_data()
{
    QTest::addColumn<QFileDevice::Permissions>("fileMode");
    QTest::addColumn<int>("keys");         // added to the file beside Copies=3
    QTest::addColumn<qint64>("sizeLimit"); // of files written by the child; 0 for none
    QTest::addColumn<QString>("error");    // empty: saved; "%1" stands for the file
    const auto readWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // With write access to the file, both a small change and a much larger file are written in
    // place.
    QTest::newRow("writable file, a small change") << readWrite << 0 << qint64(0) << QString();
    QTest::newRow("writable file, grown by 1,000 keys") << readWrite << 1000 << qint64(0) << QString();
    QTest::newRow("read-only file") << readOnly << 0 << qint64(0)
        << QStringLiteral("Cannot write the settings file \"%1\": neither its folder nor the file itself can be "
                          "written (Permission denied). The file was left as it was.");
    // 600 bytes hold only part of the 100-key file, so the write stops half-way and the old
    // content must be put back.
    QTest::newRow("writable file, size limit hit half-way") << readWrite << 100 << qint64(600)
        << QStringLiteral("Cannot write the settings file \"%1\": File too large. As its folder allows no new "
                          "file beside it (Permission denied), it was written in place, and its old content was "
                          "put back.");
}

void TestIniFile::readOnlyFolderWritesTheFileInPlace()
{
    QFETCH(QFileDevice::Permissions, fileMode);
    QFETCH(int, keys);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, error);
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/kalvora-ini-XXXXXX"));
    QVERIFY(base.isValid());
    // Open to everyone, so the child can still reach the settings folder after giving up root.
    QVERIFY(QFile::setPermissions(base.path(), QFileDevice::Permissions(0x7777)));
    const QString folder = base.filePath(QStringLiteral("settings"));
    QVERIFY(QDir().mkpath(folder));
    const QString fileName = folder + QStringLiteral("/kalvora.ini");
    const QByteArray original("[Settings]\nSQLDatabaseToUse=KalvoraDatabase\n[Printing]\nCopies=2\n");
    writeBytes(fileName, original);
    QVERIFY(QFile::setPermissions(fileName, fileMode));
    // The folder keeps read and search rights for everyone but loses all write rights, so no new
    // file can be made in it.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x5555)));

    int messagePipe[2];
    // The child's errorString cannot reach the parent through memory, so it comes back through
    // this pipe.
    QCOMPARE(pipe(messagePipe), 0);
    const int result = inChild([&] {
        ::close(messagePipe[0]);
        if (getuid() == 0 && setuid(65534) != 0)
            return 9;
        if (sizeLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        IniFile ini(fileName);
        ini.writeInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 3);
        for (int i = 0; i < keys; ++i)
            ini.writeString(QStringLiteral("Extra"), QStringLiteral("Key%1").arg(i), QStringLiteral("value %1").arg(i));
        const bool saved = ini.save();
        // Sent for every outcome; an empty message goes with a successful save.
        const QByteArray message = ini.errorString().toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(messagePipe[1], message.constData(), size_t(message.size()));
        return saved ? 0 : 1;
    });
    ::close(messagePipe[1]);
    // The parent's write end was closed just above, so readAll() stops at end of file instead of
    // waiting on that copy.
    QFile messages;
    QVERIFY(messages.open(messagePipe[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const QString message = QString::fromUtf8(messages.readAll());
    // Writable again before any check can fail, so the temporary folder can still be removed.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));

    // Exit code 0 means saved and 1 means refused; anything else, such as 9 or a signal, is
    // printed with the message.
    QVERIFY2(result == (error.isEmpty() ? 0 : 1), qPrintable(QString::number(result) + u' ' + message));
    QCOMPARE(message, error.isEmpty() ? QString() : error.arg(fileName));
    QCOMPARE(otherFiles(fileName), QStringList());
    // On success the file is the original with Copies changed and, when keys were added, an
    // [Extra] section after it. On failure it must be the original bytes.
    QByteArray expected = original;
    if (error.isEmpty()) {
        expected.replace("Copies=2", "Copies=3");
        if (keys > 0)
            expected += "[Extra]\n";
        for (int i = 0; i < keys; ++i)
            expected += "Key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\n";
    }
    QCOMPARE(readBytes(fileName), expected);
    // Masks out the owner and user bits and compares the group and other bits, so the in-place
    // save must keep the file's mode.
    QCOMPARE(QFile::permissions(fileName) & ~QFileDevice::Permissions(0xF000 | 0x0F00), fileMode & ~QFileDevice::Permissions(0xF000 | 0x0F00));
}

void TestIniFile::oversizedFileIsKeptAndReported_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // A file far longer than any settings file is refused by its size.
    QTest::newRow("2 MB of line breaks") << QByteArray(2 * 1024 * 1024, '\n') << QStringLiteral("bytes long, far more than a settings file holds");
    // Under the size of the row above, yet still refused, this time reported as damaged.
    QTest::newRow("100,000 lines in 200 KB") << QByteArray(100000, '\n').append(QByteArray(100000, 'x'))
                                             << QStringLiteral("is damaged");
}

void TestIniFile::oversizedFileIsKeptAndReported()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString fileName = path(QStringLiteral("kalvora.ini"));
    // Copies=5 sits in the readable first lines, yet none of the file is used.
    const QByteArray content = QByteArray("[Printing]\nCopies=5\n") + bytes;
    writeBytes(fileName, content);
    IniFile ini(fileName);
    QVERIFY(ini.loadFailed());
    QVERIFY2(ini.loadError().contains(fileName) && ini.loadError().contains(reason), qPrintable(ini.loadError()));
    QCOMPARE(ini.readInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 2), 2);
    ini.writeInteger(QStringLiteral("Printing"), QStringLiteral("Copies"), 3);
    // Saving is refused with the load error, so the file stays byte for byte as it was.
    QVERIFY(!ini.save());
    QCOMPARE(ini.errorString(), ini.loadError());
    QCOMPARE(readBytes(fileName), content);
}

KALVORA_TEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
