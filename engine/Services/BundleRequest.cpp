/*
 * Follows one bundle from request to result. Built from an opened result it is done at once; built
 * from a download it waits until Poll sees the download finish, then puts the bytes through the
 * cache and keeps the outcome. Storing happens inside Poll, so the owner has to keep calling it.
 */
#include "engine/Services/BundleRequest.h"

#include "engine/Services/WebFetch.h"

namespace Engine {

// The download stays null on this path, which is why the accessors below test for it.
BundleRequest::BundleRequest(Result<std::shared_ptr<ContentBundle>> opened) : done(true) {
    if (opened) {
        bundle = std::move(opened).Value();
    } else {
        error = opened.Error();
    }
}

BundleRequest::BundleRequest(std::shared_ptr<FetchOperation> download, BundleCache& cache,
                             std::string url, int version, BundleChecksum expected,
                             std::string label)
    : download(std::move(download)),
      cache(&cache),
      url(std::move(url)),
      version(version),
      expected(std::move(expected)),
      label(std::move(label)) {}

bool BundleRequest::Poll() {
    if (done) {
        return true;
    }
    if (!download || !download->isDone) {
        return false;
    }
    // Set before storing, so later polls return early and the bytes are stored once.
    done = true;
    if (!download->Succeeded()) {
        error = download->error;
        failed = true;
    } else {
        BundleStoreOutcome stored = cache->Store(url, version, download->body, expected, label);
        bundle = std::move(stored.bundle);
        error = std::move(stored.error);
        // A refused bundle leaves this false with the error set; a failed fetch or cache write
        // makes it true.
        failed = stored.writeFailed;
    }
    // The bytes live on in the cache; the reply's copy is not needed any more.
    download->body = {};
    return true;
}

float BundleRequest::Progress() const {
    if (!download) {
        return done ? 1.0f : 0.0f;
    }
    return download->progress;
}

std::uint64_t BundleRequest::BytesReceived() const {
    return download ? download->bytesReceived : 0;
}

std::int64_t BundleRequest::ContentLength() const {
    return download ? download->ContentLength() : -1;
}

// The shared empty map gives the returned reference something lasting to point at when there is no
// download.
const std::map<std::string, std::string>& BundleRequest::Headers() const {
    static const std::map<std::string, std::string> none;
    return download ? download->headers : none;
}

}  // namespace Engine
