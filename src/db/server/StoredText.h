#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

// The form in which the server hands text to SQLite and takes it back: UTF-8
// in which a UTF-16 surrogate without its partner is written as the three
// bytes of its code point (as WTF-8 does). SQLite keeps such bytes as they
// are, so any sequence of UTF-16 code units (which SQL Server's NVARCHAR
// keeps) comes back exactly, a U+0000 included. A valid pair is written as
// the four bytes of its character, so valid text is plain UTF-8.
namespace StoredText {

QByteArray encode(QStringView text);
QString decode(const char *bytes, qsizetype size);
// Decodes into a buffer (no allocation for short texts); returns its view.
using Buffer = QVarLengthArray<char16_t, 256>;
QStringView decodeInto(const char *bytes, qsizetype size, Buffer &buffer);

} // namespace StoredText
