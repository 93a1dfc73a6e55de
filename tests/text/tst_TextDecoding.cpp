/*
 * Tests how byte arrays that may start with a byte-order mark are identified and decoded. In the
 * first test each row gives raw bytes, the encoding to assume when no mark is present, the
 * encoding expected back from EncodingFromByteOrderMark, and the text DecodeText should yield from
 * the same inputs. The second test prefixes EncodeText output with ByteOrderMark for each
 * encoding, then checks that detection and decoding, using their default assumption, recover the
 * same encoding and text.
 */
#include "TestEnvironment.h"

#include "text/TextDecoding.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Registers TextEncoding so it can be used as a QTest column type and read back with QFETCH.
Q_DECLARE_METATYPE(TextEncoding)

// Text fields and files that may carry a byte-order mark.
class TestTextDecoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesByTheMark_data();
    void decodesByTheMark();
    void encodingRoundTrips_data();
    void encodingRoundTrips();
};

void TestTextDecoding::decodesByTheMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("withoutMark");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");
    // The length is given explicitly because the bytes contain zeros, and QByteArray built from a
    // bare C string stops at the first zero. The literal is split so that "A" is not read as part
    // of the \xFE hex escape.
    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE" "A\0\xE9\0", 6) << TextEncoding::Utf8
                                   << TextEncoding::Utf16LE << u"Aé"_s;
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\0A\0\xE9", 6) << TextEncoding::Utf8
                                   << TextEncoding::Utf16BE << u"Aé"_s;
    // A UTF-8 mark is reported as Utf8WithBom, separate from plain Utf8, even though the fallback
    // given is Utf16LE.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF" "A\xC3\xA9") << TextEncoding::Utf16LE
                                << TextEncoding::Utf8WithBom << u"Aé"_s;
    QTest::newRow("no mark, UTF-8") << QByteArray("A\xC3\xA9") << TextEncoding::Utf8 << TextEncoding::Utf8 << u"Aé"_s;
    QTest::newRow("no mark, UTF-16LE") << QByteArray("A\0\xE9\0", 4) << TextEncoding::Utf16LE
                                       << TextEncoding::Utf16LE << u"Aé"_s;
    QTest::newRow("mark wins over the order given") << QByteArray("\xFE\xFF\0A", 4) << TextEncoding::Utf16LE
                                                    << TextEncoding::Utf16BE << u"A"_s;
    // Five bytes are the mark, "A\0" and a lone "B". The unpaired trailing byte yields no
    // character, so only "A" comes out.
    QTest::newRow("half a unit at the end") << QByteArray("\xFF\xFE" "A\0B", 5) << TextEncoding::Utf8
                                            << TextEncoding::Utf16LE << u"A"_s;
    // The mark alone still fixes the encoding, but there is no text after it.
    QTest::newRow("only a mark") << QByteArray("\xFF\xFE", 2) << TextEncoding::Utf8 << TextEncoding::Utf16LE
                                 << QString();
    QTest::newRow("empty") << QByteArray() << TextEncoding::Utf8 << TextEncoding::Utf8 << QString();
}

void TestTextDecoding::decodesByTheMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, withoutMark);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    QCOMPARE(EncodingFromByteOrderMark(bytes, withoutMark), encoding);
    QCOMPARE(DecodeText(bytes, withoutMark), text);
}

void TestTextDecoding::encodingRoundTrips_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("UTF-8") << TextEncoding::Utf8;
    QTest::newRow("UTF-8 with mark") << TextEncoding::Utf8WithBom;
    QTest::newRow("UTF-16LE") << TextEncoding::Utf16LE;
    QTest::newRow("UTF-16BE") << TextEncoding::Utf16BE;
}

void TestTextDecoding::encodingRoundTrips()
{
    QFETCH(TextEncoding, encoding);
    // Mixes accented Latin, Cyrillic, a character outside the Basic Multilingual Plane (a
    // surrogate pair in UTF-16) and CR LF, so the round trip covers multi-byte and surrogate
    // cases.
    const QString text = u"Stúdió, Жена, 📷\r\n"_s;
    const QByteArray bytes = ByteOrderMark(encoding) + EncodeText(text, encoding);
    // No fallback is passed here, so the default is what applies to input without a mark.
    QCOMPARE(EncodingFromByteOrderMark(bytes), encoding);
    QCOMPARE(DecodeText(bytes), text);
}

KALVORA_TEST_GUILESS_MAIN(TestTextDecoding)
#include "tst_TextDecoding.moc"
