/*
 * Formats EXIF values as text and collects them into ContentInformationRow lists. The free
 * functions turn numbers, dates and choice codes into strings using the current locale's decimal
 * point. ExifRowBuilder reads a tag through an ExifDirectory's typed accessors and appends an
 * indented row only when the value exists and formats to non-empty text. As a result, absent,
 * malformed or zero-denominator tags leave no row. Rows are appended in call order, so Section
 * must come before its directory's value rows.
 */
#include "content/ExifTextFormat.h"

#include <QLocale>
#include "text/TextDecoding.h"

#include <cmath>

namespace {

const QString Indent = QStringLiteral("   ");

// Every '.' is replaced; the input comes from QString::number, which uses the C locale and adds no
// group separators.
QString WithLocaleSeparator(QString text)
{
    text.replace(u'.', QLocale().decimalPoint());
    return text;
}

// Only text with a decimal point is trimmed: "2.500" becomes "2.5" and "3.000" becomes "3", while
// "100" stays.
QString StripTrailingZeros(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString DropTrailing(QString text, bool controlCharacters)
{
    // NULs are always dropped. Control characters such as a trailing "\r\n" are dropped only when
    // controlCharacters is set.
    while (!text.isEmpty() && (text.back() == QChar(0) || (controlCharacters && text.back().unicode() < 0x20)))
        text.chop(1);
    return text;
}

// Time format of the locale without a time zone, which a picture's time
// does not have.
QString LongTimeFormatWithoutZone()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return format.trimmed();
}

} // namespace

QString FormatGeneralNumber(double Value)
{
    // Zero gives "0". Infinities and NaN keep QString::number's own text.
    if (Value == 0 || !std::isfinite(Value))
        return Value == 0 ? QStringLiteral("0") : WithLocaleSeparator(QString::number(Value));
    const double magnitude = std::fabs(Value);
    // Fixed notation with about 15 significant digits. For 1/3, floor(log10 0.333) = -1, so
    // integerDigits is 0 and there are 15 decimals: "0.333333333333333". For 2.5 there are 14
    // decimals, stripped back to "2.5".
    if (magnitude >= 0.00001 && magnitude < 1e15) {
        const int integerDigits = int(std::floor(std::log10(magnitude))) + 1;
        const int decimals = qBound(0, 15 - integerDigits, 20);
        return WithLocaleSeparator(StripTrailingZeros(QString::number(Value, 'f', decimals)));
    }
    // Very small or very large values fall back to 'g' with 15 digits.
    return WithLocaleSeparator(QString::number(Value, 'g', 15));
}

QString FormatSignificant(double Value, int Digits)
{
    return WithLocaleSeparator(QString::number(Value, 'g', Digits));
}

QString UnrecognisedText(qint64 Value)
{
    // For example, 7 gives "<Unrecognised (7)>".
    return u"<Unrecognised (" + QString::number(Value) + u")>";
}

QString FormatExifDateTime(const QDateTime &DateTime)
{
    const QLocale locale;
    return locale.toString(DateTime.date(), QLocale::LongFormat) + u" at "
           + locale.toString(DateTime.time(), LongTimeFormatWithoutZone());
}

std::optional<QDateTime> ParseExifDateTime(const QString &Text, const QString &SubSeconds)
{
    const QString trimmed = Text.trimmed();
    // "yyyy:MM:dd HH:mm:ss" needs 19 characters; the character at position 10 is not read.
    if (trimmed.size() < 19)
        return std::nullopt;
    const QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(trimmed.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime result = WallClockDateTime(date, time);
    const QString digits = SubSeconds.trimmed();
    bool ok = false;
    // The first three digits are read as milliseconds, padded on the right. "5" gives 500 ms and
    // "1234" gives 123 ms. Zero or non-digits add nothing.
    const int fraction = digits.left(3).leftJustified(3, u'0').toInt(&ok);
    if (!digits.isEmpty() && ok && fraction > 0)
        result = result.addMSecs(fraction);
    return result;
}

std::optional<QString> ChoiceText(ExifChoiceTable Table, qint64 Value)
{
    // A linear scan in which the first matching entry wins.
    for (const ExifChoice &choice : Table) {
        if (choice.Value == Value)
            return QString::fromUtf16(choice.Text);
    }
    return std::nullopt;
}

char ReferenceLetter(const ExifDirectory &Directory, quint16 ID)
{
    const auto text = Directory.Text(ID);
    if (!text || text->isEmpty())
        return 0;
    // A character outside Latin-1 gives 0, like a missing tag.
    return char(text->at(0).toUpper().toLatin1());
}

void ExifRowBuilder::Heading(const QString &Caption)
{
    fRows.append({Caption, QString(), true});
}

void ExifRowBuilder::Value(QStringView Label, const QString &Text)
{
    // An empty text adds no row; every helper below relies on this to skip empty values.
    if (!Text.isEmpty())
        fRows.append({Indent + Label, Text, false});
}

bool ExifRowBuilder::Section(QStringView Caption, const ExifDirectory &Directory)
{
    // An empty directory with load problems still gets its heading, so the damage is listed.
    if (Directory.IsEmpty() && Directory.LoadedCleanly())
        return false;
    Heading(Caption.toString());
    if (Directory.LoadedCleanly()) {
        Value(u"Loaded cleanly", QStringLiteral("Yes"));
        return true;
    }
    QStringList problems;
    if (Directory.BadIFDOffset)
        problems << QStringLiteral(" bad IFD offset");
    if (Directory.BadTagCount)
        problems << QStringLiteral(" bad tag count");
    if (Directory.BadTagHeaders)
        problems << QStringLiteral(" one or more bad tag headers");
    if (Directory.BadImageOffset)
        problems << QStringLiteral(" bad image offset");
    // Each problem starts with a blank, so two of them give "No: bad IFD offset, bad tag count".
    Value(u"Loaded cleanly", u"No:" + problems.join(u','));
    return true;
}

void ExifRowBuilder::Text(QStringView Label, const ExifDirectory &Directory, quint16 ID)
{
    if (const auto text = Directory.Text(ID))
        Value(Label, *text);
}

void ExifRowBuilder::WindowsText(QStringView Label, const ExifDirectory &Directory, quint16 ID, quint16 FallbackID)
{
    // The bytes are read as UTF-16 little-endian. When nothing is left after dropping trailing
    // NULs, the fallback tag is read as plain text.
    const QString text = DropTrailing(DecodeUtf16(Directory.Bytes(ID), QSysInfo::LittleEndian), false);
    if (!text.isEmpty())
        Value(Label, text);
    else if (FallbackID != 0)
        Text(Label, Directory, FallbackID);
}

void ExifRowBuilder::WindowsTextOr(QStringView Label, const ExifDirectory &Directory, quint16 ID,
                                   const QString &Fallback)
{
    const QString text = DropTrailing(DecodeUtf16(Directory.Bytes(ID), QSysInfo::LittleEndian), false);
    // An empty text with an empty Fallback adds no row.
    Value(Label, text.isEmpty() ? Fallback : text);
}

void ExifRowBuilder::Rational(QStringView Label, const ExifDirectory &Directory, quint16 ID, QStringView Unit)
{
    const auto value = Directory.Rational(ID);
    if (value && value->Denominator != 0)
        Value(Label, FormatGeneralNumber(double(value->Numerator) / value->Denominator) + u' ' + Unit);
}

void ExifRowBuilder::SignedRational(QStringView Label, const ExifDirectory &Directory, quint16 ID)
{
    const auto value = Directory.SignedRational(ID);
    if (value && value->Denominator != 0)
        Value(Label, FormatGeneralNumber(double(value->Numerator) / value->Denominator));
}

void ExifRowBuilder::Integer(QStringView Label, const ExifDirectory &Directory, quint16 ID)
{
    const auto value = Directory.Unsigned(ID);
    // Zero is treated like a missing value and adds no row.
    if (value && *value != 0)
        Value(Label, QString::number(*value));
}

void ExifRowBuilder::SignedInteger(QStringView Label, const ExifDirectory &Directory, quint16 ID)
{
    const auto value = Directory.Signed(ID);
    if (value && *value != 0)
        Value(Label, QString::number(*value));
}

void ExifRowBuilder::Date(QStringView Label, const ExifDirectory &Directory, quint16 ID,
                          const ExifDirectory &SubSecondsDirectory, quint16 SubSecondsID)
{
    const auto text = Directory.Text(ID);
    if (!text)
        return;
    // The sub-seconds may come from another directory than the date itself.
    if (const auto dateTime = ParseExifDateTime(*text, SubSecondsDirectory.Text(SubSecondsID).value_or(QString())))
        Value(Label, FormatExifDateTime(*dateTime));
}

// "0221" gives 2.21: the first two digits are the major number, then the
// minor and release digits. Byte-valued versions (GPS 2.2.0.0) hold the
// numbers themselves.
void ExifRowBuilder::Version(QStringView Label, const ExifDirectory &Directory, quint16 ID)
{
    const ExifTag *tag = Directory.Find(ID);
    if (!tag || tag->Raw.size() < 4)
        return;
    // ASCII digits are shifted down by '0', while bytes below '0' are used as they are. So "0221"
    // gives major 2, minor 2, release 1, shown as "2.21".
    const auto digit = [&](int i) { return int(uchar(tag->Raw[i])) - (uchar(tag->Raw[i]) >= '0' ? '0' : 0); };
    int major = 0;
    int minor = 0;
    int release = 0;
    // BYTE versions use the first three values directly, so GPS 2,2,0,0 gives "2.20".
    if (tag->Type == 1) {
        major = uchar(tag->Raw[0]);
        minor = uchar(tag->Raw[1]);
        release = uchar(tag->Raw[2]);
    } else {
        major = digit(0) * 10 + digit(1);
        minor = digit(2);
        release = digit(3);
    }
    Value(Label, QString::number(major) + QLocale().decimalPoint() + QString::number(minor) + QString::number(release));
}

void ExifRowBuilder::Resolution(QStringView Label, const ExifDirectory &Directory, quint16 XID, quint16 YID,
                                quint16 UnitID)
{
    const auto x = Directory.Rational(XID);
    const auto y = Directory.Rational(YID);
    if (!x || !y || x->Denominator == 0 || y->Denominator == 0)
        return;
    const auto unit = Directory.Unsigned(UnitID);
    // Unit 2 gives inches and 3 gives centimetres. Any other unit leaves only a trailing blank:
    // 72/1, 72/1 with unit 2 gives "72 x 72 inches".
    const QString unitText = ChoiceText({{2, u"inches"}, {3, u"centimetres"}}, unit.value_or(0)).value_or(QString());
    Value(Label, FormatGeneralNumber(double(x->Numerator) / x->Denominator) + u" x "
                     + FormatGeneralNumber(double(y->Numerator) / y->Denominator) + u' ' + unitText);
}

void ExifRowBuilder::Coordinate(QStringView Label, const ExifDirectory &Directory, quint16 ID, quint16 ReferenceID)
{
    double parts[3];
    // Degrees, minutes and seconds must all exist with non-zero denominators, or no row is added.
    for (quint32 i = 0; i < 3; ++i) {
        const auto part = Directory.Rational(ID, i);
        if (!part || part->Denominator == 0)
            return;
        parts[i] = double(part->Numerator) / part->Denominator;
    }
    // The reference letter's character code is matched against the table's values.
    const QString direction = ChoiceText({{'N', u"north"}, {'S', u"south"}, {'E', u"east"}, {'W', u"west"}},
                                         ReferenceLetter(Directory, ReferenceID))
                                  .value_or(QString());
    Value(Label, FormatGeneralNumber(parts[0]) + u"°, " + FormatGeneralNumber(parts[1]) + u" minutes and "
                     + FormatGeneralNumber(parts[2]) + u" seconds " + direction);
}

void ExifRowBuilder::Choice(QStringView Label, const ExifDirectory &Directory, quint16 ID, ExifChoiceTable Table,
                            Unknown Unrecognised, std::initializer_list<int> Hidden)
{
    if (const auto value = Directory.Unsigned(ID))
        ChoiceValue(Label, *value, Table, Unrecognised, Hidden);
}

void ExifRowBuilder::ChoiceValue(QStringView Label, qint64 Value, ExifChoiceTable Table, Unknown Unrecognised,
                                 std::initializer_list<int> Hidden)
{
    // A hidden value suppresses the row even when the table knows it.
    for (const int hidden : Hidden) {
        if (hidden == Value)
            return;
    }
    if (const auto text = ChoiceText(Table, Value))
        this->Value(Label, *text);
    else if (Unrecognised == Unknown::Shown)
        this->Value(Label, UnrecognisedText(Value));
}

void ExifRowBuilder::YesNo(QStringView Label, bool Yes)
{
    // Unlike the other helpers, this always adds a row.
    Value(Label, Yes ? QStringLiteral("Yes") : QStringLiteral("No"));
}
