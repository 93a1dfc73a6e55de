/*
 * Runs a throwaway PostgreSQL server for tests, in its own folder under /tmp. start() finds the
 * server programs, clears away folders left by dead test programs, makes a folder marked with this
 * process's ID and start time, runs initdb, and starts the server on a free local port. If any
 * step fails, the folder is removed and error is set. Server programs run through runProgram,
 * which drops to the user nobody when the test runs as root. runSql feeds SQL to psql over the
 * unix socket, and the connection-string methods describe the same server. stop() stops the server
 * and removes the folder, and the destructor calls it.
 */
#include "PostgresTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Folders under /tmp, not under $TMPDIR: the socket's path must stay within
// the 107 bytes of a unix socket address.
const QString folderPrefix = u"kalvora-pg-"_s;
// The file in each server folder that holds its owner's mark: the process ID and start time of the
// test program that made it.
const QString ownerFileName = u"owner"_s;
// initdb and pg_ctl get two minutes each, and psql gets ten minutes for a script.
constexpr int programTimeoutMs = 120'000;
constexpr int sqlTimeoutMs = 600'000;
// The number of times startServer picks a fresh port after losing one to another program.
constexpr int portAttempts = 10;

// Who runs the server programs: PostgreSQL refuses root, so a root test hands
// the server to the user nobody.
struct ServerAccount {
    // When false, programs run as the current user and the uid and gid are unused.
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Empty when run as root on a system without the user nobody.
std::optional<ServerAccount> serverAccount()
{
    // A user other than root needs no switch, so the server runs as that user.
    if (geteuid() != 0)
        return ServerAccount{};
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    return ServerAccount{true, nobody->pw_uid, nobody->pw_gid};
}

bool giveTo(const QString &path, const ServerAccount &account)
{
    // Without a user switch there is nothing to change, so this returns true. Otherwise the file
    // or folder is handed to nobody, so the server running as nobody can use it.
    return !account.switchUser || ::chown(QFile::encodeName(path).constData(), account.uid, account.gid) == 0;
}

// A clean environment: no PG* variables of the caller reach the programs,
// and their messages are in English.
QProcessEnvironment programEnvironment(const QString &home)
{
    // The environment starts empty, so only these three variables reach the program. HOME is the
    // server folder.
    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    environment.insert(u"HOME"_s, home);
    return environment;
}

struct ProgramResult {
    bool ok = false;
    QString output;
    QString errorOutput;
};

// Runs one program and collects its output. When the user must be switched, setpriv runs it with
// the given uid and gid and no supplementary groups. ok is true only for a normal exit with code
// 0. A start failure or a timeout gives ok false and a message in errorOutput.
ProgramResult runProgram(const QString &program, const QStringList &arguments, const ServerAccount &account,
                         const QString &workingDirectory, int timeoutMs, const QString &input = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(programEnvironment(workingDirectory));
    if (account.switchUser) {
        QStringList asUser{u"--reuid=%1"_s.arg(account.uid), u"--regid=%1"_s.arg(account.gid), u"--clear-groups"_s,
                           u"--"_s, program};
        asUser += arguments;
        process.start(u"/usr/bin/setpriv"_s, asUser);
    } else {
        process.start(program, arguments);
    }
    if (!process.waitForStarted())
        return {false, {}, program + u": "_s + process.errorString()};
    // Any input is written before the write channel is closed. Closing it gives the program end of
    // input, which psql reading "-f -" needs in order to finish.
    if (!input.isEmpty())
        process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // The program is killed and reaped, so a hung program does not outlive the call.
        process.kill();
        process.waitForFinished();
        return {false, {}, program + u" did not finish in time"_s};
    }
    ProgramResult result;
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A port of 127.0.0.1 that nothing listens on at this moment.
quint16 freeLocalPort()
{
    // Binding to port 0 lets the kernel choose an unused port, which getsockname then reports. The
    // socket is closed before the server binds, so another program may take the port in between.
    // startServer retries when that happens. A return of 0 means no port could be found.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7f000001u);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A process is named by its ID and its start time, so that a later process
// with the same ID is not taken for it.
QString processStartTime(qint64 pid)
{
    // Reading fails when no process has this ID, and the empty result then means "not alive".
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The search goes back from the last ')' because the name in parentheses may itself hold
    // blanks or parentheses.
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    // Field 22 of the line; the fields after the name start with field 3.
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    // The stat line is "pid (name) state ...", so mid(nameEnd + 2) starts at field 3, and index 19
    // is field 22, the start time.
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

QString thisProcessMark()
{
    const qint64 pid = ::getpid();
    return QString::number(pid) + u' ' + processStartTime(pid);
}

bool isMarkedProcessAlive(const QString &mark)
{
    // The mark is "<pid> <start time>", for example "4321 987654". It counts as alive only if
    // process 4321 exists now with start time 987654. A reused ID with another start time counts
    // as dead.
    const QStringList parts = mark.trimmed().split(u' ');
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return true; // not ours to judge
    const QString startTime = processStartTime(parts[0].toLongLong());
    return !startTime.isEmpty() && startTime == parts[1];
}

QString serverProgram(const QString &bin, const QString &name)
{
    return bin + u'/' + name;
}

QString dataDirectoryOf(const QString &root)
{
    return root + u"/data"_s;
}

QString logFileOf(const QString &root)
{
    return root + u"/server.log"_s;
}

// A data folder without postmaster.pid has no running server, so there is nothing to stop and this
// succeeds. Otherwise pg_ctl stops the server in the given mode, and -w waits until it has
// stopped.
bool stopServerIn(const QString &bin, const QString &root, const ServerAccount &account, const QString &mode)
{
    const QString data = dataDirectoryOf(root);
    if (!QFileInfo::exists(data + u"/postmaster.pid"_s))
        return true;
    return runProgram(serverProgram(bin, u"pg_ctl"_s), {u"-D"_s, data, u"-m"_s, mode, u"-w"_s, u"stop"_s}, account,
                      root, programTimeoutMs)
        .ok;
}

// Servers of test programs that died without stopping them: stopped and
// their folders removed. Folders still without an owner are being made.
void removeOrphanedServers(const QString &bin, const ServerAccount &account)
{
    // Folders whose owner file cannot be opened are skipped, since makeFolder may still be between
    // mkdtemp and writing the owner. A folder is removed only after its server has stopped, so a
    // running server never loses its data folder.
    const QDir tmp(u"/tmp"_s);
    const QStringList names = tmp.entryList({folderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString root = tmp.filePath(name);
        QFile owner(root + u'/' + ownerFileName);
        if (!owner.open(QIODevice::ReadOnly))
            continue;
        if (isMarkedProcessAlive(QString::fromUtf8(owner.readAll())))
            continue;
        owner.close();
        if (!stopServerIn(bin, root, account, u"immediate"_s))
            continue;
        QDir(root).removeRecursively();
    }
}

QString lastLines(const QString &text, int count)
{
    QStringList lines = text.trimmed().split(u'\n');
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(u'\n');
}

QString logTail(const QString &path)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return u"(no server log)"_s;
    return lastLines(QString::fromUtf8(log.readAll()), 20);
}

int versionOf(const QString &folderName)
{
    bool ok = false;
    // Folder names that are not whole numbers give -1, so binDirectory sorts them last and skips
    // them.
    const int version = folderName.toInt(&ok);
    return ok ? version : -1;
}

bool hasServerPrograms(const QString &bin)
{
    return QFileInfo(bin + u"/initdb"_s).isExecutable() && QFileInfo(bin + u"/pg_ctl"_s).isExecutable();
}

} // namespace

// Stops the server and removes its folder, so a test need not call stop() itself.
PostgresTestServer::~PostgresTestServer()
{
    stop();
}

QString PostgresTestServer::superUser()
{
    return u"kalvora_test"_s;
}

QString PostgresTestServer::binDirectory()
{
    // Version folders are tried newest first by number, for example "16" before "13" before "abc".
    // "abc" is never used. The first with both initdb and pg_ctl wins. If none has them, the bin
    // directory that pg_config reports is used when it holds both programs.
    QStringList versions = QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return versionOf(a) > versionOf(b); });
    for (const QString &version : versions) {
        const QString bin = u"/usr/lib/postgresql/"_s + version + u"/bin"_s;
        if (versionOf(version) > 0 && hasServerPrograms(bin))
            return bin;
    }
    const QString pgConfig = QStandardPaths::findExecutable(u"pg_config"_s);
    if (!pgConfig.isEmpty()) {
        QProcess process;
        process.start(pgConfig, {u"--bindir"_s});
        if (process.waitForFinished(programTimeoutMs) && process.exitCode() == 0) {
            const QString bin = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
            if (hasServerPrograms(bin))
                return bin;
        }
    }
    return {};
}

QString PostgresTestServer::dataDirectory() const
{
    // Empty while there is no server folder, before start() or after stop().
    return root.isEmpty() ? QString() : dataDirectoryOf(root);
}

QString PostgresTestServer::socketDirectory() const
{
    return root.isEmpty() ? QString() : root + u"/socket"_s;
}

void PostgresTestServer::fail(const QString &text)
{
    // Only the latest message is kept. start() clears it before trying.
    error = text;
}

bool PostgresTestServer::start()
{
    // A second start() on a running server does nothing. Each object runs at most one server.
    if (running)
        return true;
    error.clear();
    bin = binDirectory();
    if (bin.isEmpty()) {
        fail(u"No PostgreSQL server programs (initdb, pg_ctl) in /usr/lib/postgresql/<version>/bin; "
             "install postgresql-15."_s);
        return false;
    }
    if (!serverAccount()) {
        fail(u"Running as root, but there is no user nobody to run the PostgreSQL server as."_s);
        return false;
    }
    // Leftovers of dead test programs are cleared before a new folder is made, so they do not pile
    // up in /tmp.
    removeOrphanedServers(bin, *serverAccount());
    if (makeFolder() && makeCluster() && startServer()) {
        running = true;
        return true;
    }
    // A failed step leaves no folder behind, and the object returns to its not-started state.
    if (!root.isEmpty())
        QDir(root).removeRecursively();
    root.clear();
    tcpPort = 0;
    return false;
}

bool PostgresTestServer::makeFolder()
{
    // mkdtemp replaces the XXXXXX and makes the folder with a unique name.
    QByteArray path = QFile::encodeName(u"/tmp/"_s + folderPrefix) + "XXXXXX";
    if (!::mkdtemp(path.data())) {
        fail(u"Cannot make a folder in /tmp for the PostgreSQL server."_s);
        return false;
    }
    root = QFile::decodeName(path);
    QSaveFile owner(root + u'/' + ownerFileName);
    // The owner mark is written right after the folder is made. Until it is written,
    // removeOrphanedServers leaves the folder alone.
    if (!owner.open(QIODevice::WriteOnly) || owner.write(thisProcessMark().toUtf8()) < 0 || !owner.commit()) {
        fail(u"Cannot write "_s + owner.fileName());
        return false;
    }
    const ServerAccount account = serverAccount().value_or(ServerAccount{});
    // Both the root and the socket folder go to the server's user, which must write the data
    // folder, the log and the socket there.
    if (!QDir().mkpath(socketDirectory()) || !giveTo(root, account) || !giveTo(socketDirectory(), account)) {
        fail(u"Cannot prepare the folder "_s + root + u" for the PostgreSQL server."_s);
        return false;
    }
    return true;
}

bool PostgresTestServer::makeCluster()
{
    const ServerAccount account = serverAccount().value_or(ServerAccount{});
    // The cluster is made as the server's user with a fixed superuser, UTF-8 and the C.UTF-8
    // locale. Logins are trusted until pg_hba.conf is rewritten below. --no-sync skips flushing
    // the new files to disk.
    const ProgramResult initdb = runProgram(
        serverProgram(bin, u"initdb"_s),
        {u"-D"_s, dataDirectory(), u"-U"_s, superUser(), u"-E"_s, u"UTF8"_s, u"--locale=C.UTF-8"_s, u"-A"_s,
         u"trust"_s, u"--no-sync"_s, u"--no-instructions"_s},
        account, root, programTimeoutMs);
    if (!initdb.ok) {
        fail(u"initdb failed:\n"_s + lastLines(initdb.errorOutput + u'\n' + initdb.output, 20));
        return false;
    }
    // Socket logins are trusted; TCP logins from this machine need a password.
    const QString hbaPath = dataDirectory() + u"/pg_hba.conf"_s;
    // QSaveFile replaces the file with a new one owned by the writing user, so the file is handed
    // back to the server's user afterwards.
    QSaveFile hba(hbaPath);
    const QByteArray rules = "local all all trust\n"
                             "host all all 127.0.0.1/32 scram-sha-256\n";
    if (!hba.open(QIODevice::WriteOnly) || hba.write(rules) < 0 || !hba.commit() || !giveTo(hbaPath, account)) {
        fail(u"Cannot write "_s + hbaPath);
        return false;
    }
    return true;
}

bool PostgresTestServer::startServer()
{
    const ServerAccount account = serverAccount().value_or(ServerAccount{});
    const QString log = logFileOf(root);
    for (int attempt = 0; attempt < portAttempts; ++attempt) {
        // A new port is picked on each attempt, because the previous one was found taken.
        tcpPort = freeLocalPort();
        if (tcpPort == 0) {
            fail(u"No free TCP port on 127.0.0.1 for the PostgreSQL server."_s);
            return false;
        }
        // The old log is removed, so logTail shows only this attempt and an old "Address already
        // in use" is not seen again.
        QFile::remove(log);
        QString options = u"-k '%1' -p %2 -c listen_addresses=127.0.0.1"_s.arg(socketDirectory()).arg(tcpPort);
        // With Throwaway durability the server skips flushing to disk, which is faster but can
        // lose data if the machine crashes.
        if (durability == Durability::Throwaway)
            options += u" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"_s;
        // -w waits up to 60 seconds for the server to accept connections. The socket file in the
        // socket folder carries the same port number as TCP.
        const ProgramResult pgCtl = runProgram(serverProgram(bin, u"pg_ctl"_s),
                                               {u"-D"_s, dataDirectory(), u"-l"_s, log, u"-w"_s, u"-t"_s, u"60"_s,
                                                u"-o"_s, options, u"start"_s},
                                               account, root, programTimeoutMs);
        if (pgCtl.ok)
            return true;
        const QString tail = logTail(log);
        // Another program took the port between the check and the start.
        if (tail.contains(u"Address already in use"_s))
            continue;
        // The server is stopped at once in case it partly started, so the folder can then be
        // removed.
        stopServerIn(bin, root, account, u"immediate"_s);
        fail(u"The PostgreSQL server did not start:\n"_s + lastLines(pgCtl.errorOutput, 5) + u"\nServer log:\n"_s
             + tail);
        return false;
    }
    fail(u"The PostgreSQL server found no free port in %1 attempts:\n"_s.arg(portAttempts) + logTail(log));
    return false;
}

bool PostgresTestServer::restart()
{
    if (!running)
        return false;
    const ServerAccount account = serverAccount().value_or(ServerAccount{});
    // pg_ctl restart starts the server again with the options recorded at the last start, so the
    // port and socket folder stay the same.
    const ProgramResult pgCtl = runProgram(serverProgram(bin, u"pg_ctl"_s),
                                           {u"-D"_s, dataDirectory(), u"-l"_s, logFileOf(root), u"-m"_s, u"fast"_s,
                                            u"-w"_s, u"-t"_s, u"60"_s, u"restart"_s},
                                           account, root, programTimeoutMs);
    if (!pgCtl.ok)
        fail(u"The PostgreSQL server did not restart:\n"_s + lastLines(pgCtl.errorOutput, 5) + u"\nServer log:\n"_s
             + logTail(logFileOf(root)));
    return pgCtl.ok;
}

QList<qint64> PostgresTestServer::processIds() const
{
    QList<qint64> ids;
    QFile pidFile(dataDirectory() + u"/postmaster.pid"_s);
    if (!running || !pidFile.open(QIODevice::ReadOnly))
        return ids;
    // The first line of postmaster.pid holds the main server process's ID.
    const qint64 postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toLongLong();
    if (postmaster <= 0)
        return ids;
    ids.append(postmaster);
    // /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold blanks.
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!numeric || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the name, index 1 is field 4, the parent ID. Only direct children of the main
        // process are collected.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == postmaster)
            ids.append(pid);
    }
    return ids;
}

void PostgresTestServer::stop()
{
    if (root.isEmpty())
        return;
    const ServerAccount account = serverAccount().value_or(ServerAccount{});
    // A fast stop is tried first. If it fails, an immediate stop is tried, and the folder is
    // removed either way.
    if (running && !stopServerIn(bin, root, account, u"fast"_s))
        stopServerIn(bin, root, account, u"immediate"_s);
    running = false;
    QDir(root).removeRecursively();
    root.clear();
    tcpPort = 0;
}

PostgresTestServer::SqlResult PostgresTestServer::runSql(const QString &sql, const QString &database) const
{
    if (!running)
        return {false, {}, u"The PostgreSQL test server is not running."_s};
    // The psql next to the server programs is preferred, and /usr/bin/psql is used when there is
    // none.
    QString psql = serverProgram(bin, u"psql"_s);
    if (!QFileInfo(psql).isExecutable())
        psql = u"/usr/bin/psql"_s;
    // psql reads the SQL from standard input as the current user, over the socket, where logins
    // are trusted. -A and -t print bare values. ON_ERROR_STOP makes the first failing statement
    // end psql with a nonzero code, so ok becomes false.
    const ProgramResult result = runProgram(psql,
                                            {u"-X"_s, u"-q"_s, u"-A"_s, u"-t"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s,
                                             u"-h"_s, socketDirectory(), u"-p"_s, QString::number(tcpPort), u"-U"_s,
                                             superUser(), u"-d"_s, database, u"-f"_s, u"-"_s},
                                            ServerAccount{}, root, sqlTimeoutMs, sql);
    QString output = result.output;
    // Trailing newlines are dropped, so a one-value query gives "42" rather than "42\n".
    while (output.endsWith(u'\n'))
        output.chop(1);
    return {result.ok, output, result.errorOutput};
}

namespace {

QString connectionText(const QString &host, quint16 port, const QString &user, const QString &password,
                       const QString &initialCatalog)
{
    QString text = u"Provider=PostgreSQL;Data Source=%1:%2;User ID=%3"_s.arg(host).arg(port).arg(user);
    if (!password.isEmpty())
        text += u";Password="_s + password;
    if (!initialCatalog.isEmpty())
        text += u";Initial Catalog="_s + initialCatalog;
    return text;
}

} // namespace

QString PostgresTestServer::connectionString(const QString &initialCatalog) const
{
    // The host is the socket folder and the user is the superuser with no password, which the
    // trust rule for socket logins allows.
    return connectionText(socketDirectory(), tcpPort, superUser(), {}, initialCatalog);
}

QString PostgresTestServer::tcpConnectionString(const QString &user, const QString &password,
                                                const QString &initialCatalog) const
{
    // TCP logins need a password under the scram-sha-256 rule written by makeCluster.
    return connectionText(u"127.0.0.1"_s, tcpPort, user, password, initialCatalog);
}
