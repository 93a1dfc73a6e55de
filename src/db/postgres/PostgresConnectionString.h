#pragma once

#include <QString>

// Where a PostgreSQL connection string points, and as whom:
//
//   Provider=PostgreSQL;Data Source=studio-server:5432;User ID=studio;Password=…;Initial Catalog=Kalvora
//   Provider=PostgreSQL;Data Source=localhost;Integrated Security=SSPI
//
// Data Source is a host name or address with an optional ":port" (",port"
// as SQL Server writes it also works), or the folder of the server's local
// socket. Integrated Security logs in as the computer's user (peer
// authentication, or the password in ~/.pgpass).
struct PostgresTarget {
    QString host;
    QString port;
    QString user;
    QString password;
    QString initialCatalog; // empty or "master" for none
    int connectTimeoutSeconds = 15;

    // Tells logins apart for pooling (the password is part of it, and never
    // leaves the program's memory).
    QString loginKey() const;
};

// Whether the string selects the PostgreSQL backend (Provider=PostgreSQL).
bool IsPostgresConnectionString(const QString &connectionString);

// Throws DatabaseError for a malformed string or data source; the message
// never holds the password.
PostgresTarget ParsePostgresConnectionString(const QString &connectionString);
