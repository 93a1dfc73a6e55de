/*
 * Reads and adds content category names through its own DatabaseHolder; each call runs its own
 * query or statement.
 */
#include "db/ContentCategoriesStore.h"

#include "db/SchemaStatements.h"

using namespace Qt::Literals::StringLiterals;

ContentCategoriesStore::ContentCategoriesStore(const ProgramSettings &settings, EmbeddedServer &server)
    : m_holder(settings, server)
{
}

QStringList ContentCategoriesStore::Categories()
{
    QueryResult result = OpenQuery(m_holder, {u"SELECT * FROM ContentCategories ORDER BY Category"_s});
    QStringList names;
    // Walks the result from the first row to eof, collecting the Category column.
    for (result.first(); !result.eof(); result.next())
        names.append(result.field(u"Category"_s).asText());
    return names;
}

void ContentCategoriesStore::AddCategory(const QString &Name)
{
    ExecuteStatement(m_holder, SchemaStatements::addCategory(), {Parameter::wideString(u"Name"_s, Name)});
}
