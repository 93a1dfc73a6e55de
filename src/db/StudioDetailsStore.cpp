/*
 * Reads the studio's details and logo and replaces them through the holder. One list of TextColumn
 * entries ties each StudioDetails member to its column and to its INSERT parameter, so loading and
 * saving walk the same list and the parameter names in insertDetailsLines must match it. Each save
 * deletes the old row and inserts the new one inside a single unit of work run by RunUnitOfWork,
 * so a failing insert leaves the old row in place. LogoMimeTypeOf picks the stored type from a
 * file's extension.
 */
#include "StudioDetailsStore.h"

#include "DatabaseAccess.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Two parameter names differ from their columns, :Company for CompanyName and :AdditonalInfo for
// AdditionalInformation; textColumns uses these same spellings.
const QStringList insertDetailsLines{
    u"INSERT INTO PhotoStudioDetails"_s,
    u"(Name, CompanyName, ContactName, Address, City, PostalCode, State, Telephone, Mobile, Fax, Email, HomePage, "
    u"AdditionalInformation, OrderPrintNote, InvoiceNumberPrefix) VALUES (:Name, :Company, :ContactName, :Address, "
    u":City, :PostalCode, :State, :Telephone, :Mobile, :Fax, :Email, :HomePage, :AdditonalInfo, :OrderPrintNote, "
    u":InvoiceNumberPrefix)"_s};

const QStringList insertLogoLines{u"INSERT INTO PhotoStudioLogo"_s,
                                  u"(Picture, MIMEType) VALUES (:Picture, :MIMEType)"_s};

// The text columns with the parameter that carries each.
struct TextColumn {
    QString column;
    QString parameter;
    // Pointer to the member that loadDetails writes and saveDetails reads, so one loop serves both
    // directions.
    QString StudioDetails::*field;
};

const QList<TextColumn> &textColumns()
{
    static const QList<TextColumn> columns{
        {u"Name"_s, u"Name"_s, &StudioDetails::Name},
        {u"CompanyName"_s, u"Company"_s, &StudioDetails::CompanyName},
        {u"ContactName"_s, u"ContactName"_s, &StudioDetails::ContactName},
        {u"Address"_s, u"Address"_s, &StudioDetails::Address},
        {u"City"_s, u"City"_s, &StudioDetails::City},
        {u"PostalCode"_s, u"PostalCode"_s, &StudioDetails::PostalCode},
        {u"State"_s, u"State"_s, &StudioDetails::State},
        {u"Telephone"_s, u"Telephone"_s, &StudioDetails::Telephone},
        {u"Mobile"_s, u"Mobile"_s, &StudioDetails::Mobile},
        {u"Fax"_s, u"Fax"_s, &StudioDetails::Fax},
        {u"Email"_s, u"Email"_s, &StudioDetails::Email},
        {u"HomePage"_s, u"HomePage"_s, &StudioDetails::HomePage},
        {u"AdditionalInformation"_s, u"AdditonalInfo"_s, &StudioDetails::AdditionalInformation},
        {u"OrderPrintNote"_s, u"OrderPrintNote"_s, &StudioDetails::OrderPrintNote},
        {u"InvoiceNumberPrefix"_s, u"InvoiceNumberPrefix"_s, &StudioDetails::InvoiceNumberPrefix},
    };
    return columns;
}

} // namespace

StudioDetailsStore::StudioDetailsStore(DatabaseHolder &holder)
    : m_holder(holder)
{
}

std::optional<StudioDetails> StudioDetailsStore::loadDetails() const
{
    // SELECT * is safe against column order because every value is fetched by column name.
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM PhotoStudioDetails"_s});
    std::optional<StudioDetails> details;
    for (result.first(); !result.eof(); result.next()) {
        // emplace builds a new StudioDetails for every row, so each row overwrites the one before;
        // with no rows, details stays empty.
        details.emplace();
        for (const TextColumn &column : textColumns())
            (*details).*column.field = result.field(column.column).asText();
    }
    return details;
}

void StudioDetailsStore::saveDetails(const StudioDetails &details) const
{
    Parameters values;
    // Parameters are appended in textColumns order, one wideString per column, with empty members
    // sent as empty texts.
    for (const TextColumn &column : textColumns())
        values.append(Parameter::wideString(column.parameter, details.*column.field));
    RunUnitOfWork([&] {
        UnitOfWork unit(m_holder);
        // The DELETE and the INSERT go in one text and one execute, so after a commit the table
        // holds exactly the one new row.
        unit.execute(QStringList{u"DELETE FROM PhotoStudioDetails"_s} + insertDetailsLines, values);
        unit.commit();
    });
}

StudioLogo StudioDetailsStore::loadLogo() const
{
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM PhotoStudioLogo"_s});
    StudioLogo logo;
    for (result.first(); !result.eof(); result.next())
        logo = {result.field(u"Picture"_s).asBytes(), result.field(u"MIMEType"_s).asText()};
    return logo;
}

void StudioDetailsStore::saveLogo(const StudioLogo &logo) const
{
    RunUnitOfWork([&] {
        UnitOfWork unit(m_holder);
        // The delete always runs, so saving an empty logo removes the stored one and inserts
        // nothing.
        unit.execute({u"DELETE FROM PhotoStudioLogo"_s});
        if (!logo.isEmpty()) {
            unit.execute(insertLogoLines, {Parameter::bytes(u"Picture"_s, logo.Picture),
                                           Parameter::wideString(u"MIMEType"_s, logo.MIMEType)});
        }
        unit.commit();
    });
}

QString LogoMimeTypeOf(const QString &fileName)
{
    // suffix() is the text after the last dot, so "studio.final.Jpg" gives JPG; a name without a
    // dot gives an empty suffix and therefore an empty type.
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    if (extension == u"JPG" || extension == u"JPEG")
        return u"image/jpeg"_s;
    if (extension == u"BMP")
        return u"image/bitmap"_s;
    if (extension == u"PNG")
        return u"image/png"_s;
    if (extension == u"GIF")
        return u"image/gif"_s;
    return {};
}
