/*
 * Tests CsvWriter's quoting of single fields, reads whole files back through an outside reader for
 * both separators, checks the exact bytes of a small file, and checks that WriteWholeFile keeps
 * the earlier file when a lowered file size limit makes the write fail.
 */
#include "CsvReading.h"
#include "TestEnvironment.h"

#include "text/CsvWriter.h"
#include "text/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

// Needed so FieldKind can be a column of the test tables.
Q_DECLARE_METATYPE(CsvWriter::FieldKind)

namespace {

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    // An empty array both for a file that cannot be opened and for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lowers the largest file this process may write, as a full disk would
// stop a write; the signal the limit sends is ignored, so that the write
// fails instead of ending the program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit and signal handler are saved first so the destructor can restore them.
        getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ would end the process by default; ignored, the write returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        // Only the soft limit is lowered; the hard limit stays, so setting the old soft limit back
        // is allowed.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// The comma-separated values of the list export: every field comes back
// from an independent reader (Python's csv module) exactly as it was given,
// and a file is either written whole or not at all.
class CsvWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldsAsWritten_data();
    void fieldsAsWritten();
    void trickyCellsReadBackUnchanged_data();
    void trickyCellsReadBackUnchanged();
    void fileIsUtf8WithMarkAndCrLfRecords();
    void failedWriteLeavesNoHalfFile();

private:
    // Shared by every row of trickyCellsReadBackUnchanged; each row writes cells.csv again.
    QTemporaryDir m_folder;
};

// Hand-written: the bytes of one field.
void CsvWriterTest::fieldsAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CsvWriter::FieldKind>("kind");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("written");
    // Text fields are always quoted; Value fields go bare unless they hold the separator or a line
    // break.
    const auto text = CsvWriter::FieldKind::Text;
    const auto value = CsvWriter::FieldKind::Value;
    QTest::newRow("text is always quoted") << u"Anna"_s << text << u","_s << u"\"Anna\""_s;
    QTest::newRow("quotes doubled") << u"5\" print"_s << text << u","_s << u"\"5\"\" print\""_s;
    QTest::newRow("number bare") << u"-1234.5"_s << value << u","_s << u"-1234.5"_s;
    QTest::newRow("decimal comma bare beside semicolons") << u"12,5"_s << value << u";"_s << u"12,5"_s;
    // Bare, "12,5" beside comma separators would read back as two fields.
    QTest::newRow("decimal comma quoted beside commas") << u"12,5"_s << value << u","_s << u"\"12,5\""_s;
    QTest::newRow("value with the separator") << u"a;b"_s << value << u";"_s << u"\"a;b\""_s;
    QTest::newRow("value with a line break") << u"a\nb"_s << value << u","_s << u"\"a\nb\""_s;
    // An empty value writes nothing at all, not a pair of quotes.
    QTest::newRow("empty value") << QString() << value << u","_s << QString();
    QTest::newRow("date-time bare") << u"2026-03-29T02:30:00"_s << value << u","_s << u"2026-03-29T02:30:00"_s;
}

void CsvWriterTest::fieldsAsWritten()
{
    QFETCH(QString, text);
    QFETCH(CsvWriter::FieldKind, kind);
    QFETCH(QString, separator);
    QFETCH(QString, written);
    // Only the first character of the separator column is used.
    QCOMPARE(CsvWriter::fieldText({text, kind}, separator.at(0)), written);
}

void CsvWriterTest::trickyCellsReadBackUnchanged_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<CsvWriter::FieldKind>("kind");
    const auto text = CsvWriter::FieldKind::Text;
    const auto value = CsvWriter::FieldKind::Value;
    // Every case runs once per separator; a row name such as "comma, separator ;" says which.
    for (const QString &separator : {u","_s, u";"_s}) {
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s, separator %s", name, qPrintable(separator)); };
        row("plain") << separator << u"Margaret Hollow"_s << text;
        row("quotes") << separator << u"The \"Golden\" Frame"_s << text;
        row("only a quote") << separator << u"\""_s << text;
        row("comma") << separator << u"Hollow, Margaret"_s << text;
        row("semicolon") << separator << u"Cash; card"_s << text;
        row("line feed") << separator << u"first line\nsecond line"_s << text;
        row("carriage return and line feed") << separator << u"first\r\nsecond"_s << text;
        row("non-Latin") << separator << u"Фотостудия Ωμέγα 写真館 🙂"_s << text;
        row("blanks around") << separator << u"  spaced  "_s << text;
        row("leading zero") << separator << u"01067"_s << text;
        row("empty") << separator << QString() << value;
        row("negative money") << separator << u"-99999.9999"_s << value;
        row("decimal comma") << separator << u"-12,5"_s << value;
        row("255 characters") << separator << QString(255, u'x') << text;
    }
}

void CsvWriterTest::trickyCellsReadBackUnchanged()
{
    QFETCH(QString, separator);
    QFETCH(QString, cell);
    QFETCH(CsvWriter::FieldKind, kind);
    CsvWriter csv(separator.at(0));
    // The cell sits in the middle of one record and fills every position of the next, so the
    // start, middle and end of a record are all tried.
    csv.addRecord({{u"Before"_s}, {u"Cell"_s}, {u"After"_s}});
    csv.addRecord({{u"x"_s}, {cell, kind}, {u"y"_s}});
    csv.addRecord({{cell, kind}, {cell, kind}, {cell, kind}});
    const QString fileName = m_folder.filePath(u"cells.csv"_s);
    // WriteWholeFile returns an empty string on success and the error text otherwise.
    QCOMPARE(WriteWholeFile(fileName, csv.bytes()), QString());

    const auto records = ReadCsvWithPython(fileName, separator.at(0));
    // False when the reader gave no records back, which stops the test before comparing.
    QVERIFY(records);
    QCOMPARE(*records, (QList<QStringList>{{u"Before"_s, u"Cell"_s, u"After"_s},
                                           {u"x"_s, cell, u"y"_s},
                                           {cell, cell, cell}}));
}

void CsvWriterTest::fileIsUtf8WithMarkAndCrLfRecords()
{
    CsvWriter csv(u',');
    csv.addRecord({{u"Név"_s}, {u"Megjegyzés"_s}});
    csv.addRecord({{u"Ödön"_s}, {u"két\nsor"_s}});
    const QByteArray bytes = csv.bytes();
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF\"N\xC3\xA9v\",\"Megjegyz\xC3\xA9s\"\r\n"
                               "\"\xC3\x96""d\xC3\xB6n\",\"k\xC3\xA9t\nsor\"\r\n"));
    // The separator follows the decimal mark: a point gives commas, a comma gives semicolons so
    // decimal commas stay unquoted.
    QCOMPARE(CsvSeparatorFor(u'.'), QChar(u','));
    QCOMPARE(CsvSeparatorFor(u','), QChar(u';'));
}

// A write that fails part way (the file size limit stands in for a full
// disk) keeps the file that was there and leaves no other file behind.
void CsvWriterTest::failedWriteLeavesNoHalfFile()
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"Customers.csv"_s);
    QCOMPARE(WriteWholeFile(fileName, "earlier export\r\n"), QString());

    // 200 KiB, far above the 8 KiB limit, so the write has to stop part way.
    const QByteArray large(200 * 1024, 'x');
    QString error;
    {
        // The limit ends with this block, so the checks and the later write below are not limited.
        const FileSizeLimit limit(8 * 1024);
        error = WriteWholeFile(fileName, large);
    }
    QVERIFY2(!error.isEmpty(), "the write should have failed");
    // The earlier export is still there byte for byte.
    QCOMPARE(readAll(fileName), QByteArray("earlier export\r\n"));
    // Hidden files are listed too, so a leftover dot-named temporary file would show up.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Customers.csv"_s});

    // Without the limit the same bytes replace the file whole.
    QCOMPARE(WriteWholeFile(fileName, large), QString());
    // With no limit the large bytes replace the earlier export completely.
    QCOMPARE(readAll(fileName), large);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Customers.csv"_s});
}

// Runs without a GUI application, with the user folders isolated first.
KALVORA_TEST_GUILESS_MAIN(CsvWriterTest)
#include "tst_CsvWriter.moc"
