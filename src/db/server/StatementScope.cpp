/*
 * Sets the savepoint kv_statement when constructed and releases it in keep(); otherwise the
 * destructor rolls back to it and then releases it.
 */
#include "StatementScope.h"

#include "SqliteDatabase.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString savepoint = u"kv_statement"_s;
}

StatementScope::StatementScope(SqliteDatabase &database, const StatementContext &context)
    : m_database(database), m_context(context)
{
    const int rc = m_database.tryRun(u"SAVEPOINT "_s + savepoint);
    if (rc != SQLITE_OK)
        ThrowStatementError(m_database, rc, m_context);
    m_open = true;
}

StatementScope::~StatementScope()
{
    // A failed keep() leaves m_open set, so its work is undone here. Out of a transaction, no
    // savepoint is left to undo.
    if (!m_open || !m_database.inTransaction())
        return;
    // ROLLBACK TO leaves the savepoint in place, so RELEASE must follow it.
    m_database.tryRun(u"ROLLBACK TO "_s + savepoint);
    m_database.tryRun(u"RELEASE "_s + savepoint);
}

void StatementScope::keep()
{
    const int rc = m_database.tryRun(u"RELEASE "_s + savepoint);
    if (rc != SQLITE_OK)
        ThrowStatementError(m_database, rc, m_context);
    m_open = false;
}
