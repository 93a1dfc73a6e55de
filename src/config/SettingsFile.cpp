/*
 * Works out where the settings and printing-language files live, and which values the settings
 * fall back to. Paths are built from Qt's standard locations and the running program's location.
 * They are recomputed at every call, and no state is kept between calls. Deriving a settings file
 * name also creates the settings folder, so a caller can write the file straight away.
 */
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

QString SettingsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Brenmoor/Kalvora/");
    // The result of mkpath is not checked, so the path is returned whether or not the folder could
    // be created.
    QDir().mkpath(folder);
    return folder;
}

QString SettingsFileNameFor(const QString &programFilePath)
{
    QString programName = QFileInfo(programFilePath).fileName();
    // An empty path, or one ending in a separator, has no file name; such a program falls back to
    // the shared name kalvora.ini.
    if (programName.isEmpty())
        programName = QStringLiteral("kalvora");
    return SettingsFolder() + programName + QStringLiteral(".ini");
}

QString GetSettingsFileName()
{
    return SettingsFileNameFor(QCoreApplication::applicationFilePath());
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

QString DefaultConnectionString(const QString &computerName)
{
    QString text = QStringLiteral(
        "Provider=SQLNCLI10.1;Integrated Security=SSPI;Persist Security Info=False;User ID=\"\";"
        "Initial Catalog=master;Data Source=(local);Initial File Name=\"\";Server SPN=\"\"");
    // Only the exact, case-sensitive text Data Source=(local) is replaced. For computer name PC1
    // it becomes Data Source="PC1\SQLEXPRESS". An empty name gives Data Source="\SQLEXPRESS".
    text.replace(QStringLiteral("Data Source=(local)"),
                 QStringLiteral("Data Source=\"") + computerName + QStringLiteral("\\SQLEXPRESS\""),
                 Qt::CaseSensitive);
    return text;
}

QString DefaultDatabaseName()
{
    return QStringLiteral("KalvoraDatabase");
}

QString DefaultDataFolder()
{
    return QDir::homePath() + QStringLiteral("/Kalvora Data/");
}

QString PrintingLanguagesFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        programFolder + QStringLiteral("/Languages/"),
        programFolder + QStringLiteral("/../share/kalvora/Languages/"),
#ifdef KALVORA_INSTALLED_LANGUAGES
        QStringLiteral(KALVORA_INSTALLED_LANGUAGES "/"),
#endif
    };
    // The first existing folder wins. cleanPath collapses the ../ step, then the trailing slash is
    // put back.
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate) + u'/';
    }
    // With no folder found, the uncleaned path beside the program is returned, so callers still
    // get a path to list or show.
    return candidates.first();
}

QStringList ListPrintingLanguages(const QString &folder)
{
    const QDir directory(folder);
    // The name filter is case-sensitive, so a file ending in .TXT is not listed, while the sort
    // ignores case.
    const QFileInfoList files = directory.entryInfoList(
        {QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive,
        QDir::Name | QDir::IgnoreCase);
    QStringList languages;
    for (const QFileInfo &file : files) {
        QString name = file.fileName();
        name.chop(4); // ".txt"
        languages.append(name);
    }
    return languages;
}

QString PrintingLanguageFileName(const QString &folder, const QString &language)
{
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path + language + QStringLiteral(".txt");
}

double DueTimeInDays(int days, int hours)
{
    // Example: 1 day and 12 hours give 1.5; -1 day and 6 hours give -0.75.
    return double(days) + double(hours) / 24.0;
}
