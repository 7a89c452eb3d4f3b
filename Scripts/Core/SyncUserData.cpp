/*
 * Keeps a player's data files in step with the web service in two requests. StartSync posts a
 * manifest of the local files; OnSyncResponse carries out the deletions, works out what to send
 * and fetch and posts that, and HandlePayload writes the files that come back. A single sync runs
 * at a time: the player, callbacks, listed hashes and requested files are its shared state, and
 * further requests wait in the queue until OnFinish starts the next one. The hashes taken at the
 * start let later steps notice files that changed meanwhile and leave those alone.
 */
#include "Scripts/Core/SyncUserData.h"

#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/SyncIndicator.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameServerClient.h"
#include "engine/Services/Base64.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/Device.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"
#include "engine/Services/NumberFormat.h"

using Engine::FileSystem;
using Engine::Log;
using Kelm::DataManagement;
namespace fs = std::filesystem;

namespace {

constexpr float RequestTimeout = 10.0f;

// A count of 1 gives no ending; 0 and 2 both give "s", as in "0 files".
std::string Plural(std::int64_t count) {
    return count == 1 ? "" : "s";
}

// Returns the string under the key, or null when the node is not an object, lacks the key or holds
// another type there. The pointer leads into the node, so it is valid only while the node lives
// unchanged.
const std::string* TextOf(const Engine::JsonNode& node, const char* key) {
    if (!node.is_object() || !node.contains(key) || !node[key].is_string())
        return nullptr;
    return &node[key].get_ref<const std::string&>();
}

// Copies the text, so the result may outlive the reply.
std::optional<std::string> ErrorOf(const Engine::JsonNode* reply) {
    if (reply == nullptr)
        return std::nullopt;
    if (const std::string* error = TextOf(*reply, "error"))
        return *error;
    return std::nullopt;
}

}  // namespace

void SyncUserData::Sync(OnSyncComplete onComplete) {
    // Counts requests as they are made, so a request merged into a waiting one, or skipped later,
    // is counted too.
    ++syncRequests;
    Request request;
    if (onComplete)
        request.callbacks.push_back(std::move(onComplete));
    Enqueue(std::move(request));
}

// Syncs an explicitly given player, whose record here carries just the id and the auth text. Such
// a request is not merged with others, because its player is set.
void SyncUserData::Sync(int userId, std::string auth, OnSyncComplete onComplete) {
    ++syncRequests;
    auto player = std::make_shared<Kelm::PlayerData>();
    player->id = userId;
    player->auth = std::move(auth);
    Request request{std::move(player), {}};
    if (onComplete)
        request.callbacks.push_back(std::move(onComplete));
    Enqueue(std::move(request));
}

// Starts the request at once when idle, otherwise merges or queues it. Merging looks at the last
// waiting request alone, which keeps the order: with a default-player sync and then an
// explicit-player sync waiting, a new default-player sync becomes a third entry instead of joining
// the first.
void SyncUserData::Enqueue(Request request) {
    if (running) {
        // A sync of the same player already waiting takes this one's callbacks along.
        if (!queue.empty() && !queue.back().player && !request.player) {
            for (auto& callback : request.callbacks)
                queue.back().callbacks.push_back(std::move(callback));
            return;
        }
        Log::Info("A sync is already running; this one starts when it ends");
        queue.push_back(std::move(request));
        return;
    }
    StartSync(std::move(request));
}

void SyncUserData::StartNext() {
    // StartSync can return without starting anything, for example in offline mode, so the loop
    // goes on until a sync is running or the queue is empty.
    while (!running && !queue.empty()) {
        Request next = std::move(queue.front());
        queue.pop_front();
        StartSync(std::move(next));
    }
}

// Prefers the store on the same game object over the global one. The result can be null, so
// callers check it.
Vendor* SyncUserData::Store() const {
    if (Vendor* own = GetComponent<Vendor>().Get())
        return own;
    return Vendor::Instance();
}

fs::path SyncUserData::PlayerFolder() const {
    return DataManagement::GetUserDataPath(myPlayerData->id);
}

// Tells whether the file on disk differs from what the manifest described, in which case the
// caller must neither overwrite nor delete it. A file that does not exist is not kept. One that
// was not listed has appeared since and is kept.
bool SyncUserData::KeepChangedLocal(const fs::path& path, const std::string& dataset,
                                    const std::string& file) const {
    if (!FileSystem::IsFile(path))
        return false;
    const auto before = listed.find({dataset, file});
    auto current = FileSystem::ReadFile(path);
    // A file that cannot be read gets an empty hash, which does not match a real listed one, so it
    // counts as changed.
    const std::string sha1 = current ? Engine::Digest::Sha1Hex(current.Value()) : "";
    if (before != listed.end() && before->second == sha1)
        return false;
    Log::Warning("Kept the local {} of dataset {}: it changed during the sync", file, dataset);
    // The kept file still has to reach the service, so the store is marked for another sync.
    if (Vendor* vendor = Store())
        vendor->SetToSync();
    return true;
}

void SyncUserData::ShowIndicator(const std::string& text, bool withAnimation) const {
    if (SyncIndicator* helper = SyncIndicator::Instance())
        helper->ShowSyncUI(text, withAnimation);
}

void SyncUserData::StartSync(Request request) {
    Vendor* vendor = Store();
    if (vendor != nullptr && vendor->OfflineMode()) {
        Log::Warning("Skipping sync request as offline mode is enabled.");
        return;
    }
    if (vendor != nullptr && !vendor->DataFolderWritable()) {
        // Nothing that came down could be kept: the service is not asked, and whoever waits
        // learns why.
        Log::Warning("Skipping sync: the data folder cannot be written");
        const std::string why = Vendor::DataFolderNotice();
        for (const OnSyncComplete& callback : request.callbacks) {
            if (callback)
                callback(false, why);
        }
        return;
    }
    std::shared_ptr<Kelm::PlayerData> player = request.player;
    // A request without a player takes the store's player now, not the one at the time of the Sync
    // call, which may have been queued a while.
    if (!player && vendor != nullptr)
        player = vendor->myPlayerData;
    if (!player)
        return;
    // From here on Enqueue holds back further requests. Only OnFinish resets this, so every way
    // out of the later steps has to go through it or the queue stops moving.
    running = true;
    myPlayerData = std::move(player);
    callbacks = std::move(request.callbacks);
    syncError.reset();
    errors = 0;
    // Written out before hashing, so that the manifest describes the files with pending changes
    // included.
    if (vendor != nullptr)
        vendor->FlushDataFiles();
    Kelm::DataFileHashes* hashes = vendor != nullptr ? vendor->dataFileHashes.get() : nullptr;
    const std::string manifest = DataManagement::MakeManifest(myPlayerData->id, hashes);
    // Both sets belong to one sync; entries left from the previous player or run would make the
    // later comparisons wrong.
    listed.clear();
    requested.clear();
    for (const auto& [dataset, files] : DataManagement::GetManifest(myPlayerData->id, hashes)) {
        // Remembers each file's hash as of this moment, for KeepChangedLocal to compare against
        // once replies arrive.
        for (const auto& [file, info] : files)
            listed[{dataset, file}] = info.sha1;
    }
    ShowIndicator("Syncing", true);
    WebForm form = {{"auth", myPlayerData->auth},
                    {"udid", Engine::Device::Instance().UniqueId()},
                    {"utc", Engine::DateTime::UtcNow().ToString("O")},
                    {"manifest", manifest},
                    {"version", Engine::NumberFormat::RoundTrip(Vendor::Version())}};
    // The routine's callback holds a handle instead of this, so a reply that arrives after the
    // component is gone is dropped.
    Engine::Handle<SyncUserData> self = SelfAs<SyncUserData>();
    StartRoutine(GameServerClient::PostURL(
        Vendor::CurrentHost() + "/api/v1/sync.php", std::move(form),
        [self](bool result, std::int64_t, std::string data) {
            if (SyncUserData* sync = self.Get())
                sync->OnSyncResponse(result, data);
        },
        RequestTimeout));
}

// Gives the parsed reply only when it is a JSON object, which lets callers look up keys without
// checking the type again. The label is used for the log alone.
std::optional<Engine::JsonNode> SyncUserData::ReadReplyObject(const std::string& data,
                                                              const char* what) {
    // The reply's text is not logged: only what kind of reply it was.
    if (data.empty()) {
        Log::Error("The {} reply is empty", what);
        return std::nullopt;
    }
    auto parsed = Engine::Json::Parse(data);
    if (!parsed) {
        Log::Error("The {} reply is not JSON ({} bytes)", what, data.size());
        return std::nullopt;
    }
    if (!parsed.Value().is_object()) {
        Log::Error("The {} reply is not a JSON object ({} bytes)", what, data.size());
        return std::nullopt;
    }
    return std::move(parsed).Value();
}

// Reads one list of the reply, all or nothing. An absent list, or a value that is not an array,
// gives nullopt, which the caller treats as failure; an empty array gives an empty vector, which
// simply means no work.
std::optional<std::vector<SyncUserData::FileEntry>> SyncUserData::ReadEntries(
    const Engine::JsonNode& reply, const char* key) {
    if (!reply.contains(key) || !reply[key].is_array())
        return std::nullopt;
    std::vector<FileEntry> entries;
    for (const Engine::JsonNode& node : reply[key]) {
        const std::string* file = TextOf(node, "file");
        const std::string* dataset = TextOf(node, "dataset");
        // Both names become parts of a path under the player's folder, so they are validated
        // before anything uses them.
        if (file == nullptr || dataset == nullptr || !DataManagement::IsValidFileName(*file) ||
            !DataManagement::IsValidDataset(*dataset)) {
            Log::Error("The sync reply's \"{}\" list has an entry that is not a valid file", key);
            return std::nullopt;
        }
        const std::string* b64 = TextOf(node, "b64");
        entries.push_back(FileEntry{*file, *dataset, b64 != nullptr ? *b64 : std::string()});
    }
    return entries;
}

void SyncUserData::OnSyncResponse(bool result, const std::string& data) {
    const auto reply = ReadReplyObject(data, "sync");
    if (!reply) {
        OnFinish(false, "Could not parse result");
        return;
    }
    // Kept for the whole sync: OnTransferResponse passes it on too if the second request fails.
    syncError = ErrorOf(&*reply);
    if (!result) {
        Log::Error("{}", syncError.value_or("Could not sync."));
        OnFinish(false, syncError);
        return;
    }
    // Every entry is checked before any file is touched: a bad one refuses the whole reply.
    auto uploads = ReadEntries(*reply, "upload");
    const auto downloads = ReadEntries(*reply, "download");
    const auto deletes = ReadEntries(*reply, "delete");
    if (!uploads || !downloads || !deletes) {
        Log::Error("{}", syncError.value_or("Could not sync."));
        OnFinish(false, syncError);
        return;
    }

    const fs::path folder = PlayerFolder();
    std::vector<FileEntry> toSend;
    // Fills in the content from disk as it is now, which may be newer than the manifest. Entries
    // with nothing to send are left out, so toSend can be shorter than the service's list.
    for (FileEntry& upload : *uploads) {
        const fs::path path = folder / upload.dataset / upload.file;
        if (auto bytes = FileSystem::ReadFile(path)) {
            upload.b64 = Engine::Base64::Encode(bytes.Value());
        } else {
            Log::Error("Could not read file {}", path.string());
        }
        if (upload.b64.empty()) {
            Log::Warning("Not uploading {} of dataset {}: it has no content to send", upload.file,
                         upload.dataset);
            continue;
        }
        toSend.push_back(std::move(upload));
    }
    for (const FileEntry& remove : *deletes) {
        const fs::path path = folder / remove.dataset / remove.file;
        // A file edited since the manifest was made survives the deletion.
        if (KeepChangedLocal(path, remove.dataset, remove.file))
            continue;
        if (FileSystem::IsFile(path)) {
            // A failed deletion is logged and the loop goes on; it does not fail the sync.
            if (auto deleted = FileSystem::DeleteFile(path); !deleted) {
                Log::Error("Could not delete {}: {}", path.string(), deleted.Error());
                continue;
            }
            Log::Info("Deleted file {} from dataset {}", remove.file, remove.dataset);
        } else {
            Log::Warning(
                "Could not delete file {} from dataset {} since it doesn't exist locally "
                "(shouldn't see this warning)",
                remove.file, remove.dataset);
        }
    }
    // Nothing changed to send and nothing wanted: no transfer at all.
    if (downloads->empty() && toSend.empty()) {
        Log::Info("Already up to date");
        OnFinish(true, std::nullopt);
        return;
    }

    Engine::JsonNode uploadList = Engine::JsonNode::array();
    for (const FileEntry& upload : toSend) {
        uploadList.push_back(
            {{"file", upload.file}, {"dataset", upload.dataset}, {"b64", upload.b64}});
    }
    Engine::JsonNode downloadList = Engine::JsonNode::array();
    for (const FileEntry& download : *downloads) {
        downloadList.push_back({{"file", download.file}, {"dataset", download.dataset}});
        // Records what is being asked for; HandlePayload accepts only these pairs of dataset and
        // file.
        requested.emplace(download.dataset, download.file);
    }
    const std::size_t n = toSend.size();
    const std::size_t m = downloads->size();
    Log::Info("*SYNC* Uploading {} file(s). Downloading {} file(s)", n, m);
    // Two downloads and one upload give "Downloading 2 files", a line break and "Uploading 1
    // file"; a direction with no files is left out.
    std::string text;
    if (m > 0)
        text += "Downloading " + std::to_string(m) + " file" + Plural(m) + "\n";
    if (n > 0)
        text += "Uploading " + std::to_string(n) + " file" + Plural(n);
    ShowIndicator(text, false);

    // Both lists are sent as JSON text inside form fields, and an empty one goes as an empty
    // array.
    WebForm form = {{"auth", myPlayerData->auth},
                    {"udid", Engine::Device::Instance().UniqueId()},
                    {"uploads", Engine::Json::Dump(uploadList)},
                    {"downloads", Engine::Json::Dump(downloadList)}};
    Engine::Handle<SyncUserData> self = SelfAs<SyncUserData>();
    StartRoutine(GameServerClient::PostURL(
        Vendor::CurrentHost() + "/api/v1/updown.php", std::move(form),
        [self](bool result, std::int64_t, std::string data) {
            if (SyncUserData* sync = self.Get())
                sync->OnTransferResponse(result, data);
        },
        RequestTimeout,
        [](std::uint64_t received, std::uint64_t expected) {
            SyncIndicator* helper = SyncIndicator::Instance();
            // An expected size of 0 would divide by zero, so no progress is shown then. 512 of
            // 2048 bytes gives 0.25.
            if (helper != nullptr && expected > 0)
                helper->UpdateSyncProgress(static_cast<float>(static_cast<double>(received) /
                                                              static_cast<double>(expected)));
        }));
}

void SyncUserData::OnTransferResponse(bool result, const std::string& data) {
    // The body is parsed only after a successful request, so a failed one and an unreadable reply
    // end the same way.
    const auto reply = result ? ReadReplyObject(data, "transfer") : std::nullopt;
    if (!reply) {
        Log::Error("Could not download/upload.");
        OnFinish(false, syncError);
        return;
    }
    if (reply->contains("errors") && (*reply)["errors"].is_array()) {
        // Reported errors do not stop the sync: the payload is still handled, and the count
        // appears in the closing message of OnFinish. The log text is cut at 2000 characters.
        errors = static_cast<int>((*reply)["errors"].size());
        if (errors > 0)
            Log::Error("The web service reported {} error{}: {}", errors, Plural(errors),
                       Engine::Json::Dump((*reply)["errors"]).substr(0, 2000));
    }
    // One lasting empty array stands in for an absent payload, so that both choices below are
    // references and the payload is not copied.
    static const Engine::JsonNode none = Engine::JsonNode::array();
    HandlePayload(reply->contains("payload") ? (*reply)["payload"] : none);
}

void SyncUserData::HandlePayload(const Engine::JsonNode& payload) {
    Vendor* vendor = Store();
    // Files are loaded into the running game only if the store has finished its own load and still
    // holds the player being synced. Otherwise they are just written to disk, so one player's
    // records do not enter another's session.
    const bool loadNow = vendor != nullptr && vendor->loadedAllDataFiles && vendor->myPlayerData &&
                         vendor->myPlayerData->id == myPlayerData->id;
    const fs::path folder = PlayerFolder();
    if (payload.is_array()) {
        for (const Engine::JsonNode& element : payload) {
            const std::string* file = TextOf(element, "file");
            const std::string* dataset = TextOf(element, "dataset");
            const std::string* b64 = TextOf(element, "b64");
            // Each element is judged on its own: a bad one is skipped and the rest still arrive,
            // unlike the lists of the first reply, where one bad entry refuses everything.
            if (file == nullptr || file->empty()) {
                Log::Info("Skipping null downloaded file name");
                continue;
            }
            if (dataset == nullptr || dataset->empty()) {
                Log::Info("Skipping null downloaded data set on file {}", *file);
                continue;
            }
            if (b64 == nullptr) {
                Log::Info("Skipping null downloaded file b64 contents on file {}", *file);
                continue;
            }
            // The names are checked again because this is a separate reply, and they are about to
            // form a path.
            if (!DataManagement::IsValidDataset(*dataset)) {
                Log::Warning("Ignoring invalid dataset {}.", *dataset);
                continue;
            }
            if (!DataManagement::IsValidFileName(*file)) {
                Log::Warning("Ignoring the downloaded file with an invalid name {:?}", *file);
                continue;
            }
            if (!requested.contains({*dataset, *file})) {
                Log::Warning("Ignoring {} of dataset {}: it was not asked for", *file, *dataset);
                continue;
            }
            const auto bytes = Engine::Base64::Decode(*b64);
            if (!bytes) {
                Log::Warning("Ignoring {} of dataset {}: its content is not valid Base64", *file,
                             *dataset);
                continue;
            }
            // Each dataset is a folder of its own under the player's folder.
            const fs::path dir = folder / *dataset;
            const fs::path path = dir / *file;
            // A file saved after the manifest was made is newer than this copy.
            if (KeepChangedLocal(path, *dataset, *file))
                continue;
            if (auto made = FileSystem::CreateDirectories(dir); !made) {
                Log::Error("Could not create {}: {}", dir.string(), made.Error());
                continue;
            }
            if (auto written = FileSystem::WriteFile(path, *bytes); !written) {
                Log::Error("Could not write {}: {}", path.string(), written.Error());
                continue;
            }
            // The copy keeps the time of its last change, so that every device compares the
            // same times.
            if (element.contains("mtime") && element["mtime"].is_number_integer())
                FileSystem::SetLastWriteUnixSeconds(path, element["mtime"].get<std::int64_t>());
            Log::Info("Downloaded {} to dataset {}", *file, *dataset);
            // Comes after the write, since the store is given names rather than content.
            if (loadNow)
                vendor->LoadDataFile(*file, *dataset);
        }
    }
    // Skipped or unwritten files do not turn the result into a failure, and they are not part of
    // the error count.
    OnFinish(true, std::nullopt);
}

void SyncUserData::OnFinish(bool result, std::optional<std::string> error) {
    // Moved out first, so the member is empty while the callbacks run and each of them is called
    // once.
    std::vector<OnSyncComplete> done = std::move(callbacks);
    callbacks.clear();
    for (const OnSyncComplete& callback : done) {
        if (callback)
            callback(result, error);
    }
    // The error count matters only for a successful result: with errors at 2 the text is "Sync
    // complete (2 errors)".
    if (SyncIndicator* helper = SyncIndicator::Instance()) {
        std::string text = "Sync complete";
        if (!result)
            text = "Sync failed";
        else if (errors > 0)
            text = "Sync complete (" + std::to_string(errors) + " error" + Plural(errors) + ")";
        helper->UpdateSyncMessage(text);
        helper->HideSyncUI();
    }
    gameObject->SendMessage("OnSynced");
    // Cleared only after the callbacks and the message, so a Sync called from one of them is
    // queued instead of replacing the player and state of this run. StartNext then picks it up.
    running = false;
    StartNext();
}

TAVRIN_REGISTER_COMPONENT(SyncUserData);
