/*
 * Checks PrintingLanguage, which loads a printout's texts from a language file as numbered lines,
 * and FormatLanguageText, which fills printf-style placeholders in those texts. The tests confirm
 * that the shipped files are complete and match the built-in English. They cover BOM and UTF-16
 * decoding with CRLF, LF and CR line ends, and falling back to English for a missing or short
 * file. They also cover reading the language code line and the formatting rules: indexed, width,
 * precision, %% and unmatched placeholders.
 */
#include "TestEnvironment.h"

#include "reports/PrintingLanguage.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

PrintingLanguage ShippedLanguage(const QString &name)
{
    // Reads from the source tree's language folder, so the tests check the files exactly as
    // shipped rather than an installed copy.
    return PrintingLanguage::fromFile(QStringLiteral(KALVORA_SOURCE_LANGUAGES "/") + name + QStringLiteral(".txt"));
}

} // namespace

class TestPrintingLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shippedFilesAreComplete_data();
    void shippedFilesAreComplete();
    void shippedEnglishIsTheBuiltInEnglish();
    void encodingsAndLineEnds_data();
    void encodingsAndLineEnds();
    void missingFileFallsBackToEnglish();
    void shortFileKeepsItsLinesAndBorrowsTheRest();
    void languageCode_data();
    void languageCode();
    void formats_data();
    void formats();
};

void TestPrintingLanguage::shippedFilesAreComplete_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PrintingLanguageCode>("code");
    QTest::newRow("English") << QStringLiteral("English") << PrintingLanguageCode::English;
    QTest::newRow("Hungarian") << QStringLiteral("Hungarian") << PrintingLanguageCode::Hungarian;
}

void TestPrintingLanguage::shippedFilesAreComplete()
{
    QFETCH(QString, name);
    QFETCH(PrintingLanguageCode, code);
    const PrintingLanguage language = ShippedLanguage(name);
    // problem() serves as the failure message, so an incomplete file reports the reason the loader
    // gave.
    QVERIFY2(language.isComplete(), qPrintable(language.problem()));
    QCOMPARE(language.code(), code);

    // Every format takes its arguments and keeps no placeholder.
    const struct {
        int line;
        QStringList arguments;
    } formats[] = {
        {FirstCopyFormatLine, {QStringLiteral("1"), QStringLiteral("2")}},
        {LaterCopyFormatLine, {QStringLiteral("2"), QStringLiteral("3")}},
        {AmountInWordsFormatLine, {QStringLiteral("WORDS")}},
        {DiscountFormatLine, {QStringLiteral("10%")}},
        {ReportIntervalFormatLine, {QStringLiteral("START"), QStringLiteral("END")}},
    };
    for (const auto &format : formats) {
        const QString text = FormatLanguageText(language.text(format.line), format.arguments);
        for (const QString &argument : format.arguments)
            QVERIFY2(text.contains(argument), qPrintable(text));
        QVERIFY2(!text.contains(u'%') || format.line == DiscountFormatLine, qPrintable(text));
    }
    // Every line that is printed has a text.
    for (int line = 4; line < PrintingLanguageLineCount; ++line) {
        if (line == 32 || (line >= 46 && line <= 48))
            continue;
        QVERIFY2(!language.text(line).trimmed().isEmpty(), qPrintable(QString::number(line)));
    }
}

void TestPrintingLanguage::shippedEnglishIsTheBuiltInEnglish()
{
    // The texts that replace a missing file are the shipped English ones.
    const PrintingLanguage english = ShippedLanguage(QStringLiteral("English"));
    for (int line = 1; line < PrintingLanguageLineCount; ++line) {
        if (line == 3 || line == 32 || (line >= 46 && line <= 48))
            continue;
        QCOMPARE(english.text(line), PrintingLanguage::builtInEnglish().at(line));
    }
}

void TestPrintingLanguage::encodingsAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row encodes these five lines. The second line is read as the language code and the
    // fifth as the invoice title, so every decoding must give the same result.
    const QString text = QStringLiteral("zero\r\nHUN\r\ntwo\r\nthree\r\nSZÁMLA – ő\r\n");
    // The BOM rows show that a byte-order mark is stripped rather than becoming part of the first
    // line.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-8 without BOM") << text.toUtf8();
    QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
    QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF") + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(text));
    // Without a final line end, the last line must still be read. With one, as in the other rows,
    // no empty sixth line may appear, so the size stays 5.
    QTest::newRow("LF, no final line end")
        << QStringLiteral("zero\nHUN\ntwo\nthree\nSZÁMLA – ő").toUtf8();
    QTest::newRow("CR") << QStringLiteral("zero\rHUN\rtwo\rthree\rSZÁMLA – ő\r").toUtf8();
}

void TestPrintingLanguage::encodingsAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    const PrintingLanguage language = PrintingLanguage::fromBytes(bytes);
    QCOMPARE(language.lines().size(), 5);
    QCOMPARE(language.lines().first(), QStringLiteral("zero"));
    QCOMPARE(language.code(), PrintingLanguageCode::Hungarian);
    QCOMPARE(language.text(InvoiceTitleLine), QStringLiteral("SZÁMLA – ő"));
}

void TestPrintingLanguage::missingFileFallsBackToEnglish()
{
    // The path lies in the isolated test home, where no such file exists.
    const QString path = kalvora::test::isolatedHome() + QStringLiteral("/Languages/Klingon.txt");
    const PrintingLanguage language = PrintingLanguage::fromFile(path);
    QVERIFY(!language.isComplete());
    // The problem text names the missing path, so a user can see which file failed.
    QVERIFY2(language.problem().contains(path), qPrintable(language.problem()));
    QCOMPARE(language.code(), PrintingLanguageCode::English);
    QCOMPARE(language.text(InvoiceTitleLine), QStringLiteral("INVOICE"));
    // Fallback texts are returned raw: the format line keeps its %s placeholders.
    QCOMPARE(language.text(ReportIntervalFormatLine), QStringLiteral("Interval: %s - %s"));
}

void TestPrintingLanguage::shortFileKeepsItsLinesAndBorrowsTheRest()
{
    // A Hungarian file cut off after its line 9 (a Latin-1 file, no BOM).
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Short.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // mid(0, 10) keeps the first ten lines, indices 0 through 9. They are written Latin-1 encoded
    // with CRLF ends and no BOM.
    const QStringList lines = ShippedLanguage(QStringLiteral("Hungarian")).lines().mid(0, 10);
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1());
    file.close();

    const PrintingLanguage language = PrintingLanguage::fromFile(path);
    QVERIFY(!language.isComplete());
    // Lines inside the ten come from the file and stay Hungarian. Lines beyond them come from the
    // built-in English. An index past every line gives an empty string.
    QVERIFY2(language.problem().contains(QStringLiteral("10 lines")), qPrintable(language.problem()));
    QCOMPARE(language.code(), PrintingLanguageCode::Hungarian);
    QCOMPARE(language.text(InvoiceTitleLine), QStringLiteral("SZÁMLA"));
    QCOMPARE(language.text(StudioTelephoneLabelLine), QStringLiteral("Telefon:"));
    QCOMPARE(language.text(StornoTitleLine), QStringLiteral("CANCELLATION INVOICE (STORNO)"));
    QCOMPARE(language.text(1000), QString());
}

void TestPrintingLanguage::languageCode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<PrintingLanguageCode>("code");
    QTest::newRow("HUN") << QStringLiteral("HUN") << PrintingLanguageCode::Hungarian;
    QTest::newRow("blanks around") << QStringLiteral("  HUN \t") << PrintingLanguageCode::Hungarian;
    QTest::newRow("lower case") << QStringLiteral("eng") << PrintingLanguageCode::English;
    QTest::newRow("other") << QStringLiteral("DEU") << PrintingLanguageCode::Other;
    QTest::newRow("empty") << QString() << PrintingLanguageCode::Other;
}

void TestPrintingLanguage::languageCode()
{
    QFETCH(QString, line);
    QFETCH(PrintingLanguageCode, code);
    QStringList lines = PrintingLanguage::builtInEnglish();
    // Only the code line is replaced, so the test isolates how it is parsed. Surrounding blanks
    // are trimmed and case is ignored. An unknown or empty code gives Other.
    lines[LanguageCodeLine] = line;
    QCOMPARE(PrintingLanguage::fromLines(lines).code(), code);
}

void TestPrintingLanguage::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    const QStringList oneTwo{QStringLiteral("1"), QStringLiteral("2")};
    QTest::newRow("two integers") << QStringLiteral("Copy %d of %d") << oneTwo << QStringLiteral("Copy 1 of 2");
    QTest::newRow("text") << QStringLiteral("Azaz: %s") << QStringList{QStringLiteral("egy")}
                          << QStringLiteral("Azaz: egy");
    // The index before the colon is zero-based: %1:s takes the second argument and %0:s takes the
    // first.
    QTest::newRow("indexed") << QStringLiteral("%1:s / %0:s") << oneTwo << QStringLiteral("2 / 1");
    QTest::newRow("per cent sign") << QStringLiteral("%d%% of %d") << oneTwo << QStringLiteral("1% of 2");
    // A width right-aligns the value by padding on the left, and a minus sign pads on the right
    // instead.
    QTest::newRow("width") << QStringLiteral("[%3d][%-3d]") << oneTwo << QStringLiteral("[  1][2  ]");
    // Precision pads an integer with leading zeros to that many digits, and cuts a text down to
    // that many characters.
    QTest::newRow("precision") << QStringLiteral("%.3d %.2s") << QStringList{QStringLiteral("7"), QStringLiteral("abc")}
                               << QStringLiteral("007 ab");
    QTest::newRow("text placeholder for a number") << QStringLiteral("Copy %s of %s") << oneTwo
                                                   << QStringLiteral("Copy 1 of 2");
    // A placeholder with no matching argument is left as written. An unused argument is simply
    // ignored, as the "no placeholder" row shows.
    QTest::newRow("missing argument stays") << QStringLiteral("%d of %d of %d") << oneTwo
                                            << QStringLiteral("1 of 2 of %d");
    QTest::newRow("lone per cent signs") << QStringLiteral("100% sure, 5%") << QStringList{}
                                         << QStringLiteral("100% sure, 5%");
    QTest::newRow("no placeholder") << QStringLiteral("Original") << oneTwo << QStringLiteral("Original");
}

void TestPrintingLanguage::formats()
{
    QFETCH(QString, format);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(FormatLanguageText(format, arguments), expected);
}

KALVORA_TEST_GUILESS_MAIN(TestPrintingLanguage)
#include "tst_PrintingLanguage.moc"
