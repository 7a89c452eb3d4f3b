/*
 * Turns the command line into a filled ServiceOptions, or into nullopt with the reason in error. A
 * first pass looks for --help alone; the second reads the arguments as pairs of name and value,
 * checks numbers against a range and stores them over the defaults. Rules that involve two options
 * wait until the loop is done, so the order in which different options are given does not matter.
 */
#include "tools/webservice/ServiceOptions.h"

#include <algorithm>
#include <limits>

#include "engine/Services/ContentIndex.h"
#include "engine/Services/NumberFormat.h"

namespace WebService {

std::optional<ServiceOptions> ServiceOptions::Parse(const std::vector<std::string>& args,
                                                    std::string& error) {
    ServiceOptions options;
    options.content = Engine::ContentIndex::DefaultRoot();
    options.bundles = TAVRIN_DEFAULT_BUNDLE_DIR;
    // Both bounds are allowed values. A number out of range has already been written to out, so
    // use it only after true. Each range fits the field it ends up in, which keeps the casts below
    // lossless: --port takes 65535 and refuses 65536.
    auto number = [&error](const std::string& name, const std::string& text, std::int64_t low,
                           std::int64_t high, std::int64_t& out) {
        if (!Engine::NumberFormat::TryParseInt64(text, out) || out < low || out > high) {
            error = name + " needs a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high);
            return false;
        }
        return true;
    };
    // Done before any pair is checked, so --help wins over a bad or incomplete command line.
    // Values count too: "--host --help" asks for help.
    for (const std::string& arg : args) {
        if (arg == "--help") {
            options.help = true;
            return options;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before the name is, so an unknown option in last place is reported as lacking a
        // value.
        if (i + 1 >= args.size()) {
            error = "missing value after " + arg;
            return std::nullopt;
        }
        // Steps i past the value, which is taken as it stands even when it looks like an option:
        // "--host --port" makes the host "--port".
        const std::string& value = args[++i];
        std::int64_t n = 0;
        if (arg == "--port") {
            if (!number(arg, value, 0, 65535, n))
                return std::nullopt;
            options.port = static_cast<int>(n);
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--data") {
            options.data = value;
        } else if (arg == "--database") {
            // The message leaves the URL out, since it can carry a password.
            if (!value.starts_with("postgresql://") && !value.starts_with("postgres://")) {
                error = "--database needs a postgresql:// URL";
                return std::nullopt;
            }
            options.database = value;
        } else if (arg == "--content") {
            options.content = value;
        } else if (arg == "--bundles") {
            options.bundles = value;
        } else if (arg == "--static") {
            options.staticFolder = value;
        } else if (arg == "--threads") {
            if (!number(arg, value, 1, 256, n))
                return std::nullopt;
            options.threads = static_cast<int>(n);
        } else if (arg == "--connections") {
            if (!number(arg, value, 8, 4096, n))
                return std::nullopt;
            options.connections = static_cast<int>(n);
        } else if (arg == "--request-timeout") {
            if (!number(arg, value, 1, 600, n))
                return std::nullopt;
            options.requestTimeoutSeconds = static_cast<int>(n);
        } else if (arg == "--key-lifetime") {
            if (!number(arg, value, 1, std::int64_t{3650} * 24 * 3600, n))
                return std::nullopt;
            options.keyLifetimeSeconds = n;
        } else if (arg == "--session-lifetime") {
            if (!number(arg, value, 1, std::int64_t{365} * 24 * 3600, n))
                return std::nullopt;
            options.sessionLifetimeSeconds = n;
        } else if (arg == "--max-body") {
            if (!number(arg, value, 1024, std::numeric_limits<std::int32_t>::max(), n))
                return std::nullopt;
            options.maxBodyBytes = static_cast<std::size_t>(n);
        } else if (arg == "--pbkdf2-iterations") {
            if (!number(arg, value, MinIterations, 10000000, n))
                return std::nullopt;
            options.iterations = static_cast<int>(n);
        } else if (arg == "--reset-password") {
            options.resetPasswordEmail = value;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // With --threads 200 --connections 100 this gives 200 connections, enough for every worker to
    // have a client.
    options.connections = std::max(options.connections, options.threads);
    // Holds for --reset-password as well. An empty --data value counts as not given.
    if (options.data.empty() && options.database.empty()) {
        error = "--data or --database is required";
        return std::nullopt;
    }
    return options;
}

}  // namespace WebService
