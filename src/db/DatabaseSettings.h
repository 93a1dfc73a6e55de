#pragma once

#include "config/ProgramSettings.h"
#include "db/ReferenceListsStore.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class DatabaseHolder;

// The settings the studio keeps in its database - the studio details (with
// the print note and the invoice number prefix), the logo and the three
// reference lists - moved between the database and the program's settings.
//
// Each part is read on its own, so that one failing read does not keep the
// others from being read. A part remembers which database it was read from;
// a part not read from the database in use (the server was down at start,
// another database was chosen since) is never written over that database's
// rows: before it is saved it is read again, and when that fails it is not
// saved at all and the save reports the failure.
class DatabaseSettings {
public:
    enum class Part { StudioDetails, Logo, VATs, PaymentModes, Units };
    static constexpr std::array<Part, 5> Parts{Part::StudioDetails, Part::Logo, Part::VATs, Part::PaymentModes,
                                               Part::Units};

    DatabaseSettings(ProgramSettings &settings, DatabaseHolder &holder);

    // Reads one part into the settings. A table without rows leaves the
    // values in memory as they are (the design values on a new database)
    // and counts as read. Throws DatabaseError; the part is then unchanged.
    void load(Part part);
    // Reads every part, each on its own, and ignores failures.
    void loadEachIgnoringErrors();
    // Reads the parts that are not read from the database in use; failures
    // are ignored. Returns the parts read now.
    QList<Part> loadUnread();
    // Reads every part, each on its own; returns the message of the first
    // failure.
    std::optional<QString> reloadAll();

    // Whether the part's values in memory were read from the database in
    // use (its connection string and name as they are now).
    bool isRead(Part part) const;
    // The part's rows were replaced in the database by what memory holds
    // (a Clear All): it counts as read.
    void markRead(Part part);

    // Saves one reference list; an unread list is read first (see above).
    // Throws DatabaseError when the list could not be read or saved; the
    // table then keeps its rows.
    void saveList(ReferenceList list);
    // Saves the studio details in the same way.
    void saveStudioDetails();
    // Stores `logo` as the studio's logo (an empty one deletes it) and takes
    // it into the settings once it is stored. Throws DatabaseError.
    void saveLogo(const StudioLogo &logo);
    // Empties the list in the database, then in memory.
    void clearList(ReferenceList list);

    // Whether the server answers that the configured database does not
    // exist (a new PostgreSQL server, or a name not created yet). False
    // when the database is there, and when the server cannot be reached or
    // fails otherwise: those failures show when the parts are saved.
    bool databaseIsMissing();

private:
    QString currentSource() const;
    void ensureRead(Part part);
    QStringList listOf(ReferenceList list) const;
    void setList(ReferenceList list, const QStringList &entries);

    ProgramSettings &m_settings;
    DatabaseHolder &m_holder;
    std::array<QString, Parts.size()> m_readFrom;
};

// The part that holds a reference list.
DatabaseSettings::Part PartOf(ReferenceList list);
