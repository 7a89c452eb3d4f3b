#include "web/TestDatabase.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace TestDatabase {

namespace {

const char* ServerUrl() {
    const char* url = std::getenv("TAVRIN_TEST_POSTGRESQL");
    return url != nullptr && *url != '\0' ? url : nullptr;
}

}  // namespace

bool OnPostgres() {
    return ServerUrl() != nullptr;
}

std::vector<std::string> FreshArgs() {
    const char* server = ServerUrl();
    if (server == nullptr)
        return {};
    static std::atomic<int> made{0};
    const std::string name = "test_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    PGconn* connection = PQconnectdb((std::string(server) + "/postgres").c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("the test's PostgreSQL server: " + message);
    }
    // The name is made here from digits alone, so it can stand in the statement as it is.
    PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
    const bool created = PQresultStatus(result) == PGRES_COMMAND_OK;
    const std::string message = PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    if (!created)
        throw std::runtime_error("cannot make a test database: " + message);
    return {"--database", std::string(server) + "/" + name};
}

}  // namespace TestDatabase
