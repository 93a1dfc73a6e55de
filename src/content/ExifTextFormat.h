#pragma once

#include "content/ContentInformation.h"
#include "content/ExifReader.h"
#include "clock/WallClock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

// Turning raw EXIF values into the texts of the content information list.

struct ExifChoice {
    int Value;
    const char16_t *Text;
};
using ExifChoiceTable = std::initializer_list<ExifChoice>;

// Shortest general number text with up to 15 significant digits and the
// locale's decimal separator ("4.97", "15.3", "1e+20").
QString FormatGeneralNumber(double Value);
// Up to Digits significant digits, the locale's decimal separator.
QString FormatSignificant(double Value, int Digits);
QString UnrecognisedText(qint64 Value);
// Long date " at " long time in the user's locale.
QString FormatExifDateTime(const QDateTime &DateTime);
// "YYYY:MM:DD HH:MM:SS" with optional sub-second digits; nothing when blank
// or invalid.
std::optional<QDateTime> ParseExifDateTime(const QString &Text, const QString &SubSeconds);

class ExifRowBuilder {
public:
    enum class Unknown { Shown, Hidden };

    explicit ExifRowBuilder(QList<ContentInformationRow> &Rows) : fRows(Rows) {}

    void Heading(const QString &Caption);
    void Value(QStringView Label, const QString &Text);
    // Shows the directory's heading and "Loaded cleanly" row; false when the
    // directory has neither tags nor problems and so is left out.
    bool Section(QStringView Caption, const ExifDirectory &Directory);

    void Text(QStringView Label, const ExifDirectory &Directory, quint16 ID);
    void WindowsText(QStringView Label, const ExifDirectory &Directory, quint16 ID, quint16 FallbackID);
    void WindowsTextOr(QStringView Label, const ExifDirectory &Directory, quint16 ID, const QString &Fallback);
    void Rational(QStringView Label, const ExifDirectory &Directory, quint16 ID, QStringView Unit = {});
    void SignedRational(QStringView Label, const ExifDirectory &Directory, quint16 ID);
    void Integer(QStringView Label, const ExifDirectory &Directory, quint16 ID);
    void SignedInteger(QStringView Label, const ExifDirectory &Directory, quint16 ID);
    void Date(QStringView Label, const ExifDirectory &Directory, quint16 ID, const ExifDirectory &SubSecondsDirectory,
              quint16 SubSecondsID);
    void Version(QStringView Label, const ExifDirectory &Directory, quint16 ID);
    void Resolution(QStringView Label, const ExifDirectory &Directory, quint16 XID, quint16 YID, quint16 UnitID);
    void Coordinate(QStringView Label, const ExifDirectory &Directory, quint16 ID, quint16 ReferenceID);
    void Choice(QStringView Label, const ExifDirectory &Directory, quint16 ID, ExifChoiceTable Table,
                Unknown Unrecognised = Unknown::Shown, std::initializer_list<int> Hidden = {});
    void ChoiceValue(QStringView Label, qint64 Value, ExifChoiceTable Table, Unknown Unrecognised = Unknown::Shown,
                     std::initializer_list<int> Hidden = {});
    void YesNo(QStringView Label, bool Yes);

private:
    QList<ContentInformationRow> &fRows;
};

// Text of a choice table entry, or nothing.
std::optional<QString> ChoiceText(ExifChoiceTable Table, qint64 Value);
// First letter of an ASCII reference tag, upper case; 0 when missing.
char ReferenceLetter(const ExifDirectory &Directory, quint16 ID);
