/*
 * Answers the game's form posts: a handler first checks that its fields are there, then does its
 * database work through InTransaction and returns a JSON Reply. Password hashing, password checks
 * and the parsing of lists stay outside the transactions, so no lock is held while they run. Apart
 * from registration, which makes a new account, work on files takes the account from the auth key
 * within the same transaction. InTransaction may run its work again after a conflict. Uploads go
 * another way: a transfer object is fed the field as it arrives, stores it in batches and builds
 * the reply at the end.
 */
#include "tools/webservice/ApiEndpoints.h"

#include <cmath>

#include "Scripts/Content/Gender.h"
#include "Scripts/Content/PlayerData.h"
#include "engine/Services/AsciiText.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/Json.h"
#include "engine/Services/NumberFormat.h"
#include "tools/webservice/FileStore.h"
#include "tools/webservice/ManifestReader.h"
#include "tools/webservice/Registration.h"
#include "tools/webservice/UploadListParser.h"

namespace WebService {

namespace {

constexpr const char* ExpiredLogin = "Your login has expired. Please log in again.";
// Bounds on what one request may name.
constexpr std::size_t MaxFilesPerRequest = 100000;

// Also the answer to a login that is shut out, so the client cannot tell a refusal without a check
// from a wrong password.
constexpr const char* RefusedLogin = "Incorrect email or password";
// The last second of the year 9999: a file time past it is no time a device could have.
constexpr std::int64_t LatestMtime = 253402300799;

// Dereferences the "auth" field unchecked, so a handler must have passed form.Missing with "auth"
// before calling this.
std::optional<std::int64_t> KeyAccount(Service& service, Transaction& tx, const Form& form) {
    return service.Users().AccountForKey(tx, *form.Find("auth"), Service::Now());
}

Reply MissingField(const std::string& name) {
    return Reply::Error(400, "The form has no field \"" + name + "\"");
}

// Starting from array() makes an empty list go out as [] and not as null.
Engine::JsonNode RefList(const std::vector<FileRef>& refs) {
    Engine::JsonNode list = Engine::JsonNode::array();
    for (const FileRef& ref : refs)
        list.push_back({{"file", ref.file}, {"dataset", ref.dataset}});
    return list;
}

// Parses outside JSON whose key order does not matter: a sorted tree finds and inserts keys
// in logarithmic time, where the order-keeping one searches every key it already has.
std::optional<nlohmann::json> ParseUnordered(const std::string& text) {
    // With exceptions turned off, bad syntax gives a discarded value instead of a throw; that
    // value must not be used as a tree.
    nlohmann::json node = nlohmann::json::parse(text, nullptr, false);
    if (node.is_discarded())
        return std::nullopt;
    return node;
}

// The device's manifest: datasets of files with a whole "mtime" and a lower-case hex "sha1".
std::optional<std::vector<ManifestEntry>> ReadManifest(const std::string& text) {
    return ManifestReader::Read(text, LatestMtime, MaxFilesPerRequest);
}

// A JSON array of objects with text "file" and "dataset".
std::optional<std::vector<FileRef>> ReadFileList(const std::string& text) {
    auto parsed = ParseUnordered(text);
    // The size is checked before any entry is copied; exactly MaxFilesPerRequest entries still
    // pass.
    if (!parsed || !parsed->is_array() || parsed->size() > MaxFilesPerRequest)
        return std::nullopt;
    std::vector<FileRef> refs;
    for (const nlohmann::json& node : *parsed) {
        // The returned pointer leads into the parsed tree, so it holds only while that tree lives.
        // The tests run in this order because indexing a const node by a key it does not have is
        // undefined.
        auto text = [&node](const char* key) -> const std::string* {
            if (!node.is_object() || !node.contains(key) || !node[key].is_string())
                return nullptr;
            return &node[key].get_ref<const std::string&>();
        };
        const std::string* file = text("file");
        const std::string* dataset = text("dataset");
        // One bad entry refuses the whole list, so the caller never works on part of what the
        // client named.
        if (file == nullptr || dataset == nullptr)
            return std::nullopt;
        refs.push_back(FileRef{*dataset, *file});
    }
    return refs;
}

// Two kinds of login share this form. With "isAuth" set to "true" the "password" field carries a
// saved auth key, which is looked up and handed back; otherwise it is a real password, which goes
// through the throttle and the slow check and earns a new key.
Reply Login(Service& service, const Form& form) {
    if (auto missing = form.Missing({"email", "password", "udid", "version"}))
        return MissingField(*missing);
    const std::string& email = *form.Find("email");
    const std::string& password = *form.Find("password");
    const std::string* isAuth = form.Find("isAuth");
    Reply reply;
    if (isAuth != nullptr && *isAuth == "true") {
        return service.Db().InTransaction(false, [&](Transaction& tx) {
            const auto account = service.Users().AccountForKey(tx, password, Service::Now());
            const auto owner = account ? service.Users().EmailOf(tx, *account) : std::nullopt;
            // An unknown or expired key leaves the owner empty, and a live key of another account
            // fails the comparison; both get the same answer. Letter case in the e-mail does not
            // matter.
            if (!owner || !Engine::AsciiText::EqualsIgnoringCase(*owner, email)) {
                reply.body["error"] =
                    "Your saved login is no longer valid. Please log in with "
                    "your password.";
                reply.body["reauthenticate"] = true;
                return reply;
            }
            reply.body = {{"success", true}, {"userId", *account}, {"auth", password}};
            return reply;
        });
    }
    // Shut out after repeated failures: refused with the game's usual text, unchecked.
    const std::string who = Engine::AsciiText::ToLower(email);
    // Failures are counted under the lower-case e-mail, so "Ann@x" and "ann@x" share one count.
    if (!service.Throttle().Allowed(who, form.Address())) {
        reply.body["error"] = RefusedLogin;
        return reply;
    }
    // The slow check runs outside any transaction; the key is written in a short one after it.
    const auto account = service.Users().CheckLogin(service.Db(), email, password);
    if (!account) {
        service.Throttle().Failed(who, form.Address());
        reply.body["error"] = RefusedLogin;
        return reply;
    }
    service.Throttle().Succeeded(who);
    const auto key = service.Db().InTransaction(true, [&](Transaction& tx) {
        return service.Users().IssueKey(tx, *account, *form.Find("udid"), Service::Now());
    });
    reply.body = {{"success", true}, {"userId", *account}, {"auth", key}};
    return reply;
}

// The game servers' check of a player's auth key: the account's id when the key is live and
// belongs to the e-mail, an error otherwise. It takes no password and gives out nothing the
// key's holder does not know already.
Reply CheckKey(Service& service, const Form& form) {
    if (auto missing = form.Missing({"email", "auth"}))
        return MissingField(*missing);
    return service.Db().InTransaction(false, [&](Transaction& tx) {
        const auto account = service.Users().AccountForKey(tx, *form.Find("auth"), Service::Now());
        const auto owner = account ? service.Users().EmailOf(tx, *account) : std::nullopt;
        Reply reply;
        // The owner is empty when the key is not live or its account has no e-mail to read, so
        // this one test covers those cases and a key that belongs to someone else.
        if (!owner || !Engine::AsciiText::EqualsIgnoringCase(*owner, *form.Find("email"))) {
            reply.body["error"] = ExpiredLogin;
            return reply;
        }
        reply.body = {{"success", true}, {"userId", *account}};
        return reply;
    });
}

// Validates the form, hashes the password, then creates the account and its first files in one
// transaction, so a failure on the way leaves neither behind. Errors the player can correct carry
// a "step" next to the message.
Reply Join(Service& service, const Form& form) {
    if (auto missing = form.Missing({"email", "password", "firstName", "lastName", "gender",
                                     "country", "dob", "weight", "height", "ftp"}))
        return MissingField(*missing);
    // The lambda dereferences what it finds, so Check may ask only for names in the list above; a
    // new field must be added there too.
    auto checked = Registration::Check([&form](std::string_view name) { return *form.Find(name); },
                                       service.Seed().Countries());
    if (!checked.error.empty()) {
        Reply reply = Reply::Error(400, checked.error);
        reply.body["step"] = checked.step;
        return reply;
    }
    const PasswordHash password = service.Users().HashNew(checked.account.password);
    return service.Db().InTransaction(true, [&](Transaction& tx) {
        // Looked up in the transaction that inserts. If another registration of the same e-mail
        // causes a conflict and the work is run again, this lookup then finds that account and
        // answers 409.
        if (service.Users().FindByEmail(tx, checked.account.email)) {
            Reply reply = Reply::Error(409, "An account with this email already exists");
            reply.body["step"] = "Email";
            return reply;
        }
        const std::int64_t now = Service::Now();
        const std::int64_t id = service.Users().Create(tx, checked.account, password, now);
        // A copy for each run of the work, leaving the checked profile as it was. The id and
        // joining time must be set before Files builds the seed files from it.
        Kelm::PlayerData profile = checked.profile;
        profile.id = static_cast<int>(id);
        profile.joined = static_cast<int>(now);
        for (const SeedFile& file : service.Seed().Files(profile))
            FileStore::Put(tx, id, FileRef{file.dataset, file.name}, now, file.bytes);
        Reply reply;
        reply.body["success"] = true;
        return reply;
    });
}

// Works in three stages: find the key's account in a short transaction, check the password with no
// transaction open, then delete in a write transaction that looks the key up again.
Reply DeleteAccount(Service& service, const Form& form) {
    if (auto missing = form.Missing({"auth", "udid", "password"}))
        return MissingField(*missing);
    const auto account = service.Db().InTransaction(
        false, [&](Transaction& tx) { return KeyAccount(service, tx, form); });
    if (!account)
        return Reply::Error(401, ExpiredLogin);
    // Counted by account id, as in "account 42", since this form has no e-mail; the count is
    // therefore kept under another name than the one Login uses.
    const std::string who = "account " + std::to_string(*account);
    // Being shut out gives the same text and status as a wrong password.
    if (!service.Throttle().Allowed(who, form.Address()))
        return Reply::Error(403, "Incorrect password");
    const bool right =
        service.Users().CheckPassword(service.Db(), *account, *form.Find("password"));
    if (!right) {
        service.Throttle().Failed(who, form.Address());
        return Reply::Error(403, "Incorrect password");
    }
    service.Throttle().Succeeded(who);
    return service.Db().InTransaction(true, [&](Transaction& tx) {
        // The key may have been revoked while the password was checked.
        if (KeyAccount(service, tx, form) != account)
            return Reply::Error(401, ExpiredLogin);
        // Files and account go in the same transaction, so either both are deleted or both remain.
        FileStore::DeleteAccount(tx, *account);
        service.Users().Delete(tx, *account);
        Reply reply;
        reply.body["success"] = true;
        return reply;
    });
}

Reply DeleteFile(Service& service, const Form& form) {
    if (auto missing = form.Missing({"auth", "udid", "file", "dataset"}))
        return MissingField(*missing);
    const FileRef ref{*form.Find("dataset"), *form.Find("file")};
    // Names are checked before a transaction is opened, so a malformed request costs no database
    // work.
    if (!FileStore::ValidDataset(ref.dataset) || !FileStore::ValidFileName(ref.file))
        return Reply::Error(400, "Invalid file or dataset name");
    return service.Db().InTransaction(true, [&](Transaction& tx) {
        const auto account = KeyAccount(service, tx, form);
        if (!account)
            return Reply::Error(401, ExpiredLogin);
        // The account comes from the key, so the same file name under another account is out of
        // reach.
        FileStore::Delete(tx, *account, ref, Service::Now());
        Reply reply;
        reply.body["success"] = true;
        return reply;
    });
}

// Compares the device's manifest with the stored files and answers what to upload, download and
// delete. It moves no file contents itself; that is the work of the updown.php request.
Reply Sync(Service& service, const Form& form) {
    if (auto missing = form.Missing({"auth", "udid", "utc", "manifest", "version"}))
        return MissingField(*missing);
    const auto manifest = ReadManifest(*form.Find("manifest"));
    if (!manifest)
        return Reply::Error(400, "The manifest could not be read");
    return service.Db().InTransaction(false, [&](Transaction& tx) {
        const auto account = KeyAccount(service, tx, form);
        if (!account)
            return Reply::Error(401, ExpiredLogin);
        const SyncPlan plan = FileStore::Plan(tx, *account, *form.Find("udid"), *manifest);
        Reply reply;
        reply.body["upload"] = RefList(plan.upload);
        reply.body["download"] = RefList(plan.download);
        reply.body["delete"] = RefList(plan.remove);
        return reply;
    });
}

// The uploads of one updown.php request, stored in short transactions of a few files each as
// the body arrives, so that memory holds a few files at a time and never the whole body.
class UpDownTransfer : public StreamedField {
public:
    // The form holds only the fields that came ahead of "uploads", so either value may still be
    // missing here. The parser's callback captures this object, which must therefore stay at one
    // address.
    UpDownTransfer(Service& service, const Form& before)
        : service(service),
          parser(MaxFilesPerRequest, [this](UploadItem&& item) { return Take(std::move(item)); }) {
        if (const std::string* auth = before.Find("auth"))
            this->auth = *auth;
        if (const std::string* udid = before.Find("udid"))
            this->udid = *udid;
    }

    bool Write(std::string_view bytes) override {
        // Feed also fails when Take refuses an item because the key has ended. That case has set
        // expired already and must not be reported as a malformed list.
        if (!parser.Feed(bytes))
            badList = badList || !expired;
        // False tells the caller to stop feeding; the reason stays in the flags for Finish to
        // report.
        return !badList && !expired;
    }

    // Stores what is left in the batch, reads the wanted downloads and reports on the whole
    // request. Batches committed earlier stay stored even when this ends in an error.
    Reply Finish(const Form& form, bool fieldSeen) override {
        // Comes before the field checks, because a transfer cut short by an ended key should be
        // reported as such.
        if (expired)
            return Reply::Error(401, ExpiredLogin);
        if (auto missing = form.Missing({"auth", "udid", "downloads"}))
            return MissingField(*missing);
        if (!fieldSeen)
            return MissingField("uploads");
        const auto downloads = ReadFileList(*form.Find("downloads"));
        if (badList || !parser.Finish() || !downloads)
            return Reply::Error(400, "The lists of files could not be read");
        // Taken from the complete form, which also covers a client that sent these fields after
        // the files.
        auth = *form.Find("auth");
        udid = *form.Find("udid");
        const Service::WorkerSlot slot(service);
        // The write lock is asked for only if uploads remain; a request that just downloads does
        // not need it.
        return service.Db().InTransaction(!batch.empty(), [&](Transaction& tx) {
            const auto account = service.Users().AccountForKey(tx, auth, Service::Now());
            if (!account)
                return Reply::Error(401, ExpiredLogin);
            TransferResult last = FileStore::Transfer(tx, *account, udid, batch, *downloads);
            errors.insert(errors.end(), last.errors.begin(), last.errors.end());
            Reply reply;
            Engine::JsonNode payload = Engine::JsonNode::array();
            for (const TransferItem& item : last.payload) {
                payload.push_back({{"file", item.ref.file},
                                   {"dataset", item.ref.dataset},
                                   {"b64", item.b64},
                                   {"mtime", item.mtime}});
            }
            Engine::JsonNode list = Engine::JsonNode::array();
            for (const TransferError& error : errors) {
                list.push_back({{"file", error.ref.file},
                                {"dataset", error.ref.dataset},
                                {"error", error.error}});
            }
            reply.body["payload"] = std::move(payload);
            reply.body["errors"] = std::move(list);
            return reply;
        });
    }

private:
    // Files stored together in one transaction: up to this many, or this much text.
    static constexpr std::size_t BatchFiles = 64;
    static constexpr std::size_t BatchBytes = std::size_t{4} * 1024 * 1024;

    // Adds one parsed file and stores the batch once either bound is reached. Two files of 3 MiB
    // of text show it: after the first, 3 MiB is under 4 MiB and it waits; after the second, 6 MiB
    // is not, so both are stored together.
    bool Take(UploadItem&& item) {
        // The size must be read before the move on the next line takes the text away.
        batchBytes += item.b64.size();
        batch.push_back(std::move(item));
        // Before the key is known (a client that sends it after the files) they wait whole.
        if (auth.empty() || (batch.size() < BatchFiles && batchBytes < BatchBytes))
            return true;
        return Store();
    }

    // Looks the key up again for each batch, so a key revoked in the middle of a long upload stops
    // the rest.
    bool Store() {
        const Service::WorkerSlot slot(service);
        const bool stored = service.Db().InTransaction(true, [&](Transaction& tx) {
            const auto account = service.Users().AccountForKey(tx, auth, Service::Now());
            if (!account)
                return false;
            TransferResult result = FileStore::Transfer(tx, *account, udid, batch, {});
            errors.insert(errors.end(), result.errors.begin(), result.errors.end());
            return true;
        });
        // Emptied only after InTransaction returns, since a run repeated after a conflict needs
        // the same files. A batch refused for its key is dropped here too.
        batch.clear();
        batchBytes = 0;
        expired = !stored;
        return stored;
    }

    Service& service;
    UploadListParser parser;
    // Empty means not known yet, which makes Take hold files back instead of storing them.
    std::string auth;
    std::string udid;
    std::vector<UploadItem> batch;
    // Length of the base64 text in the batch, not of the decoded files.
    std::size_t batchBytes = 0;
    std::vector<TransferError> errors;
    bool badList = false;
    // Set when a batch finds the key no longer live; Write then refuses more bytes and Finish
    // answers 401.
    bool expired = false;
};

}  // namespace

// The handlers keep a reference to the service, so it must outlive the server's use of them.
void AddApiEndpoints(Service& service) {
    const std::pair<const char*, Reply (*)(Service&, const Form&)> endpoints[] = {
        {"/api/v1/login.php", &Login},
        {"/api/v1/join.php", &Join},
        {"/api/v1/delete-account.php", &DeleteAccount},
        {"/api/v1/delete.php", &DeleteFile},
        {"/api/v1/sync.php", &Sync},
        {"/api/v1/check-key.php", &CheckKey},
    };
    service.AddStreamingFormEndpoint("/api/v1/updown.php", "uploads",
                                     [&service](const Form& before) {
                                         return std::make_unique<UpDownTransfer>(service, before);
                                     });
    for (const auto& endpoint : endpoints) {
        // The pointer is copied into the lambda because the table is local and gone once this
        // function returns.
        auto* handler = endpoint.second;
        service.AddFormEndpoint(endpoint.first, [&service, handler](const Form& form) {
            return handler(service, form);
        });
    }
}

}  // namespace WebService
