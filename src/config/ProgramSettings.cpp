/*
 * Holds the program's settings in memory and moves the file-backed part to and from the settings
 * file through IniFile. The constructor fills design defaults, some taken from the Environment,
 * and lists the printing languages before choosing one, since the chosen language must be one of
 * those listed. load() and loadDefaultIndexes() read each key with the current value as its
 * default and pass it through the same setters the dialog uses, so clamping and index checks apply
 * to file input as well. save() first makes sure the file exists, creating a missing one as
 * UTF-16, then writes all sections into a freshly read copy and stores it. Each call opens the
 * file anew; nothing from it is kept between calls.
 */
#include "ProgramSettings.h"

#include "CurrencyList.h"
#include "IniFile.h"
#include "SettingsFile.h"

#include <QFileInfo>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString settingsSection = u"Settings"_s;
const QString thumbnailsSection = u"Thumbnails"_s;
const QString ordersSection = u"Orders"_s;
const QString printingSection = u"Printing"_s;
const QString backupsSection = u"Backups"_s;
const QString vatSection = u"VAT"_s;
const QString paymentModesSection = u"PaymentModes"_s;
const QString defaultIndexKey = u"DefaultIndex"_s;

// The list entry equal to `text`. The file does not keep trailing blanks,
// which eight entries of the currency list have.
QString currencyEntryFor(const QString &text)
{
    const QStringList &entries = CurrencyList();
    if (entries.contains(text))
        return text;
    // IniFile drops trailing blanks on reading, so an entry such as "ABC " saved earlier comes
    // back as "ABC"; retrying with one blank finds the list entry again. Empty text is skipped so
    // that it never turns into a lone blank.
    if (!text.isEmpty() && entries.contains(text + u' '))
        return text + u' ';
    // Text matching no entry, with or without the blank, is kept as typed, since the currency may
    // be any text.
    return text;
}

// The design VAT rates are written with a period; the lists show and read
// them with the user's decimal separator.
QStringList localizedDecimals(QStringList numbers)
{
    // The default locale is asked on each call; with a decimal comma, "12.5" becomes "12,5", and
    // every period in an entry is replaced.
    const QString separator = QLocale().decimalPoint();
    for (QString &number : numbers)
        number.replace(u'.', separator);
    return numbers;
}

int positionWithin(int index, const QStringList &list)
{
    // With a seven-entry list, 6 stays 6, while 7 or -2 gives -1.
    return index >= 0 && index < list.size() ? index : -1;
}

} // namespace

ProgramSettings::Environment ProgramSettings::Environment::current()
{
    return {ComputerName(), PrintingLanguagesFolder()};
}

// m_connectionString reads m_environment.computerName, which works only because m_environment is
// declared, and so initialized, before it in the class.
ProgramSettings::ProgramSettings(Environment environment)
    : m_environment(std::move(environment))
    , m_connectionString(DefaultConnectionString(m_environment.computerName))
    , m_databaseName(DefaultDatabaseName())
    , m_dataFolder(DefaultDataFolder())
    , m_currency(DefaultCurrency())
    , m_vatList(localizedDecimals({u"25"_s, u"12.5"_s, u"10"_s, u"7.5"_s, u"5"_s, u"2.5"_s, u"0"_s}))
    , m_paymentModes{u"Cash"_s, u"Check"_s, u"Direct Bank Transfer"_s, u"PayPal"_s}
    , m_units{u"piece"_s, u"kg."_s, u"l."_s}
{
    // The languages must be listed first: the choice below is made from them. Without an "English"
    // file no language is chosen.
    reloadPrintingLanguages();
    m_printingLanguage = m_printingLanguages.contains(u"English"_s) ? u"English"_s : QString();
}

bool ProgramSettings::isNoticeEnabled(SuccessNoticeKind kind) const
{
    // Any kind other than Add selects the update notice.
    return kind == SuccessNoticeKind::Add ? m_noticeAdd : m_noticeUpdate;
}

void ProgramSettings::setNoticeEnabled(SuccessNoticeKind kind, bool enabled)
{
    (kind == SuccessNoticeKind::Add ? m_noticeAdd : m_noticeUpdate) = enabled;
}

void ProgramSettings::setThumbnailWidth(int width)
{
    m_thumbnailWidth = ThumbnailWidthRange.clamp(width);
}

void ProgramSettings::setThumbnailHeight(int height)
{
    m_thumbnailHeight = ThumbnailHeightRange.clamp(height);
}

void ProgramSettings::setDefaultDueInterval(int days, int hours)
{
    m_defaultDueDays = days;
    m_defaultDueHours = hours;
    // The three fields are set together so that defaultDueTime() stays in step with the days and
    // hours it is derived from; the values are taken as given, unclamped.
    m_defaultDueTime = DueTimeInDays(days, hours);
}

QDateTime ProgramSettings::defaultDueDate(const QDateTime &start) const
{
    // Widening to qint64 before multiplying keeps large day counts from overflowing int; 7 days
    // and 0 hours give 604800 seconds.
    const qint64 seconds = qint64(m_defaultDueDays) * 24 * 3600 + qint64(m_defaultDueHours) * 3600;
    return start.addSecs(seconds);
}

void ProgramSettings::setVatList(const QStringList &rates)
{
    m_vatList = rates;
    // The old default position is kept only if it still exists: a default of 6 with a new
    // three-entry list becomes -1. The position is not moved to follow a reordered entry.
    m_vatDefaultIndex = positionWithin(m_vatDefaultIndex, m_vatList);
}

void ProgramSettings::setVatDefaultIndex(int index)
{
    m_vatDefaultIndex = positionWithin(index, m_vatList);
}

void ProgramSettings::setPaymentModes(const QStringList &modes)
{
    m_paymentModes = modes;
    // Same rule as for the VAT list: a default beyond the new list's end becomes -1.
    m_paymentModeDefaultIndex = positionWithin(m_paymentModeDefaultIndex, m_paymentModes);
}

void ProgramSettings::setPaymentModeDefaultIndex(int index)
{
    m_paymentModeDefaultIndex = positionWithin(index, m_paymentModes);
}

void ProgramSettings::setPrintingCopies(int copies)
{
    m_printingCopies = PrintingCopiesRange.clamp(copies);
}

void ProgramSettings::setBackupsToKeep(int count)
{
    m_backupsToKeep = BackupsToKeepRange.clamp(count);
}

void ProgramSettings::reloadPrintingLanguages()
{
    // Replaces the offered list only; the chosen language is not checked against the new list
    // here.
    m_printingLanguages = ListPrintingLanguages(m_environment.languagesFolder);
}

QString ProgramSettings::printingLanguageFileName() const
{
    return PrintingLanguageFileName(m_environment.languagesFolder, m_printingLanguage);
}

void ProgramSettings::load()
{
    const IniFile ini(GetSettingsFileName());
    readSettingsSection(ini);
    // Thumbnail sizes and copy counts go through their setters, so an out-of-range value in the
    // file is clamped rather than stored as is.
    setThumbnailWidth(ini.readInteger(thumbnailsSection, u"Width"_s, m_thumbnailWidth));
    setThumbnailHeight(ini.readInteger(thumbnailsSection, u"Height"_s, m_thumbnailHeight));
    setDefaultDueInterval(ini.readInteger(ordersSection, u"DefaultDueDays"_s, m_defaultDueDays),
                          ini.readInteger(ordersSection, u"DefaultDueHours"_s, m_defaultDueHours));
    // The payment mode default is not read here, only by loadDefaultIndexes(); the VAT default is
    // checked against the VAT list as it stands now.
    setVatDefaultIndex(ini.readInteger(vatSection, defaultIndexKey, m_vatDefaultIndex));
    m_printHeaderOnReport = ini.readBool(printingSection, u"PrintHeaderOnReport"_s, m_printHeaderOnReport);
    // Depends on m_printingLanguages having been listed, by the constructor or
    // reloadPrintingLanguages().
    readPrintingLanguage(ini);
    setPrintingCopies(ini.readInteger(printingSection, u"Copies"_s, m_printingCopies));
    m_automaticBackups = ini.readBool(backupsSection, u"Automatic"_s, m_automaticBackups);
    setBackupsToKeep(ini.readInteger(backupsSection, u"Keep"_s, m_backupsToKeep));
}

void ProgramSettings::readSettingsSection(const IniFile &ini)
{
    QString connectionDefault = m_connectionString;
    // The substituted connection string is only the default for a missing key; a stored string is
    // used as is. A default holding "(local)" becomes, on a computer named PC1, "PC1\SQLEXPRESS"
    // in its place.
    connectionDefault.replace(u"(local)"_s, m_environment.computerName + u"\\SQLEXPRESS"_s);
    m_connectionString = ini.readString(settingsSection, u"SQLConnectionString"_s, connectionDefault);
    m_databaseName = ini.readString(settingsSection, u"SQLDatabaseToUse"_s, m_databaseName);
    m_dataFolder = ini.readString(settingsSection, u"DataFolder"_s, m_dataFolder);
    m_useQuillanexDialog = ini.readBool(settingsSection, u"Quillanex"_s, m_useQuillanexDialog);
    // Restores the trailing blank that a stored list entry loses on reading.
    m_currency = currencyEntryFor(ini.readString(settingsSection, u"Currency"_s, m_currency));
    m_noticeAdd = ini.readBool(settingsSection, u"NoticeSuccesAddDB"_s, m_noticeAdd);
    m_noticeUpdate = ini.readBool(settingsSection, u"NoticeSuccesUpdateDB"_s, m_noticeUpdate);
}

// The stored name chooses the offered language that equals it without
// regard to letter case, or none.
void ProgramSettings::readPrintingLanguage(const IniFile &ini)
{
    const QString stored = ini.readString(printingSection, u"PrintingLanguage"_s, u"English"_s);
    // Cleared first, so a stored name that is not offered leaves no language chosen even if one
    // was chosen before. Stored "english" with "English" offered chooses "English".
    m_printingLanguage.clear();
    for (const QString &language : std::as_const(m_printingLanguages)) {
        if (language.compare(stored, Qt::CaseInsensitive) == 0) {
            m_printingLanguage = language;
            break;
        }
    }
}

void ProgramSettings::loadDefaultIndexes()
{
    // The file is read again here; call this only after the lists are replaced, since each
    // position is checked against the list as it is at that moment.
    const IniFile ini(GetSettingsFileName());
    setVatDefaultIndex(ini.readInteger(vatSection, defaultIndexKey, m_vatDefaultIndex));
    setPaymentModeDefaultIndex(ini.readInteger(paymentModesSection, defaultIndexKey, m_paymentModeDefaultIndex));
}

void ProgramSettings::writeSections(IniFile &ini) const
{
    ini.writeString(settingsSection, u"SQLConnectionString"_s, m_connectionString);
    ini.writeString(settingsSection, u"SQLDatabaseToUse"_s, m_databaseName);
    ini.writeString(settingsSection, u"DataFolder"_s, m_dataFolder);
    ini.writeBool(settingsSection, u"Quillanex"_s, m_useQuillanexDialog);
    ini.writeString(settingsSection, u"Currency"_s, m_currency);
    ini.writeBool(settingsSection, u"NoticeSuccesAddDB"_s, m_noticeAdd);
    ini.writeBool(settingsSection, u"NoticeSuccesUpdateDB"_s, m_noticeUpdate);
    ini.writeInteger(thumbnailsSection, u"Width"_s, m_thumbnailWidth);
    ini.writeInteger(thumbnailsSection, u"Height"_s, m_thumbnailHeight);
    ini.writeInteger(ordersSection, u"DefaultDueDays"_s, m_defaultDueDays);
    ini.writeInteger(ordersSection, u"DefaultDueHours"_s, m_defaultDueHours);
    ini.writeBool(printingSection, u"PrintHeaderOnReport"_s, m_printHeaderOnReport);
    ini.writeString(printingSection, u"PrintingLanguage"_s, m_printingLanguage);
    ini.writeInteger(printingSection, u"Copies"_s, m_printingCopies);
    // A missing default is written as "-1", which reads back as -1 through the same position
    // check.
    ini.writeInteger(vatSection, defaultIndexKey, m_vatDefaultIndex);
    ini.writeInteger(paymentModesSection, defaultIndexKey, m_paymentModeDefaultIndex);
    ini.writeBool(backupsSection, u"Automatic"_s, m_automaticBackups);
    ini.writeInteger(backupsSection, u"Keep"_s, m_backupsToKeep);
}

bool ProgramSettings::save(QString *errorString) const
{
    const QString fileName = GetSettingsFileName();
    QString error;
    // An existing file is left to keep its own encoding; a missing one is first created as UTF-16
    // so that IniFile reads it, and then saves it, in that encoding. If creating fails, `error`
    // holds why and nothing is written.
    bool saved = QFileInfo::exists(fileName) || IniFile::createEmptyUnicodeFile(fileName, &error);
    if (saved) {
        IniFile ini(fileName);
        writeSections(ini);
        saved = ini.save();
        // Copied whether or not the save worked; it is used only when `saved` is false.
        error = ini.errorString();
    }
    if (!saved && errorString)
        *errorString = u"Error saving the settings file \""_s + fileName + u"\": "_s + error;
    return saved;
}
