#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "engine/Engine.h"
#include "engine/Services/JsonReadContext.h"

class Vendor;

// The cloud sync of a player's files with the web service, in two steps: the manifest of
// every data file goes to "sync.php", which answers what to upload, download and delete;
// the uploads and the wanted files go to "updown.php", whose reply brings the downloads.
// One sync runs at a time: a sync asked for while one runs starts when it ends.
class SyncUserData : public Engine::Component {
    TAVRIN_COMPONENT(SyncUserData, Engine::Component)
public:
    using OnSyncComplete = std::function<void(bool result, std::optional<std::string> error)>;

    // Synchronises the current player's files (Vendor.myPlayerData).
    void Sync(OnSyncComplete onComplete = {});
    // Synchronises the files of a player who is logging in.
    void Sync(int userId, std::string auth, OnSyncComplete onComplete);

    int SyncRequests() const { return syncRequests; }
    bool IsRunning() const { return running; }
    // The number of errors the web service reported in the last transfer.
    int errors = 0;
    // The player whose files the running (or last) sync handles.
    std::shared_ptr<Kelm::PlayerData> myPlayerData;

private:
    struct Request {
        std::shared_ptr<Kelm::PlayerData> player;  // none: the current player when it starts
        std::vector<OnSyncComplete> callbacks;
    };
    struct FileEntry {
        std::string file;
        std::string dataset;
        std::string b64;
    };

    void Enqueue(Request request);
    void StartNext();
    void StartSync(Request request);
    void OnSyncResponse(bool result, const std::string& data);
    void OnTransferResponse(bool result, const std::string& data);
    void HandlePayload(const Engine::JsonNode& payload);
    void OnFinish(bool result, std::optional<std::string> error);

    // A reply body as a JSON object, else none (logged without the body's text).
    static std::optional<Engine::JsonNode> ReadReplyObject(const std::string& data,
                                                           const char* what);
    // The entries of one list of the sync reply; none when the list is missing or an entry
    // is not an object naming a valid dataset and file.
    static std::optional<std::vector<FileEntry>> ReadEntries(const Engine::JsonNode& reply,
                                                             const char* key);
    std::filesystem::path PlayerFolder() const;
    // True when the local file exists and is not the one the manifest listed: it was saved
    // during the sync, so it is kept (and marked to go up with the next sync).
    bool KeepChangedLocal(const std::filesystem::path& path, const std::string& dataset,
                          const std::string& file) const;
    Vendor* Store() const;
    void ShowIndicator(const std::string& text, bool withAnimation) const;

    int syncRequests = 0;
    bool running = false;
    std::deque<Request> queue;
    std::vector<OnSyncComplete> callbacks;
    std::optional<std::string> syncError;
    // What the manifest of the running sync said of each file (dataset/file -> SHA-1), so a
    // download never replaces a file that changed after it.
    std::map<std::pair<std::string, std::string>, std::string> listed;
    // The files the running sync asked for (dataset, file): a reply writes no others.
    std::set<std::pair<std::string, std::string>> requested;
};
