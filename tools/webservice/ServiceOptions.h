#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace WebService {

// The command line of tavrin-webservice.
struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::filesystem::path data;
    // Set: accounts and files in this PostgreSQL database ("postgresql://…") instead of the
    // SQLite file under data.
    std::string database;
    std::filesystem::path content;
    // The packed downloadable content (a content manifest and its bundle files).
    std::filesystem::path bundles;
    // Files served as they are under "/static/" (load tests compare against them).
    std::optional<std::filesystem::path> staticFolder;
    int iterations = 210000;  // PBKDF2 rounds for new passwords
    // Workers that run requests at once; connections are read by threads of their own, up to
    // this many clients at a time.
    int threads = 8;
    int connections = 256;
    // Each client has this long for its request line and headers (its body and the reply get
    // more time by their size); a slower one is cut off.
    int requestTimeoutSeconds = 10;
    // How long an auth key and a web-page session stay valid after they are made.
    std::int64_t keyLifetimeSeconds = std::int64_t{90} * 24 * 3600;
    std::int64_t sessionLifetimeSeconds = std::int64_t{12} * 3600;
    std::size_t maxBodyBytes = std::size_t{256} * 1024 * 1024;
    // Set: reset that account's password (read from standard input) and exit.
    std::optional<std::string> resetPasswordEmail;
    // Set by --help: print the usage and exit; nothing else is read.
    bool help = false;

    static constexpr int MinIterations = 1000;
    static constexpr const char* Usage =
        "usage: tavrin-webservice (--data DIR | --database URL) [--port N] [--host ADDRESS]\n"
        "                         [--content DIR] [--bundles DIR] [--static DIR] [--threads N]\n"
        "                         [--max-body BYTES] [--pbkdf2-iterations N] [--connections N]\n"
        "                         [--request-timeout SECONDS] [--key-lifetime SECONDS]\n"
        "                         [--session-lifetime SECONDS]\n"
        "       tavrin-webservice (--data DIR | --database URL) --reset-password EMAIL\n"
        "                                          (the new password on standard input)\n"
        "       tavrin-webservice --help\n"
        "  --data DIR               accounts and files, in DIR/webservice.sqlite\n"
        "  --database URL           accounts and files in PostgreSQL instead, at a libpq URL\n"
        "                           (postgresql://USER@HOST:PORT/DATABASE); several services\n"
        "                           can share it. Give the password in PGPASSWORD or\n"
        "                           ~/.pgpass rather than in the URL\n"
        "  --port N                 the port on the host (default 8080; 0 picks a free one)\n"
        "  --host ADDRESS           the address listened on (default 127.0.0.1)\n"
        "  --content DIR            the built-in content folder (default TAVRIN_CONTENT_DIR)\n"
        "  --bundles DIR            the packed downloadable content (default the build's\n"
        "                           content-bundles)\n"
        "  --static DIR             files served as they are under /static/\n"
        "  --threads N              requests worked on at once, 1 to 256 (default 8)\n"
        "  --connections N          clients read at once, 8 to 4096 (default 256)\n"
        "  --request-timeout S      seconds a client has for its request line and headers\n"
        "                           (default 10; its body and the reply get more by size)\n"
        "  --key-lifetime S         seconds an auth key stays valid (default 90 days)\n"
        "  --session-lifetime S     seconds a web-page session stays valid (default 12 hours)\n"
        "  --max-body BYTES         the largest request body (default 256 MiB)\n"
        "  --pbkdf2-iterations N    PBKDF2 rounds of new passwords (default 210000)\n"
        "  --reset-password EMAIL   set that account's password and exit\n"
        "environment:\n"
        "  TAVRIN_CONTENT_DIR       the built-in content folder (default the repository's\n"
        "                           content/)\n"
        "  TAVRIN_LOG_QUIET=1       no log output\n"
        "  PGPASSWORD, PGPASSFILE   the PostgreSQL password, as libpq reads them\n";

    // Nullopt (with the reason in error) for a bad command line.
    static std::optional<ServiceOptions> Parse(const std::vector<std::string>& args,
                                               std::string& error);
};

}  // namespace WebService
