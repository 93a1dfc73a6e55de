/*
 * Data-driven tests pin down three file helpers: FormatFileSize's text for sizes from zero up to
 * the largest qint64 under an English and a German default locale, MakeValidFileName's replacement
 * of forbidden characters, and GetFileSize's result for a real file, an empty file, and paths that
 * name no regular file. The default locale is set to English before every test and put back to C
 * afterwards, so the switch to German inside formatFileSize cannot leak into the next row.
 */
#include "ContentTestFiles.h"
#include "TestEnvironment.h"

#include "content/FilesProcess.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

class TestFilesProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void formatFileSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("dotText");
        QTest::addColumn<QString>("commaText");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("0 Byte") << QStringLiteral("0 Byte");
        QTest::newRow("512 bytes") << qint64(512) << QStringLiteral("512 Byte") << QStringLiteral("512 Byte");
        QTest::newRow("just below a KB") << qint64(1023) << QStringLiteral("1023 Byte") << QStringLiteral("1023 Byte");
        QTest::newRow("one KB") << qint64(1024) << QStringLiteral("1.00 KB") << QStringLiteral("1,00 KB");
        QTest::newRow("1536 bytes") << qint64(1536) << QStringLiteral("1.50 KB") << QStringLiteral("1,50 KB");
        // 123456 / 1024 = 120.5625. Kept to four significant digits that is 120.6, printed with
        // two decimals as 120.60 rather than 120.56.
        QTest::newRow("four significant digits") << qint64(123456) << QStringLiteral("120.60 KB") << QStringLiteral("120,60 KB");
        // 1048575 / 1024 = 1023.999…, which rounds to 1024 at four significant digits. The
        // expected text stays in KB instead of moving up to 1.00 MB.
        QTest::newRow("rounds up to 1024 KB") << qint64(1048575) << QStringLiteral("1024.00 KB") << QStringLiteral("1024,00 KB");
        QTest::newRow("one MB") << qint64(1) * 1024 * 1024 << QStringLiteral("1.00 MB") << QStringLiteral("1,00 MB");
        // 1000000000 / 1048576 = 953.67…, and four significant digits give 953.7.
        QTest::newRow("a billion bytes") << qint64(1000000000) << QStringLiteral("953.70 MB") << QStringLiteral("953,70 MB");
        QTest::newRow("5 GB") << (qint64(5) << 30) << QStringLiteral("5.00 GB") << QStringLiteral("5,00 GB");
        QTest::newRow("one TB") << (qint64(1) << 40) << QStringLiteral("1.00 TB") << QStringLiteral("1,00 TB");
        QTest::newRow("3 PB") << (qint64(3) << 50) << QStringLiteral("3.00 PB") << QStringLiteral("3,00 PB");
        // (2^63 − 1) / 2^60 is just under 8, so EB is the top unit reached and the value rounds to
        // 8.00.
        QTest::newRow("largest size") << std::numeric_limits<qint64>::max() << QStringLiteral("8.00 EB")
                                      << QStringLiteral("8,00 EB");
    }

    void formatFileSize()
    {
        QFETCH(qint64, size);
        QFETCH(QString, dotText);
        QFETCH(QString, commaText);
        QCOMPARE(FormatFileSize(size), dotText);
        // Only the decimal separator differs between the two expected texts, so this second call
        // shows that FormatFileSize reads the default locale at call time.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(FormatFileSize(size), commaText);
    }

    void makeValidFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("valid");
        QTest::newRow("colon") << QStringLiteral("a:b") << QStringLiteral("a_b");
        QTest::newRow("every forbidden character") << QStringLiteral("*<>\"\\/:|?") << QStringLiteral("_________");
        QTest::newRow("mixed") << QStringLiteral("Wedding 2023/05? \"Best\"") << QStringLiteral("Wedding 2023_05_ _Best_");
        // Letters outside ASCII and a trailing dot are left as they are; only the nine characters
        // of the row above are replaced.
        QTest::newRow("accents kept") << QStringLiteral("Kovács Éva.") << QStringLiteral("Kovács Éva.");
        QTest::newRow("empty") << QString() << QString();
    }

    void makeValidFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, valid);
        QCOMPARE(MakeValidFileName(name), valid);
    }

    void getFileSize()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("file.bin"));
        QVERIFY(contenttest::WriteFile(file, QByteArray(1234, 'k')));
        const QString empty = dir.filePath(QStringLiteral("empty.bin"));
        QVERIFY(contenttest::WriteFile(empty, QByteArray()));
        QCOMPARE(GetFileSize(file), 1234);
        QCOMPARE(GetFileSize(empty), 0);
        // −1 is expected for every path without a regular file (a missing name, the folder itself,
        // an empty path), while an empty file gives 0.
        QCOMPARE(GetFileSize(dir.filePath(QStringLiteral("missing.bin"))), -1);
        QCOMPARE(GetFileSize(dir.path()), -1);
        QCOMPARE(GetFileSize(QString()), -1);
    }
};

KALVORA_TEST_GUILESS_MAIN(TestFilesProcess)
#include "tst_FilesProcess.moc"
