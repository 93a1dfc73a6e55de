#pragma once

#include <QHash>
#include <QString>

#include <sys/stat.h>

#include <optional>
#include <utility>

// What an instance's catalogue answered, kept while its files stay as they
// were: every connection is opened for one operation and looks its database
// up again, and a lookup is a read transaction on the catalogue.
//
// Any change of the catalogue, by this program copy or another, writes its
// file or its write-ahead log, which changes that file's size or time of
// change. Answers are kept only while the files were last changed more than
// a moment ago, so that a file system that keeps coarse times cannot hide a
// change made in the same tick.
class CatalogueAnswers {
public:
    CatalogueAnswers() = default;
    explicit CatalogueAnswers(const QString &cataloguePath);

    // Whether the catalogue file is there; notes its state. Answers kept
    // from another state are forgotten.
    bool checkFiles();
    // Forgets the answers when this program copy's handle of the catalogue
    // changed rows since they were given (its files are looked at only once
    // in a batch).
    void noteOwnChanges(qint64 changesMade);

    // A database's stored name and file, when kept.
    std::optional<std::pair<QString, QString>> database(const QString &name) const;
    // Keeps a database that the catalogue holds (a missing one is not kept:
    // it may be made in a moment).
    void keepDatabase(const QString &name, const QString &storedName, const QString &file);

    // Whether the catalogue held no creation in progress.
    bool noCreations() const;
    void keepNoCreations();

private:
    struct FileState {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 changedNs = 0;

        bool operator==(const FileState &) const = default;
    };
    static FileState stateOf(const QByteArray &path);
    bool steady() const;

    QByteArray m_path;
    QByteArray m_logPath;
    FileState m_file;
    FileState m_log;
    bool m_steady = false;
    qint64 m_ownChanges = -1;
    bool m_noCreations = false;
    QHash<QString, std::pair<QString, QString>> m_databases; // by the name asked for
};
