/*
 * Keeps the studio details, the logo and three reference lists held in ProgramSettings in step
 * with the database in use. Each part remembers the connection string and database name it was
 * last read from, so switching either makes every part unread again. Loads fill ProgramSettings
 * from the database, and saves write to the database; the list and details saves first load their
 * part when it is unread, and the logo and clear operations mark their part read once the database
 * write succeeds. The loop methods differ only in how they treat a failed part: ignore it, report
 * it as not read, or keep the first message.
 */
#include "DatabaseSettings.h"

#include "DatabaseAccess.h"
#include "StudioDetailsStore.h"
#include "config/ProgramSettings.h"
#include "db/server/ServerErrors.h"

using namespace Qt::Literals::StringLiterals;

namespace {

std::size_t indexOf(DatabaseSettings::Part part)
{
    return static_cast<std::size_t>(part);
}

} // namespace

DatabaseSettings::Part PartOf(ReferenceList list)
{
    // Units is also the result for any value outside the listed cases.
    switch (list) {
    case ReferenceList::VATs:
        return DatabaseSettings::Part::VATs;
    case ReferenceList::PaymentModes:
        return DatabaseSettings::Part::PaymentModes;
    case ReferenceList::Units:
        break;
    }
    return DatabaseSettings::Part::Units;
}

DatabaseSettings::DatabaseSettings(ProgramSettings &settings, DatabaseHolder &holder)
    : m_settings(settings)
    , m_holder(holder)
{
}

QString DatabaseSettings::currentSource() const
{
    // The connection string and database name joined by a newline; both must match for a part to
    // count as read.
    return m_settings.connectionString() + u'\n' + m_settings.databaseName();
}

bool DatabaseSettings::isRead(Part part) const
{
    return m_readFrom[indexOf(part)] == currentSource();
}

void DatabaseSettings::markRead(Part part)
{
    m_readFrom[indexOf(part)] = currentSource();
}

QStringList DatabaseSettings::listOf(ReferenceList list) const
{
    switch (list) {
    case ReferenceList::VATs:
        return m_settings.vatList();
    case ReferenceList::PaymentModes:
        return m_settings.paymentModes();
    case ReferenceList::Units:
        break;
    }
    return m_settings.units();
}

void DatabaseSettings::setList(ReferenceList list, const QStringList &entries)
{
    switch (list) {
    case ReferenceList::VATs:
        m_settings.setVatList(entries);
        return;
    case ReferenceList::PaymentModes:
        m_settings.setPaymentModes(entries);
        return;
    case ReferenceList::Units:
        m_settings.setUnits(entries);
        return;
    }
}

void DatabaseSettings::load(Part part)
{
    // The source is taken before loading and stored only after the load returns, so a part whose
    // load throws stays unread.
    const QString source = currentSource();
    switch (part) {
    case Part::StudioDetails:
        if (const std::optional<StudioDetails> details = StudioDetailsStore(m_holder).loadDetails())
            m_settings.setStudioDetails(*details);
        break;
    case Part::Logo:
        m_settings.setStudioLogo(StudioDetailsStore(m_holder).loadLogo());
        break;
    case Part::VATs:
    case Part::PaymentModes:
    case Part::Units: {
        // Maps the three list parts onto their ReferenceList; Units is the remaining case.
        const ReferenceList list = part == Part::VATs           ? ReferenceList::VATs
                                   : part == Part::PaymentModes ? ReferenceList::PaymentModes
                                                                : ReferenceList::Units;
        const QStringList entries = ReferenceListsStore(m_holder).load(list);
        // An empty list from the database leaves the settings' current list in place.
        if (!entries.isEmpty())
            setList(list, entries);
        break;
    }
    }
    m_readFrom[indexOf(part)] = source;
}

void DatabaseSettings::loadEachIgnoringErrors()
{
    for (Part part : Parts) {
        try {
            load(part);
        } catch (const DatabaseError &) {
            // The part keeps its values and stays unread.
        }
    }
}

QList<DatabaseSettings::Part> DatabaseSettings::loadUnread()
{
    // Only the parts that were unread and loaded without error are returned; parts already read
    // are not loaded again.
    QList<Part> read;
    for (Part part : Parts) {
        if (isRead(part))
            continue;
        try {
            load(part);
            read.append(part);
        } catch (const DatabaseError &) {
            // Tried again at the next save or showing.
        }
    }
    return read;
}

std::optional<QString> DatabaseSettings::reloadAll()
{
    // Every part is loaded even after a failure; only the first failure's message is returned,
    // nullopt when all loads succeed.
    std::optional<QString> firstError;
    for (Part part : Parts) {
        try {
            load(part);
        } catch (const DatabaseError &error) {
            if (!firstError)
                firstError = error.message();
        }
    }
    return firstError;
}

void DatabaseSettings::ensureRead(Part part)
{
    if (!isRead(part))
        load(part);
}

void DatabaseSettings::saveList(ReferenceList list)
{
    // An unread list is loaded first, which replaces the settings' list with the database's unless
    // that is empty, and then the list is saved.
    ensureRead(PartOf(list));
    ReferenceListsStore(m_holder).save(list, listOf(list));
}

void DatabaseSettings::saveStudioDetails()
{
    ensureRead(Part::StudioDetails);
    StudioDetailsStore(m_holder).saveDetails(m_settings.studioDetails());
}

void DatabaseSettings::saveLogo(const StudioLogo &logo)
{
    // The settings take the logo only after the database saved it, and only then is the part
    // marked read.
    StudioDetailsStore(m_holder).saveLogo(logo);
    m_settings.setStudioLogo(logo);
    markRead(Part::Logo);
}

void DatabaseSettings::clearList(ReferenceList list)
{
    // The database is cleared first; when that throws, the settings list and the read state stay
    // as they were.
    ReferenceListsStore(m_holder).clear(list);
    setList(list, {});
    markRead(PartOf(list));
}

bool DatabaseSettings::databaseIsMissing()
{
    try {
        // Queries Units as a probe; only the missing-database message, compared without regard to
        // case, counts as missing, and any other error yields false.
        OpenQuery(m_holder, {u"SELECT * FROM Units"_s});
    } catch (const DatabaseError &error) {
        // PostgreSQL names the database as it stores it, in lower case.
        return error.message().compare(MissingDatabaseMessage(m_settings.databaseName()), Qt::CaseInsensitive) == 0;
    }
    return false;
}
