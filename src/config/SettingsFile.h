#pragma once

#include <QString>
#include <QStringList>

// Where the settings file lives and the values its keys fall back to.

// The settings folder, <user config folder>/Brenmoor/Kalvora/ (with a
// trailing "/"). It is created, with its parents, every time it is asked for.
QString SettingsFolder();

// The settings file of the program file `programFilePath`: the settings
// folder + the program file's name + ".ini" ("/usr/bin/kalvora" gives
// "kalvora.ini"), so that a renamed copy of the program has its own file.
QString SettingsFileNameFor(const QString &programFilePath);

// The settings file of the running program. Recomputed at every call.
QString GetSettingsFileName();

// This machine's name as the system reports it (empty when unknown).
QString ComputerName();

// The default connection string: the server's SQLEXPRESS instance on
// `computerName`, as Data Source="<computerName>\SQLEXPRESS".
QString DefaultConnectionString(const QString &computerName);

// The default database name, "KalvoraDatabase".
QString DefaultDatabaseName();

// The default data folder of order contents: <home>/Kalvora Data/.
QString DefaultDataFolder();

// The folder of the printing language files (with a trailing "/"):
// "Languages" beside the program file, else the installed
// <prefix>/share/kalvora/Languages/. When neither exists, the one beside
// the program file.
QString PrintingLanguagesFolder();

// The languages offered for printing: the name without extension of every
// "*.txt" file in `folder`, hidden ones included, sorted by name. A missing
// or empty folder gives an empty list.
QStringList ListPrintingLanguages(const QString &folder);

// folder + language + ".txt"; an empty language gives folder + ".txt".
QString PrintingLanguageFileName(const QString &folder, const QString &language);

// The accepted range of a spin edit.
struct SpinRange {
    int minimum;
    int maximum;
    constexpr int clamp(int value) const
    {
        return value < minimum ? minimum : (value > maximum ? maximum : value);
    }
};

inline constexpr SpinRange ThumbnailWidthRange{50, 2560};
inline constexpr SpinRange ThumbnailHeightRange{50, 2048};
inline constexpr SpinRange PrintingCopiesRange{1, 100};
// How many automatic backups are kept (section Backups, key Keep).
inline constexpr SpinRange BackupsToKeepRange{1, 365};

// The default due interval of a new order in days (a fraction for the
// hours): `days` days plus `hours` hours. Either may be negative.
double DueTimeInDays(int days, int hours);
