/*
 * Reads and writes an INI-style settings file while keeping every line it does not change as it
 * was. load splits the file into Line records (text, line break and, for 8-bit files, the original
 * bytes). find locates a section's first line, its last non-blank line and a key within it, and
 * the write methods edit or insert lines in that list. encode turns the list back into bytes in
 * the file's encoding, and save hands them to replaceFile, which writes a temporary file and
 * renames it over the old one, or rewrites the file in place when its folder allows no new file. A
 * file that failed to load is never saved.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "[Name]" gives Name; anything else is not a section line.
bool parseSectionLine(const QString &text, QString *name)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'['))
        return false;
    // Text after the closing bracket is ignored, so "[Main] ;x" gives Main; a "[" with no "]" is
    // not a section line.
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

// "Key=Value" gives Key and Value, both trimmed; comment lines and lines
// without "=" are not key lines.
bool parseKeyLine(const QString &text, QString *key, QString *value)
{
    const QString trimmed = text.trimmed();
    // A line starting with ";" is a comment and one starting with "[" is a section, even when
    // either holds "=".
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return false;
    const qsizetype equals = trimmed.indexOf(u'=');
    // An "=" at position 0, as in "=x", means there is no key, and the line is rejected like one
    // without "=".
    if (equals <= 0)
        return false;
    *key = trimmed.left(equals).trimmed();
    if (value)
        *value = trimmed.mid(equals + 1).trimmed();
    // A key of only blanks, as in " =1", trims to empty and is rejected.
    return !key->isEmpty();
}

bool sameName(const QString &a, const QString &b)
{
    // Section and key names match whatever their case, so "main" finds "[Main]".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString withoutLineBreaks(QString value)
{
    // The pair "\r\n" is replaced first so it becomes one blank, not two. A break left in a value
    // would start a new line when the file is read back, so "a\r\nb" is written as "a b".
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

QString keyLineText(const QString &key, const QString &value)
{
    return key % u'=' % withoutLineBreaks(value);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int descriptor, const QByteArray &bytes, int *error)
{
    qsizetype written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an EINTR
    // retries without progress.
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes with no error is taken as a full disk (ENOSPC), so the loop cannot
        // spin forever.
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += n;
    }
    return true;
}

bool readAll(int descriptor, QByteArray *bytes, int *error)
{
    char buffer[16384];
    // Reads until read returns 0 at end of file, retrying when interrupted by a signal.
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return false;
        }
        if (n == 0)
            return true;
        bytes->append(buffer, n);
    }
}

// The file's whole content becomes `bytes`, synced; 0 or the error.
int overwrite(int descriptor, const QByteArray &bytes)
{
    int error = 0;
    // Writing starts at offset 0 because the descriptor may have been read to its end. ftruncate
    // then cuts any longer old tail: 300 old bytes and 200 new ones leave 200.
    if (::lseek(descriptor, 0, SEEK_SET) < 0)
        return errno;
    if (!writeAll(descriptor, bytes, &error))
        return error;
    if (::ftruncate(descriptor, off_t(bytes.size())) != 0 || ::fsync(descriptor) != 0)
        return errno;
    return 0;
}

// For a folder that allows no new file (the file itself may still be
// writable): the file is written over where it is. Its old content is read
// first and kept, and put back when a write or the sync fails.
bool rewriteInPlace(const QString &target, const QByteArray &bytes, int folderError, QString *errorString)
{
    const int descriptor = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        const int fileError = errno;
        // ENOENT means there is no file to write over, so the folder's error is the one reported.
        if (fileError == ENOENT)
            *errorString = QStringLiteral("Cannot write the settings file \"%1\": %2.").arg(target, systemError(folderError));
        else
            *errorString = QStringLiteral("Cannot write the settings file \"%1\": neither its folder nor the file "
                                          "itself can be written (%2). The file was left as it was.")
                               .arg(target, systemError(fileError));
        return false;
    }
    const QString because = QStringLiteral("its folder allows no new file beside it (%1)").arg(systemError(folderError));
    int error = 0;
    QByteArray old;
    // The old content is read before anything is written so it can be put back. A failed read
    // leaves the file untouched.
    if (!readAll(descriptor, &old, &error)) {
        ::close(descriptor);
        *errorString = QStringLiteral("Cannot write the settings file \"%1\": %2 while reading it, as %3. The file "
                                      "was left as it was.")
                           .arg(target, systemError(error), because);
        return false;
    }
    error = overwrite(descriptor, bytes);
    if (error == 0) {
        ::close(descriptor);
        return true;
    }
    // The restore uses the same overwrite, which starts again at offset 0 and truncates to the old
    // length.
    const int restoreError = overwrite(descriptor, old);
    ::close(descriptor);
    *errorString = QStringLiteral("Cannot write the settings file \"%1\": %2. As %3, it was written in place")
                       .arg(target, systemError(error), because);
    if (restoreError == 0)
        *errorString += QStringLiteral(", and its old content was put back.");
    else
        *errorString += QStringLiteral(", and its old content could not be put back: %1.").arg(systemError(restoreError));
    return false;
}

// Writes the bytes to a new file beside `fileName` and renames it over the
// old one; every write, the sync and the close are checked, so a full disk
// or a file size limit leaves the old file exactly as it was. (QSaveFile of
// Qt 6.4 reports a commit as done when its last buffered write failed.)
// When the folder allows no new file, the file is written in place instead.
bool replaceFile(const QString &fileName, const QByteArray &bytes, QString *errorString)
{
    const QFileInfo info(fileName);
    // A settings file that is a symbolic link is replaced at its target, so the link itself stays.
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    QByteArray temporary = QFile::encodeName(target + QStringLiteral(".XXXXXX"));
    // mkstemp fills the six Xs with a unique suffix and creates the file in the target's own
    // folder, so the later rename stays within one file system.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        const int folderError = errno;
        // Only permission and read-only errors lead to the in-place rewrite; any other failure to
        // create the temporary file is reported as it is.
        if (folderError == EACCES || folderError == EPERM || folderError == EROFS)
            return rewriteInPlace(target, bytes, folderError, errorString);
        *errorString = QStringLiteral("Cannot write the settings file \"%1\": %2.").arg(target, systemError(folderError));
        return false;
    }
    // The file keeps its permissions; a new one is the user's own.
    struct stat existing {};
    // The mask 07777 keeps the old file's permission, setuid, setgid and sticky bits; when no file
    // exists yet, 0600 is used.
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                                      : mode_t(0600);
    int error = 0;
    // Each step runs only when all before it succeeded; the comma expressions store errno in error
    // at the step that failed.
    bool ok = fchmod(descriptor, mode) == 0 || (error = errno, false);
    ok = ok && writeAll(descriptor, bytes, &error);
    ok = ok && (fsync(descriptor) == 0 || (error = errno, false));
    // close runs even after an earlier failure, so the descriptor is always released; its errno is
    // kept only when no earlier error was recorded.
    ok = (::close(descriptor) == 0 || (error = error ? error : errno, false)) && ok;
    ok = ok && (::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0 || (error = errno, false));
    if (!ok) {
        ::unlink(temporary.constData());
        *errorString = QStringLiteral("Cannot write the settings file \"%1\": %2. The file was left as it was.")
                           .arg(target, systemError(error));
        return false;
    }
    // Syncing the folder makes the rename itself durable. A folder that cannot be opened is
    // skipped, since the file is already replaced.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace

IniFile::IniFile(const QString &fileName)
    : m_fileName(fileName)
{
    // A load failure is kept as the load error rather than thrown, and it blocks every later save.
    load();
}

void IniFile::load()
{
    QFile file(m_fileName);
    const QFileInfo info(m_fileName);
    // A missing file is not an error: the object starts with no lines, and the first save creates
    // the file.
    m_existed = info.isFile();
    if (!m_existed)
        return;
    // The size is checked before opening, so an oversized file is never read in.
    if (info.size() > MaximumFileSize) {
        m_loadError = QStringLiteral("The settings file \"%1\" is %2 bytes long, far more than a settings file "
                                     "holds: it is damaged and was not read. It is kept as it is; the settings "
                                     "are not saved until it is repaired or removed.")
                          .arg(m_fileName)
                          .arg(info.size());
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("The settings file \"%1\" cannot be read: %2. It is kept as it is; the "
                                     "settings are not saved until it can be read.")
                          .arg(m_fileName, file.errorString());
        return;
    }
    // Reading one byte past the limit shows whether the file grew beyond it after the size check.
    const QByteArray bytes = file.read(MaximumFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaximumFileSize
        || bytes.count('\n') > MaximumLineCount) {
        m_loadError = QStringLiteral("The settings file \"%1\" is damaged and was not read. It is kept as it is; "
                                     "the settings are not saved until it is repaired or removed.")
                          .arg(m_fileName);
        return;
    }

    // The byte order mark chooses the encoding; the mark is cut off before decoding and written
    // back first by encode.
    m_encoding = EncodingFromByteOrderMark(bytes);
    const QByteArray body = bytes.mid(ByteOrderMark(m_encoding).size());
    switch (m_encoding) {
    case IniEncoding::Utf16LE:
        splitText(DecodeUtf16(body, QSysInfo::LittleEndian));
        break;
    case IniEncoding::Utf16BE:
        splitText(DecodeUtf16(body, QSysInfo::BigEndian));
        break;
    case IniEncoding::Utf8:
    case IniEncoding::Utf8WithBom:
        splitEightBit(body);
        break;
    }
    // The first line break found becomes the one used for inserted lines, so a CRLF file gets CRLF
    // lines; a file with no break keeps the preset one.
    for (const Line &line : std::as_const(m_lines)) {
        if (!line.lineBreak.isEmpty()) {
            m_defaultLineBreak = line.lineBreak;
            break;
        }
    }
}

// 8-bit files keep the exact bytes of every line, so that lines never
// written stay byte for byte what they were, even when they are not valid
// UTF-8.
void IniFile::splitEightBit(const QByteArray &bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool hasBreak = end >= 0;
        if (!hasBreak)
            end = bytes.size();
        QByteArray content = bytes.mid(start, end - start);
        Line line;
        if (hasBreak) {
            // A "\r" just before the "\n" counts as part of a CRLF break; a lone "\r" elsewhere
            // stays in the text.
            const bool crlf = content.endsWith('\r');
            if (crlf)
                content.chop(1);
            line.lineBreak = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        }
        line.text = QString::fromUtf8(content);
        // original holds the line with its break, e.g. "a=1\r\n" for the text "a=1", and encode
        // writes it back unchanged while the line is not edited.
        line.original = bytes.mid(start, (hasBreak ? end + 1 : end) - start);
        m_lines.append(line);
        // A file ending in "\n" gives no empty last line, since start then equals the size and the
        // loop ends.
        start = end + 1;
    }
}

void IniFile::splitText(const QString &text)
{
    qsizetype start = 0;
    // The same split on decoded UTF-16 text, but without original bytes, so each line is encoded
    // again from its text on save.
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool hasBreak = end >= 0;
        if (!hasBreak)
            end = text.size();
        Line line;
        line.text = text.mid(start, end - start);
        if (hasBreak) {
            const bool crlf = line.text.endsWith(u'\r');
            if (crlf)
                line.text.chop(1);
            line.lineBreak = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        }
        m_lines.append(line);
        start = end + 1;
    }
}

IniFile::KeyPosition IniFile::find(const QString &section, const QString &key) const
{
    KeyPosition position;
    bool inSection = false;
    // A single pass over the lines: sectionLine is the first matching heading, lastContentLine the
    // section's last non-blank line, where a new key goes, and keyLine the first matching key in
    // it.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &text = m_lines.at(i).text;
        QString name;
        if (parseSectionLine(text, &name)) {
            if (inSection)
                break; // only the first section of that name counts
            inSection = sameName(name, section);
            if (inSection) {
                position.sectionLine = i;
                // lastContentLine starts at the heading, so a section with no keys gets a new key
                // right below it.
                position.lastContentLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines do not move lastContentLine, so a key added to a section followed by a blank
        // separator goes before the blank line.
        if (!text.trimmed().isEmpty())
            position.lastContentLine = i;
        QString lineKey;
        // Only the first of duplicate keys is found, for reads and writes alike.
        if (position.keyLine < 0 && parseKeyLine(text, &lineKey, nullptr) && sameName(lineKey, key))
            position.keyLine = i;
    }
    return position;
}

const IniFile::Line *IniFile::findKeyLine(const QString &section, const QString &key) const
{
    const KeyPosition position = find(section, key);
    return position.keyLine >= 0 ? &m_lines.at(position.keyLine) : nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKeyLine(section, key) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Line *line = findKeyLine(section, key);
    if (!line)
        return defaultValue;
    QString lineKey;
    QString value;
    // The line is known to be a key line, so this parse always yields its value; a key with an
    // empty value gives an empty string, not the default.
    parseKeyLine(line->text, &lineKey, &value);
    return value;
}

std::optional<int> IniFile::integerValue(const QString &section, const QString &key) const
{
    const Line *line = findKeyLine(section, key);
    if (!line)
        return std::nullopt;
    QString lineKey;
    QString value;
    parseKeyLine(line->text, &lineKey, &value);
    bool ok = false;
    // Base 10 only: "0x10" or "1.5" fails and reads as no value, so readInteger and readBool fall
    // back to their defaults.
    const int number = value.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return integerValue(section, key).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const std::optional<int> number = integerValue(section, key);
    // Any nonzero integer is true, e.g. "2"; "true" is not a number and gives the default.
    return number ? *number != 0 : defaultValue;
}

void IniFile::insertLine(qsizetype index, const QString &text)
{
    // The line before the new one needs a line break of its own.
    if (index > 0) {
        Line &previous = m_lines[index - 1];
        // The previous line has no break only when it was the file's last line. Its original bytes
        // get the break too, encoded like the rest of the file, so encode writes the line and the
        // new one on separate lines.
        if (previous.lineBreak.isEmpty()) {
            previous.lineBreak = m_defaultLineBreak;
            if (!previous.original.isEmpty())
                previous.original += EncodeText(m_defaultLineBreak, m_encoding);
        }
    }
    Line line;
    line.text = text;
    line.lineBreak = m_defaultLineBreak;
    m_lines.insert(index, line);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const KeyPosition position = find(section, key);
    if (position.keyLine >= 0) {
        Line &line = m_lines[position.keyLine];
        QString existingKey;
        // The key keeps the spelling and case it has in the file; only the value changes.
        parseKeyLine(line.text, &existingKey, nullptr);
        line.text = keyLineText(existingKey, value);
        // Clearing original makes encode write the changed text instead of the old bytes.
        line.original.clear();
        return;
    }
    if (position.sectionLine >= 0) {
        insertLine(position.lastContentLine + 1, keyLineText(key, value));
        return;
    }
    // With no such section, a heading and then the key are appended at the end of the file.
    insertLine(m_lines.size(), u'[' % section % u']');
    insertLine(m_lines.size(), keyLineText(key, value));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    // Booleans are stored as 1 and 0, which readBool reads back as integers.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::encode() const
{
    QByteArray bytes = ByteOrderMark(m_encoding);
    for (const Line &line : m_lines) {
        // Unchanged lines from 8-bit files go out as their exact bytes; all other lines are
        // encoded from text and break.
        if (!line.original.isEmpty())
            bytes += line.original;
        else
            bytes += EncodeText(line.text + line.lineBreak, m_encoding);
    }
    return bytes;
}

bool IniFile::save()
{
    m_errorString.clear();
    // A file that could not be read is never written, so its content is not replaced by only the
    // settings this object holds.
    if (loadFailed()) {
        m_errorString = m_loadError;
        return false;
    }
    if (!replaceFile(m_fileName, encode(), &m_errorString))
        return false;
    // After a successful save the file exists, even when it did not at load.
    m_existed = true;
    return true;
}

bool IniFile::createEmptyUnicodeFile(const QString &fileName, QString *errorString)
{
    QFile file(fileName);
    // NewOnly fails when the file already exists, so an existing file is never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (errorString)
            *errorString = file.errorString();
        return false;
    }
    // The new file holds only the UTF-16 little-endian byte order mark.
    const QByteArray mark = ByteOrderMark(IniEncoding::Utf16LE);
    if (file.write(mark) != mark.size() || !file.flush()) {
        if (errorString)
            *errorString = file.errorString();
        file.close();
        // On a failed write or flush the partial file is removed, so no half-written file is left
        // behind.
        file.remove();
        return false;
    }
    return true;
}
