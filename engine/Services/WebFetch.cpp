/*
 * Keeps the process-wide transport behind a mutex and implements the reply helpers that transports
 * and their callers share. Callers take the current transport and poll the operation it returns;
 * before one is installed, that operation has already failed.
 */
#include "engine/Services/WebFetch.h"

#include <mutex>

#include "engine/Services/AsciiText.h"
#include "engine/Services/NumberFormat.h"

namespace Engine {

namespace {

std::mutex transportMutex;

std::shared_ptr<WebFetch>& Transport() {
    // Built on first use, so Current() and Use() work even during static initialization.
    static std::shared_ptr<WebFetch> transport = std::make_shared<UnavailableWebFetch>();
    return transport;
}

}  // namespace

std::optional<std::string> FetchOperation::Header(std::string_view name) const {
    // Stored names are lower case, so lowering the query makes the lookup case-insensitive.
    const auto found = headers.find(AsciiText::ToLower(name));
    if (found == headers.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::int64_t FetchOperation::ContentLength() const {
    const auto text = Header("content-length");
    if (!text) {
        return -1;
    }
    std::int64_t value = -1;
    return NumberFormat::TryParseInt64(*text, value) && value >= 0 ? value : -1;
}

void FetchOperation::Fail(long replyStatus, std::string text) {
    status = replyStatus;
    // An empty error means success, so a failure without text gets a default one.
    error = text.empty() ? "the request failed" : std::move(text);
    isDone = true;
}

std::shared_ptr<WebFetch> WebFetch::Current() {
    std::lock_guard lock(transportMutex);
    return Transport();
}

void WebFetch::Use(std::shared_ptr<WebFetch> transport) {
    std::lock_guard lock(transportMutex);
    // Callers still holding the previous transport keep it alive through their own shared_ptr.
    Transport() = transport ? std::move(transport) : std::make_shared<UnavailableWebFetch>();
}

std::shared_ptr<FetchOperation> UnavailableWebFetch::Fetch(const FetchRequest&) {
    auto operation = std::make_shared<FetchOperation>();
    operation->Fail(0, std::string(Message));
    return operation;
}

}  // namespace Engine
