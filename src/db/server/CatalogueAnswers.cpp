/*
 * Caches what the catalogue answered about databases and about pending creations. It drops those
 * answers whenever the stat state (device, inode, size, change time) of the catalogue file or its
 * -wal log differs from the last check, or when the own change count moves. checkFiles must run
 * before any lookup, because it sets m_steady; while either file changed within the last three
 * seconds, nothing is kept or returned.
 */
#include "CatalogueAnswers.h"

#include <QFile>

#include <ctime>

namespace {

// How long after a change of its files the catalogue is read anew every
// time: longer than the coarsest time stamps of a file system (2 s on FAT).
constexpr qint64 SettleNs = 3'000'000'000;

qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

CatalogueAnswers::CatalogueAnswers(const QString &cataloguePath)
    : m_path(QFile::encodeName(cataloguePath)), m_logPath(m_path + "-wal")
{
}

CatalogueAnswers::FileState CatalogueAnswers::stateOf(const QByteArray &path)
{
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size,
            qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
}

bool CatalogueAnswers::checkFiles()
{
    const FileState file = stateOf(m_path);
    const FileState log = stateOf(m_logPath);
    // An unsteady state is checked again on every call even when unchanged, so answers resume once
    // both files have aged past SettleNs. For example, a file changed at t=10 s counts as steady
    // at a check after t=13 s.
    if (!(file == m_file && log == m_log && m_steady)) {
        m_databases.clear();
        m_noCreations = false;
        m_file = file;
        m_log = log;
        m_steady = steady();
    }
    return file.exists;
}

void CatalogueAnswers::noteOwnChanges(qint64 changesMade)
{
    if (changesMade == m_ownChanges)
        return;
    m_ownChanges = changesMade;
    m_databases.clear();
    m_noCreations = false;
}

bool CatalogueAnswers::steady() const
{
    const qint64 settled = nowNs() - SettleNs;
    // A missing log counts as settled; a missing catalogue file never does.
    return m_file.exists && m_file.changedNs < settled && (!m_log.exists || m_log.changedNs < settled);
}

std::optional<std::pair<QString, QString>> CatalogueAnswers::database(const QString &name) const
{
    if (!m_steady)
        return std::nullopt;
    const auto found = m_databases.constFind(name);
    if (found == m_databases.constEnd())
        return std::nullopt;
    return *found;
}

void CatalogueAnswers::keepDatabase(const QString &name, const QString &storedName, const QString &file)
{
    if (m_steady)
        m_databases.insert(name, {storedName, file});
}

bool CatalogueAnswers::noCreations() const
{
    return m_steady && m_noCreations;
}

void CatalogueAnswers::keepNoCreations()
{
    m_noCreations = m_steady;
}
