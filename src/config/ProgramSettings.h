#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class IniFile;

enum class SuccessNoticeKind { Add, Update };

// The studio's own details, printed on orders and invoices; they live in
// the database, not in the settings file.
struct StudioDetails {
    QString Name;
    QString CompanyName;
    QString ContactName;
    QString Address;
    QString City;
    QString PostalCode;
    QString State;
    QString Telephone;
    QString Mobile;
    QString Fax;
    QString Email;
    QString HomePage;
    QString AdditionalInformation;
    QString OrderPrintNote = QStringLiteral("Thank you for your purchase.");
    QString InvoiceNumberPrefix;
};

// The studio's logo picture as stored, with its MIME type.
struct StudioLogo {
    QByteArray Picture;
    QString MIMEType;
    bool isEmpty() const { return Picture.isEmpty(); }
};

// The program's in-memory settings, from start to end: every value of the
// settings file's sections Settings, Thumbnails, Orders, Printing, VAT and
// PaymentModes, and the studio-wide values kept in the database (reference
// lists, studio details, logo). Every part of the program reads a value
// here at the moment it needs it; the settings dialog edits the values in
// place, so a change takes effect at once, saved or not.
class ProgramSettings {
public:
    // What differs between machines and test runs.
    struct Environment {
        QString computerName;    // for the default connection string
        QString languagesFolder; // the printing language files, ending in "/"
        static Environment current();
    };

    explicit ProgramSettings(Environment environment = Environment::current());

    const Environment &environment() const { return m_environment; }

    // Section "Settings".
    const QString &connectionString() const { return m_connectionString; }
    void setConnectionString(const QString &text) { m_connectionString = text; }
    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    const QString &dataFolder() const { return m_dataFolder; }
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    bool useQuillanexDialog() const { return m_useQuillanexDialog; }
    void setUseQuillanexDialog(bool use) { m_useQuillanexDialog = use; }
    // The currency box's text, also when it is not one of the list's entries.
    const QString &currency() const { return m_currency; }
    void setCurrency(const QString &text) { m_currency = text; }
    // Its first three characters.
    QString currencyCode() const { return m_currency.left(3); }
    bool isNoticeEnabled(SuccessNoticeKind kind) const;
    void setNoticeEnabled(SuccessNoticeKind kind, bool enabled);

    // Section "Thumbnails"; values outside the accepted ranges are clamped.
    int thumbnailWidth() const { return m_thumbnailWidth; }
    void setThumbnailWidth(int width);
    int thumbnailHeight() const { return m_thumbnailHeight; }
    void setThumbnailHeight(int height);

    // Section "Orders".
    int defaultDueDays() const { return m_defaultDueDays; }
    int defaultDueHours() const { return m_defaultDueHours; }
    void setDefaultDueInterval(int days, int hours);
    // The default due interval of a new order in days: DefaultDueDays days
    // plus DefaultDueHours hours.
    double defaultDueTime() const { return m_defaultDueTime; }
    // The due date of an order made at `start`.
    QDateTime defaultDueDate(const QDateTime &start) const;

    // Section "Printing".
    bool printHeaderOnReport() const { return m_printHeaderOnReport; }
    void setPrintHeaderOnReport(bool print) { m_printHeaderOnReport = print; }
    // One of printingLanguages(), or empty when none is chosen.
    const QString &printingLanguage() const { return m_printingLanguage; }
    void setPrintingLanguage(const QString &language) { m_printingLanguage = language; }
    int printingCopies() const { return m_printingCopies; }
    void setPrintingCopies(int copies);
    // The languages offered: the "*.txt" files of the languages folder,
    // read when the settings are made.
    const QStringList &printingLanguages() const { return m_printingLanguages; }
    void reloadPrintingLanguages();
    // The languages folder + the chosen language + ".txt".
    QString printingLanguageFileName() const;

    // The reference lists, each with the position of its default entry
    // (sections "VAT" and "PaymentModes"; -1 for none). VAT rates are texts
    // in the user's number format, the design rates too ("12,5" with a
    // decimal comma).
    const QStringList &vatList() const { return m_vatList; }
    void setVatList(const QStringList &rates);
    int vatDefaultIndex() const { return m_vatDefaultIndex; }
    // A position outside the list gives -1.
    void setVatDefaultIndex(int index);
    const QStringList &paymentModes() const { return m_paymentModes; }
    void setPaymentModes(const QStringList &modes);
    int paymentModeDefaultIndex() const { return m_paymentModeDefaultIndex; }
    void setPaymentModeDefaultIndex(int index);
    const QStringList &units() const { return m_units; }
    void setUnits(const QStringList &units) { m_units = units; }

    const StudioDetails &studioDetails() const { return m_studioDetails; }
    void setStudioDetails(const StudioDetails &details) { m_studioDetails = details; }
    const StudioLogo &studioLogo() const { return m_studioLogo; }
    void setStudioLogo(const StudioLogo &logo) { m_studioLogo = logo; }

    // Section "Backups": a backup of the database into the data folder's
    // Backups folder at the first start of each day, the last `keep` kept.
    bool automaticBackups() const { return m_automaticBackups; }
    void setAutomaticBackups(bool on) { m_automaticBackups = on; }
    int backupsToKeep() const { return m_backupsToKeep; }
    void setBackupsToKeep(int count);

    // Reads the sections Settings, Thumbnails, Orders, VAT and Printing of
    // the settings file. A missing file, key or a damaged value keeps the
    // current value; ranges are clamped; a printing language that is not
    // offered leaves none chosen.
    void load();
    // Reads the default positions of the VAT and payment mode lists (after
    // the lists themselves were replaced).
    void loadDefaultIndexes();
    // Writes the six sections, first creating a missing file as UTF-16.
    // Returns false, with `errorString` set to the message for the user,
    // when the file cannot be written.
    bool save(QString *errorString = nullptr) const;

private:
    void readSettingsSection(const IniFile &ini);
    void readPrintingLanguage(const IniFile &ini);
    void writeSections(IniFile &ini) const;

    Environment m_environment;

    QString m_connectionString;
    QString m_databaseName;
    QString m_dataFolder;
    bool m_useQuillanexDialog = true;
    QString m_currency;
    bool m_noticeAdd = true;
    bool m_noticeUpdate = true;

    int m_thumbnailWidth = 160;
    int m_thumbnailHeight = 120;

    int m_defaultDueDays = 7;
    int m_defaultDueHours = 0;
    double m_defaultDueTime = 7.0;

    bool m_printHeaderOnReport = true;
    QString m_printingLanguage;
    int m_printingCopies = 2;
    QStringList m_printingLanguages;

    QStringList m_vatList;
    int m_vatDefaultIndex = 6;
    QStringList m_paymentModes;
    int m_paymentModeDefaultIndex = -1;
    QStringList m_units;

    StudioDetails m_studioDetails;
    StudioLogo m_studioLogo;

    bool m_automaticBackups = true;
    int m_backupsToKeep = 14;
};
