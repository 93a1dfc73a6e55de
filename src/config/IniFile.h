#pragma once

#include "text/TextDecoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The text encodings a settings file can have. A file keeps the encoding it
// was found in; a file that does not exist yet becomes 8-bit (UTF-8) unless
// it was first created with IniFile::createEmptyUnicodeFile().
using IniEncoding = TextEncoding;

// A small reader and writer of INI files: "[Section]" lines and
// "Key=Value" lines. Section and key names are matched without regard to
// letter case; blanks around names and values are ignored on reading.
//
// The constructor reads the whole file once (a missing or damaged file reads
// as empty, so every value falls back to its default). A file that exists
// but cannot be read, or that is far larger than any settings file, is not
// read either: loadFailed() says so, loadError() says why, and save()
// refuses to replace it, so the user's file is never lost.
// Writes change the in-memory copy; save() stores it. Every line that was
// not written keeps its exact content, and the file keeps its encoding and
// its line breaks.
class IniFile {
public:
    explicit IniFile(const QString &fileName);

    const QString &fileName() const { return m_fileName; }
    // Whether the file existed when it was read.
    bool existed() const { return m_existed; }
    // The file exists but was not read (unreadable, or too large to be a
    // settings file); its values are the defaults and it is never saved over.
    bool loadFailed() const { return !m_loadError.isEmpty(); }
    // Why, in words for the user; empty when the file was read or is missing.
    QString loadError() const { return m_loadError; }
    IniEncoding encoding() const { return m_encoding; }

    // A missing key gives `defaultValue`.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A missing key, or a value that is not a decimal integer, gives `defaultValue`.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer, any non-zero value is true; a missing or
    // non-integer value gives `defaultValue`.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    bool hasKey(const QString &section, const QString &key) const;

    // Line breaks inside `value` become blanks, so that a value can never
    // add lines or sections to the file.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    // Written as "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value);

    // Stores the file: written whole beside it, synced and renamed over it.
    // When the folder allows no new file but the file itself is writable, the
    // file is written over in place, synced, and its old content put back
    // when that fails. Returns false, with errorString() set, when the file
    // cannot be written (unwritable folder and file, full disk, a file size
    // limit) or was not read (loadFailed()); the old file then keeps its
    // content, and the message says whether it was written in place.
    [[nodiscard]] bool save();
    QString errorString() const { return m_errorString; }

    // Larger files are damaged: no settings file comes near.
    static constexpr qint64 MaximumFileSize = 1024 * 1024;
    static constexpr qsizetype MaximumLineCount = 65536;

    // Creates `fileName` as an empty UTF-16 little-endian text file holding
    // only the byte-order mark FF FE. Fails, with `errorString` set, when the
    // file exists already or cannot be created.
    static bool createEmptyUnicodeFile(const QString &fileName, QString *errorString = nullptr);

private:
    struct Line {
        QString text;           // without its line break
        QString lineBreak;      // "\n", "\r\n" or empty for a last line without one
        QByteArray original;    // 8-bit files: the exact bytes read; empty once changed
    };
    struct KeyPosition {
        qsizetype sectionLine = -1; // index of the "[Section]" line, -1 when missing
        qsizetype keyLine = -1;     // index of the key's line, -1 when missing
        qsizetype lastContentLine = -1; // last non-blank line of the section
    };

    void load();
    void splitEightBit(const QByteArray &bytes);
    void splitText(const QString &text);
    KeyPosition find(const QString &section, const QString &key) const;
    const Line *findKeyLine(const QString &section, const QString &key) const;
    std::optional<int> integerValue(const QString &section, const QString &key) const;
    void insertLine(qsizetype index, const QString &text);
    QByteArray encode() const;

    QString m_fileName;
    bool m_existed = false;
    IniEncoding m_encoding = IniEncoding::Utf8;
    QString m_defaultLineBreak = QStringLiteral("\n");
    QList<Line> m_lines;
    QString m_errorString;
    QString m_loadError;
};
