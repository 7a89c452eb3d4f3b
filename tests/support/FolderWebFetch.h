#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Services/WebFetch.h"

// A transport for tests that serves the files of one folder: an address is answered with
// the file named by the last part of its path ("http://host/api/v1/assets.php?v=1" serves
// the file "assets.php"); a missing file answers 404. HEAD answers the length only. Every
// reply arrives at once, complete.
class FolderWebFetch : public Engine::WebFetch {
public:
    explicit FolderWebFetch(std::filesystem::path folder) : folder(std::move(folder)) {}

    std::shared_ptr<Engine::FetchOperation> Fetch(const Engine::FetchRequest& request) override;

    // Requests per address, GET and HEAD alike.
    int RequestsFor(const std::string& url) const;
    int GetsFor(const std::string& url) const;
    // An address whose GET requests fail with this error text (no reply) while set; HEAD
    // requests still answer.
    std::map<std::string, std::string> failures;
    // Makes every request fail as if there were no network.
    bool offline = false;
    // While set, GET replies made stop half-way (headers and half the bytes in) until Release.
    bool hold = false;
    void Release();

private:
    std::filesystem::path folder;
    std::vector<Engine::FetchRequest> requests;
    std::vector<std::pair<std::shared_ptr<Engine::FetchOperation>, std::vector<std::uint8_t>>> held;
};
