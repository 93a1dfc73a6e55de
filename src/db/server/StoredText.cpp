/*
 * Converts between UTF-16 text and the byte form handed to SQLite. encode joins each valid
 * surrogate pair into one code point and writes every other unit as its own code point. decodeInto
 * reads the bytes back and turns any malformed or cut-off sequence into U+FFFD, one byte at a
 * time. decode adds a fast path for all-ASCII text.
 */
#include "StoredText.h"

namespace StoredText {

namespace {

// Writes one to four bytes, chosen by the code point's range. For example, U+00E9 gives C3 A9, and
// a lone U+D800 gives ED A0 80.
void appendCodePoint(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6))).append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12))).append(char(0x80 | ((c >> 6) & 0x3F))).append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)))
            .append(char(0x80 | ((c >> 12) & 0x3F)))
            .append(char(0x80 | ((c >> 6) & 0x3F)))
            .append(char(0x80 | (c & 0x3F)));
    }
}

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

QByteArray encode(QStringView text)
{
    QByteArray out;
    // Reserves half again the unit count as a first guess; the array grows past it when needed.
    out.reserve(text.size() + text.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendCodePoint(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            appendCodePoint(out, unit); // a lone surrogate keeps its own code point
        }
    }
    return out;
}

QStringView decodeInto(const char *bytes, qsizetype size, Buffer &buffer)
{
    buffer.clear();
    const auto *p = reinterpret_cast<const uchar *>(bytes);
    qsizetype i = 0;
    while (i < size) {
        const uchar lead = p[i];
        // Each lead byte starts out as U+FFFD with length 1, so a byte that begins no complete
        // sequence is replaced and reading resumes at the very next byte.
        char32_t c = 0xFFFD;
        int length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0 && i + 1 < size && isContinuation(p[i + 1])) {
            c = char32_t((lead & 0x1F) << 6 | (p[i + 1] & 0x3F));
            length = 2;
        } else if ((lead & 0xF0) == 0xE0 && i + 2 < size && isContinuation(p[i + 1]) && isContinuation(p[i + 2])) {
            // A three-byte sequence such as ED A0 80 decodes to a surrogate unit, which is how a
            // lone surrogate written by encode comes back.
            c = char32_t((lead & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            length = 3;
        } else if ((lead & 0xF8) == 0xF0 && i + 3 < size && isContinuation(p[i + 1]) && isContinuation(p[i + 2])
                   && isContinuation(p[i + 3])) {
            c = char32_t((lead & 0x07) << 18 | (p[i + 1] & 0x3F) << 12 | (p[i + 2] & 0x3F) << 6 | (p[i + 3] & 0x3F));
            length = 4;
            // A four-byte form above U+10FFFF becomes U+FFFD but still consumes all four bytes.
            if (c > 0x10FFFF)
                c = 0xFFFD;
        }
        // Code points from U+10000 on are stored as a high surrogate followed by a low one.
        if (c >= 0x10000) {
            buffer.append(QChar::highSurrogate(c));
            buffer.append(QChar::lowSurrogate(c));
        } else {
            buffer.append(char16_t(c));
        }
        i += length;
    }
    // The view points into buffer and stays valid only until buffer is changed or destroyed.
    return QStringView(buffer.constData(), buffer.size());
}

QString decode(const char *bytes, qsizetype size)
{
    // Most stored text is ASCII, which Latin-1 decoding copies at once.
    const auto *p = reinterpret_cast<const uchar *>(bytes);
    qsizetype i = 0;
    while (i < size && p[i] < 0x80)
        ++i;
    // Any byte from 0x80 on sends the whole text through the full decoder.
    if (i == size)
        return QString::fromLatin1(bytes, size);
    Buffer buffer;
    return decodeInto(bytes, size, buffer).toString();
}

} // namespace StoredText
