/*
 * Answers web requests from a folder on disk and records each one, so a test can count them
 * afterwards. Fetch settles an operation before returning it, except for a GET made while `hold`
 * is set: that one is parked half done until Release completes it.
 */
#include "support/FolderWebFetch.h"

#include <algorithm>

#include "engine/Services/FileSystem.h"

std::shared_ptr<Engine::FetchOperation> FolderWebFetch::Fetch(const Engine::FetchRequest& request) {
    requests.push_back(request);
    auto operation = std::make_shared<Engine::FetchOperation>();
    if (offline) {
        operation->Fail(0, "Cannot connect to destination host");
        return operation;
    }
    // Looked up by the full address, query included, and only after `offline`, which wins over it.
    if (auto failure = failures.find(request.url);
        failure != failures.end() && request.method == Engine::FetchMethod::Get) {
        operation->Fail(0, failure->second);
        return operation;
    }
    // The query goes first, or a slash inside it would be taken for the last one of the path.
    // Without a '?' or a '/', the whole text is kept.
    std::string path = request.url.substr(0, request.url.find('?'));
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto file = Engine::FileSystem::ChildPath(folder, name);
    auto bytes = file && Engine::FileSystem::IsFile(*file)
                     ? Engine::FileSystem::ReadFile(*file)
                     : Engine::Result<std::vector<std::uint8_t>>::Failure("missing");
    if (!bytes) {
        operation->Fail(404, "HTTP/1.1 404 Not Found");
        return operation;
    }
    if (bytes.Value().size() > request.maxBytes) {
        operation->Fail(200, "the reply is larger than the request allows");
        return operation;
    }
    operation->status = 200;
    // The full length is given even for HEAD and held replies, so a held reply of 10 bytes shows
    // 10 here and 5 received.
    operation->headers["content-length"] = std::to_string(bytes.Value().size());
    if (hold && request.method == Engine::FetchMethod::Get) {
        operation->bytesReceived = bytes.Value().size() / 2;
        operation->progress = 0.5f;
        held.emplace_back(operation, std::move(bytes).Value());
        return operation;
    }
    if (request.method == Engine::FetchMethod::Get) {
        operation->bytesReceived = bytes.Value().size();
        operation->body = std::move(bytes).Value();
    }
    operation->progress = 1.0f;
    operation->isDone = true;
    return operation;
}

void FolderWebFetch::Release() {
    hold = false;
    // The caller shares these operations, so it sees its own one complete; isDone is set after the
    // body is in place.
    for (auto& [operation, bytes] : held) {
        operation->bytesReceived = bytes.size();
        operation->body = std::move(bytes);
        operation->progress = 1.0f;
        operation->isDone = true;
    }
    held.clear();
}

int FolderWebFetch::RequestsFor(const std::string& url) const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const auto& r) { return r.url == url; }));
}

int FolderWebFetch::GetsFor(const std::string& url) const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& r) {
        return r.url == url && r.method == Engine::FetchMethod::Get;
    }));
}
