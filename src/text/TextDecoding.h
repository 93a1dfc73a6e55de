#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QSysInfo>

// The encodings of the program's text files and text fields, as the
// byte-order mark at their start tells.
enum class TextEncoding {
    Utf8,        // 8-bit text, no byte-order mark
    Utf8WithBom, // EF BB BF
    Utf16LE,     // FF FE
    Utf16BE,     // FE FF
};

// The encoding that the byte-order mark at the start of `bytes` names, or
// `withoutMark` when there is none.
TextEncoding EncodingFromByteOrderMark(QByteArrayView bytes, TextEncoding withoutMark = TextEncoding::Utf8);

// The bytes of the encoding's byte-order mark (empty for plain UTF-8).
QByteArray ByteOrderMark(TextEncoding encoding);

// UTF-16 code units in the given byte order; a half unit at the end (a
// damaged field or file) is dropped.
QString DecodeUtf16(QByteArrayView units, QSysInfo::Endian order);

// Text that may start with a byte-order mark: the mark chooses the encoding
// and is left out; without one the bytes are taken as `withoutMark`.
QString DecodeText(QByteArrayView bytes, TextEncoding withoutMark = TextEncoding::Utf8);

// `text` in the encoding, without a byte-order mark.
QByteArray EncodeText(const QString &text, TextEncoding encoding);
