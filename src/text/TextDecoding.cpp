/*
 * Finds, writes and strips byte-order marks, and converts between bytes and QString in UTF-8 or in
 * UTF-16 of either byte order. DecodeText asks EncodingFromByteOrderMark for the mark, drops as
 * many bytes as ByteOrderMark returns for it, and decodes the rest. EncodeText writes no mark, so
 * a caller that wants one puts ByteOrderMark in front itself.
 */
#include "TextDecoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF", 3);
constexpr QByteArrayView utf16LEMark("\xFF\xFE", 2);
constexpr QByteArrayView utf16BEMark("\xFE\xFF", 2);

} // namespace

TextEncoding EncodingFromByteOrderMark(QByteArrayView bytes, TextEncoding withoutMark)
{
    if (bytes.startsWith(utf16LEMark))
        return TextEncoding::Utf16LE;
    if (bytes.startsWith(utf16BEMark))
        return TextEncoding::Utf16BE;
    if (bytes.startsWith(utf8Mark))
        return TextEncoding::Utf8WithBom;
    return withoutMark;
}

QByteArray ByteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8WithBom:
        return utf8Mark.toByteArray();
    case TextEncoding::Utf16LE:
        return utf16LEMark.toByteArray();
    case TextEncoding::Utf16BE:
        return utf16BEMark.toByteArray();
    case TextEncoding::Utf8:
        break;
    }
    return {};
}

QString DecodeUtf16(QByteArrayView units, QSysInfo::Endian order)
{
    QStringDecoder decoder(order == QSysInfo::LittleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    // Clearing the lowest bit rounds an odd count down: 7 bytes decode as 3 units and the last
    // byte is dropped.
    return decoder.decode(units.first(units.size() & ~qsizetype(1)));
}

QString DecodeText(QByteArrayView bytes, TextEncoding withoutMark)
{
    // The mark is looked up with Utf8 as the no-mark answer, so Utf8 here means no mark was found
    // and the caller's withoutMark decides; a mark that is found always wins.
    const TextEncoding marked = EncodingFromByteOrderMark(bytes, TextEncoding::Utf8);
    const TextEncoding encoding = marked == TextEncoding::Utf8 ? withoutMark : marked;
    // Plain Utf8 has an empty mark, so nothing is cut when no mark was found.
    const QByteArrayView body = bytes.sliced(ByteOrderMark(marked).size());
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return DecodeUtf16(body, QSysInfo::LittleEndian);
    case TextEncoding::Utf16BE:
        return DecodeUtf16(body, QSysInfo::BigEndian);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
        break;
    }
    return QString::fromUtf8(body);
}

QByteArray EncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless).encode(text);
    case TextEncoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::Stateless).encode(text);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
        break;
    }
    return text.toUtf8();
}
