// tavrin-webservice: the game's web service on loopback, with its accounts and files in
// SQLite under --data (or PostgreSQL at --database) and the downloadable content of
// --bundles. Prints "listening on http://HOST:PORT" as its first line of output once it
// accepts connections; SIGTERM or SIGINT stop it cleanly.
#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Services/FileSystem.h"
#include "tools/webservice/ApiEndpoints.h"
#include "tools/webservice/ContentEndpoints.h"
#include "tools/webservice/Service.h"
#include "tools/webservice/WebPages.h"

namespace {

using WebService::ServiceOptions;

int ResetPassword(WebService::Service& service, const std::string& email) {
    std::string password;
    if (!std::getline(std::cin, password) || password.size() <= 3 || password.size() > 1024) {
        fmt::print(stderr, "give the new password (4 to 1024 characters) on standard input\n");
        return 1;
    }
    const WebService::PasswordHash hash = service.Users().HashNew(password);
    const bool done = service.Db().InTransaction(true, [&](WebService::Transaction& tx) {
        const auto account = service.Users().FindByEmail(tx, email);
        if (account)
            service.Users().SetPassword(tx, *account, hash);
        return account.has_value();
    });
    if (!done) {
        fmt::print(stderr, "no account has that e-mail address\n");
        return 1;
    }
    fmt::print("The password was reset; every device has to log in again.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        ServiceOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        fmt::print(stderr, "{}\n{}", error, ServiceOptions::Usage);
        return 2;
    }
    if (options->help) {
        fmt::print("{}", ServiceOptions::Usage);
        return 0;
    }
    // Everything the service writes is for its own user alone, whatever the umask it got.
    umask(077);
    if (!options->data.empty()) {
        if (auto made = Engine::FileSystem::CreateDirectories(options->data); !made) {
            fmt::print(stderr, "{}\n", made.Error());
            return 1;
        }
        if (chmod(options->data.c_str(), 0700) != 0) {
            fmt::print(stderr, "cannot make {} private\n", options->data.string());
            return 1;
        }
    }
    // Stop signals are taken by one waiting thread, not by whichever thread they hit.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        WebService::Service service(*options);
        fmt::print(stderr, "storage: {}\n", service.Db().Where().Describe());
        if (options->resetPasswordEmail)
            return ResetPassword(service, *options->resetPasswordEmail);
        WebService::AddApiEndpoints(service);
        WebService::AddWebPages(service);
        auto content = std::make_shared<const WebService::ContentFolder>(options->bundles);
        const int port = service.Bind();
        if (port <= 0) {
            fmt::print(stderr, "could not listen on {} port {}\n", options->host, options->port);
            return 1;
        }
        const std::string base = fmt::format("http://{}:{}", options->host, port);
        WebService::AddContentEndpoints(service, std::move(content), base);
        // Service::Stop also holds for a signal that arrives before the serving loop runs.
        std::thread stopper([&service, stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            service.Stop();
        });
        fmt::print("listening on {}\n", base);
        std::fflush(stdout);
        const bool served = service.Run();
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        fmt::print(stderr, "stopped\n");
        return served ? 0 : 1;
    } catch (const std::exception& e) {
        fmt::print(stderr, "tavrin-webservice: {}\n", e.what());
        return 1;
    }
}
