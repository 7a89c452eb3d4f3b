#pragma once

#include <string>
#include <vector>

// Where a service under test keeps its data. Without TAVRIN_TEST_POSTGRESQL that is SQLite in
// its data folder; with it (the base URL of a PostgreSQL server, "postgresql://USER:PASS@HOST:
// PORT", as tests/web/with-postgresql.sh sets it) each call makes a fresh database there.
namespace TestDatabase {

bool OnPostgres();
// The service options of a fresh database: {"--database", URL}, or none for SQLite.
std::vector<std::string> FreshArgs();

}  // namespace TestDatabase
