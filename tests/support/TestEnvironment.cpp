/*
 * Makes one temporary home for the whole program and points HOME and the XDG folders inside it;
 * later calls reuse it.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace kalvora::test {

namespace {
std::unique_ptr<QTemporaryDir> &homeDirectory()
{
    // Function-local static, so the directory, removed when its QTemporaryDir is destroyed, lives
    // until the program exits.
    static std::unique_ptr<QTemporaryDir> directory;
    return directory;
}

void setFolder(const char *variable, const QString &path)
{
    // Each folder exists before its variable is set, so code reading the variable finds it.
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}
} // namespace

void isolateUserFolders()
{
    auto &directory = homeDirectory();
    // A second call leaves the environment as the first set it.
    if (directory)
        return;
    directory = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kalvora-test-XXXXXX"));
    const QString home = directory->path();
    setFolder("HOME", home);
    setFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    setFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    setFolder("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    setFolder("XDG_RUNTIME_DIR", home + QStringLiteral("/.runtime"));
    // Owner-only access, as the XDG base directory rules ask of the runtime folder.
    QFile::setPermissions(home + QStringLiteral("/.runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString isolatedHome()
{
    const auto &directory = homeDirectory();
    // Empty before isolateUserFolders() has run.
    return directory ? directory->path() : QString();
}

} // namespace kalvora::test
