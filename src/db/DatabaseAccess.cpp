#include "DatabaseAccess.h"

#include "DatabaseSettings.h"
#include "app/shell/BusyCursor.h"
#include "app/shell/MessageBox.h"

using namespace Qt::Literals::StringLiterals;

namespace {

DatabaseSettingsSource &settings()
{
    DatabaseSettingsSource *source = databaseSettings();
    if (!source)
        throw DatabaseError(u"The database settings are not available yet."_s);
    return *source;
}

} // namespace

DatabaseHolder::DatabaseHolder(EmbeddedServer &server)
    : m_connection(server)
{
}

void DatabaseHolder::setConnectionString(const QString &connectionString)
{
    if (connectionString != m_connectionString)
        m_connection.close();
    m_connectionString = connectionString;
}

void DatabaseHolder::setStatementText(const QStringList &lines)
{
    m_statementActive = false;
    m_lines = lines;
}

ResultSet DatabaseHolder::run(const Parameters &parameters)
{
    if (!m_connection.isOpen())
        m_connection.open(m_connectionString);
    m_statementActive = true;
    return m_connection.execute(m_lines.join(u"\r\n"_s), parameters);
}

void DatabaseHolder::execute(const Parameters &parameters)
{
    run(parameters);
    m_statementActive = false;
}

QueryResult DatabaseHolder::open(const Parameters &parameters)
{
    QueryResult result(run(parameters));
    return result;
}

void DatabaseHolder::openConnection()
{
    m_connection.open(m_connectionString);
}

void DatabaseHolder::close()
{
    closeStatement();
    closeConnection();
}

class DatabaseFrame::CursorGuard : public BusyCursor {};

DatabaseFrame::DatabaseFrame(DatabaseHolder &holder)
    : m_cursor(std::make_unique<CursorGuard>()), m_holder(holder)
{
    m_holder.close();
    m_holder.setConnectionString(settings().connectionString());
}

DatabaseFrame::DatabaseFrame(DatabaseHolder &holder, const QString &databaseName)
    : DatabaseFrame(holder)
{
    m_databaseName = databaseName;
}

DatabaseFrame::~DatabaseFrame()
{
    m_holder.close();
}

QStringList DatabaseFrame::withUseLine(const QStringList &lines) const
{
    const QString name = m_databaseName ? *m_databaseName : settings().databaseName();
    QStringList text{u"USE "_s + name + u";"_s};
    text += lines;
    return text;
}

void DatabaseFrame::prepare(const QStringList &text)
{
    m_holder.closeStatement();
    m_holder.setStatementText(text);
}

void DatabaseFrame::execute(const QStringList &lines, const Parameters &parameters)
{
    prepare(withUseLine(lines));
    m_holder.execute(parameters);
}

QueryResult DatabaseFrame::open(const QStringList &lines, const Parameters &parameters)
{
    prepare(withUseLine(lines));
    QueryResult result = m_holder.open(parameters);
    m_holder.closeStatement();
    return result;
}

void DatabaseFrame::executeWithoutUse(const QStringList &lines, const Parameters &parameters)
{
    prepare(lines);
    m_holder.execute(parameters);
}

qint32 DatabaseFrame::findInsertedIdentity(const QString &table, const QStringList &conditions,
                                           const Parameters &parameters, const QString &identityColumn)
{
    QueryResult result = open({u"SELECT * FROM "_s + table + u" WHERE "_s + conditions.join(u" AND "_s)}, parameters);
    qint32 identity = 0;
    for (result.first(); !result.eof(); result.next())
        identity = result.field(identityColumn).asInteger();
    return identity;
}

void ExecuteStatement(DatabaseHolder &holder, const QStringList &lines, const Parameters &parameters)
{
    DatabaseFrame frame(holder);
    frame.execute(lines, parameters);
}

QueryResult OpenQuery(DatabaseHolder &holder, const QStringList &lines, const Parameters &parameters)
{
    DatabaseFrame frame(holder);
    return frame.open(lines, parameters);
}

qint32 FindInsertedIdentity(DatabaseHolder &holder, const QString &table, const QStringList &conditions,
                            const Parameters &parameters, const QString &identityColumn)
{
    DatabaseFrame frame(holder);
    return frame.findInsertedIdentity(table, conditions, parameters, identityColumn);
}

void TestConnection(DatabaseHolder &holder, const QString &connectionString, QWidget *parent)
{
    QString error;
    {
        BusyCursor cursor;
        holder.close();
        holder.setConnectionString(connectionString);
        try {
            holder.openConnection();
        } catch (const DatabaseError &e) {
            error = e.message();
        }
        holder.close();
    }
    if (error.isNull())
        MessageBox::information(parent, u"Connection successful."_s);
    else
        MessageBox::error(parent, u"Error connecting: "_s + error);
}

void TestConnection(const QString &connectionString, QWidget *parent)
{
    DatabaseHolder holder;
    TestConnection(holder, connectionString, parent);
}

void ProbeDatabaseAtStartup()
{
    DatabaseHolder holder;
    OpenQuery(holder, {u"SELECT * FROM Items ORDER BY ItemNo"_s});
}
