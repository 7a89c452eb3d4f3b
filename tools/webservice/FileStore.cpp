/*
 * Decides which files an account's devices must send, fetch or delete, and moves the contents, all
 * in SQL rows keyed by account, dataset and name. A sync takes two calls in order: Plan compares
 * hashes and times and leaves a pending row for each upload it wants, then Transfer accepts an
 * upload only against such a row and answers downloads from the same table. Deleting a file keeps
 * its row as a marker without data, which a later Plan turns into a removal on other devices.
 * Nothing here commits; the caller's transaction covers each call.
 */
#include "tools/webservice/FileStore.h"

#include <algorithm>
#include <utility>

#include "Scripts/Core/DataManagement.h"
#include "engine/Services/Base64.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"

namespace WebService {

namespace {

// One row of the listing without its data, so a sync never loads file contents just to compare
// them.
struct Stored {
    std::string dataset;
    std::string name;
    std::int64_t mtime = 0;
    std::string sha1;
    bool deleted = false;
};

// The one order that both lists in Plan must share: dataset first, name only to break a tie. So
// ("a", "z") comes before ("b", "a"), and two equal pairs are before each other in neither
// direction.
bool Before(const std::string& dataset, const std::string& name, const std::string& otherDataset,
            const std::string& otherName) {
    const int byDataset = dataset.compare(otherDataset);
    return byDataset < 0 || (byDataset == 0 && name < otherName);
}

// The account's files in the order of (dataset, name), read from the listing index alone.
std::vector<Stored> ListStored(Transaction& tx, std::int64_t account) {
    std::vector<Stored> stored;
    Statement list = tx.Db().Prepare(
        "SELECT dataset, name, mtime, sha1, deleted FROM files WHERE account_id = ? "
        "ORDER BY dataset, name");
    list.Bind(1, account);
    while (list.Step())
        stored.push_back(
            Stored{list.Text(0), list.Text(1), list.Int(2), list.Text(3), list.Int(4) != 0});
    // A storage whose text order is not the bytes' (a PostgreSQL collation) is sorted here.
    auto less = [](const Stored& a, const Stored& b) {
        return Before(a.dataset, a.name, b.dataset, b.name);
    };
    // The merge in Plan needs exactly the order of Before. The check is a single pass, so a list
    // that already agrees costs no sort.
    if (!std::is_sorted(stored.begin(), stored.end(), less))
        std::sort(stored.begin(), stored.end(), less);
    return stored;
}

}  // namespace

bool FileStore::ValidDataset(std::string_view dataset) {
    return Kelm::DataManagement::IsValidDataset(dataset);
}

bool FileStore::ValidFileName(std::string_view file) {
    return Kelm::DataManagement::IsValidFileName(file);
}

// Inserts the file or overwrites its row, which also brings a deleted file back. The hash is
// computed from the very bytes stored, so the sha1 that Plan compares later matches the data.
void FileStore::Put(Transaction& tx, std::int64_t account, const FileRef& ref, std::int64_t mtime,
                    std::span<const std::uint8_t> bytes) {
    Statement put = tx.Db().Prepare(
        "INSERT INTO files (account_id, dataset, name, mtime, sha1, deleted, data) "
        "VALUES (?, ?, ?, ?, ?, 0, ?) ON CONFLICT (account_id, dataset, name) DO UPDATE SET "
        "mtime = excluded.mtime, sha1 = excluded.sha1, deleted = 0, data = excluded.data");
    put.Bind(1, account).Bind(2, ref.dataset).Bind(3, ref.file).Bind(4, mtime);
    put.Bind(5, Engine::Digest::Sha1Hex(bytes)).BindBlob(6, bytes);
    put.Run();
}

SyncPlan FileStore::Plan(Transaction& tx, std::int64_t account, std::string_view udid,
                         const std::vector<ManifestEntry>& manifest) {
    // Both lists in (dataset, name) order and walked side by side: a sync of thousands of
    // files in step compares each name once and allocates nothing per file.
    const std::vector<Stored> stored = ListStored(tx, account);
    // Positions are sorted instead of entries, so the manifest stays untouched and the actions can
    // be stored by manifest position.
    std::vector<std::size_t> order(manifest.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto manifestLess = [&manifest](std::size_t a, std::size_t b) {
        return Before(manifest[a].ref.dataset, manifest[a].ref.file, manifest[b].ref.dataset,
                      manifest[b].ref.file);
    };
    // Stable, so of two entries with the same name the one earlier in the manifest meets the
    // stored file.
    if (!std::is_sorted(order.begin(), order.end(), manifestLess))
        std::stable_sort(order.begin(), order.end(), manifestLess);

    enum class Action { None, Upload, Download, Remove };
    std::vector<Action> actions(manifest.size(), Action::None);
    std::vector<bool> matched(stored.size(), false);
    std::size_t next = 0;
    for (const std::size_t i : order) {
        const FileRef& ref = manifest[i].ref;
        // The position only moves forward, which is right only while both lists are sorted. With A
        // and C stored and B and C in the manifest, B skips A and stops at C without a match, so B
        // is uploaded; C then matches, and A stays unmatched and is downloaded below.
        while (next < stored.size() &&
               Before(stored[next].dataset, stored[next].name, ref.dataset, ref.file))
            ++next;
        const bool found = next < stored.size() && stored[next].dataset == ref.dataset &&
                           stored[next].name == ref.file;
        if (!found) {
            actions[i] = Action::Upload;
            continue;
        }
        const Stored& here = stored[next];
        // Marks the stored file as known to the device, so the last loop does not offer it again.
        matched[next] = true;
        // A second entry of the same name meets no stored file, as the first took it.
        ++next;
        // A tie goes to the deletion: with a marker at 150, an entry at 151 is uploaded and one at
        // 150 is removed from the device.
        if (here.deleted) {
            // Changed on the device after it was deleted elsewhere: the change wins.
            actions[i] = manifest[i].mtime > here.mtime ? Action::Upload : Action::Remove;
        } else if (here.sha1 != manifest[i].sha1) {
            // Only differing hashes get here; equal content needs no action even if the times
            // differ. The stored copy wins a tie, so an entry at 150 against a stored 150 is
            // downloaded.
            actions[i] = manifest[i].mtime > here.mtime ? Action::Upload : Action::Download;
        }
    }
    SyncPlan plan;
    std::vector<const ManifestEntry*> wanted;
    // Walks the manifest in its own order, so the three lists follow the device's order and not
    // the sorted one. The pointers in wanted stay good because the manifest is not changed during
    // the call.
    for (std::size_t i = 0; i < manifest.size(); ++i) {
        if (actions[i] == Action::Upload)
            wanted.push_back(&manifest[i]);
        else if (actions[i] == Action::Download)
            plan.download.push_back(manifest[i].ref);
        else if (actions[i] == Action::Remove)
            plan.remove.push_back(manifest[i].ref);
    }
    // What the device did not list is new to it. A marker it did not list needs nothing, as the
    // device has no copy to remove.
    for (std::size_t j = 0; j < stored.size(); ++j) {
        if (!matched[j] && !stored[j].deleted)
            plan.download.push_back(FileRef{stored[j].dataset, stored[j].name});
    }

    // A new sync of this device replaces what its last one asked for; other devices of the
    // account keep theirs, so their transfers can run at the same time.
    Statement stale =
        tx.Db().Prepare("SELECT 1 FROM pending_uploads WHERE account_id = ? AND udid = ? LIMIT 1");
    stale.Bind(1, account).Bind(2, udid);
    // Must come before the inserts below, or it would delete the new requests too. Looking first
    // means that a sync with nothing left over and nothing to upload writes no row.
    if (stale.Step()) {
        Statement clear =
            tx.Db().Prepare("DELETE FROM pending_uploads WHERE account_id = ? AND udid = ?");
        clear.Bind(1, account).Bind(2, udid);
        clear.Run();
    }
    if (!wanted.empty()) {
        // The old rows are gone by now, so a conflict comes from a name listed twice in the
        // manifest; one row remains, with the later entry's time and hash.
        Statement remember = tx.Db().Prepare(
            "INSERT INTO pending_uploads (account_id, udid, dataset, name, mtime, sha1) VALUES "
            "(?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, udid, dataset, name) DO UPDATE SET "
            "mtime = excluded.mtime, sha1 = excluded.sha1");
        for (const ManifestEntry* entry : wanted) {
            remember.Reset();
            remember.Bind(1, account).Bind(2, udid).Bind(3, entry->ref.dataset);
            remember.Bind(4, entry->ref.file).Bind(5, entry->mtime).Bind(6, entry->sha1);
            remember.Run();
            plan.upload.push_back(entry->ref);
        }
    }
    return plan;
}

// Handles each file by itself: a refused one adds an error and the rest go on. Uploads come first,
// so a download in the same call already sees what was just stored.
TransferResult FileStore::Transfer(Transaction& tx, std::int64_t account, std::string_view udid,
                                   const std::vector<UploadItem>& uploads,
                                   const std::vector<FileRef>& downloads) {
    TransferResult result;
    auto refuse = [&result](const FileRef& ref, std::string error) {
        result.errors.push_back(TransferError{ref, std::move(error)});
    };
    Statement pending = tx.Db().Prepare(
        "SELECT mtime, sha1 FROM pending_uploads WHERE account_id = ? AND udid = ? AND "
        "dataset = ? AND name = ?");
    Statement done = tx.Db().Prepare(
        "DELETE FROM pending_uploads WHERE account_id = ? AND udid = ? AND dataset = ? AND "
        "name = ?");
    for (const UploadItem& upload : uploads) {
        if (!ValidDataset(upload.ref.dataset) || !ValidFileName(upload.ref.file)) {
            refuse(upload.ref, "invalid file name");
            continue;
        }
        pending.Reset();
        pending.Bind(1, account).Bind(2, udid).Bind(3, upload.ref.dataset);
        pending.Bind(4, upload.ref.file);
        // The row must belong to this device; a request made to another device of the account does
        // not count.
        if (!pending.Step()) {
            refuse(upload.ref, "this file was not asked for");
            continue;
        }
        // The time comes from the manifest that Plan saw, as the upload item carries none. Both
        // values are copied out before the row is deleted below.
        const std::int64_t mtime = pending.Int(0);
        const std::string sha1 = pending.Text(1);
        auto bytes = Engine::Base64::Decode(upload.b64);
        if (!bytes || upload.b64.empty()) {
            refuse(upload.ref, "no valid Base64 content");
            continue;
        }
        // Storing other bytes under the remembered time would give that time to content Plan never
        // compared. The pending row stays after a refusal, so the device can send the file again.
        if (Engine::Digest::Sha1Hex(*bytes) != sha1) {
            refuse(upload.ref, "the file changed since the manifest was made");
            continue;
        }
        Put(tx, account, upload.ref, mtime, *bytes);
        // The request is used up once the file is stored, so a second upload of the same name in
        // this call is refused as not asked for.
        done.Reset();
        done.Bind(1, account).Bind(2, udid).Bind(3, upload.ref.dataset).Bind(4, upload.ref.file);
        done.Run();
    }
    // A deleted file still has a row but no data, so the query leaves markers out and they are
    // reported as missing.
    Statement fetch = tx.Db().Prepare(
        "SELECT mtime, data FROM files WHERE account_id = ? AND dataset = ? AND name = ? AND "
        "deleted = 0");
    for (const FileRef& download : downloads) {
        if (!ValidDataset(download.dataset) || !ValidFileName(download.file)) {
            refuse(download, "invalid file name");
            continue;
        }
        fetch.Reset();
        fetch.Bind(1, account).Bind(2, download.dataset).Bind(3, download.file);
        if (!fetch.Step()) {
            refuse(download, "no such file");
            continue;
        }
        result.payload.push_back(
            TransferItem{download, Engine::Base64::Encode(fetch.Blob(1)), fetch.Int(0)});
    }
    return result;
}

// Keeps or creates the row with an empty hash and no data. The given time is what Plan weighs
// against a device's copy, so it must be on the same scale as the manifests' times.
void FileStore::Delete(Transaction& tx, std::int64_t account, const FileRef& ref,
                       std::int64_t when) {
    Statement mark = tx.Db().Prepare(
        "INSERT INTO files (account_id, dataset, name, mtime, sha1, deleted, data) "
        "VALUES (?, ?, ?, ?, '', 1, NULL) ON CONFLICT (account_id, dataset, name) DO UPDATE SET "
        "mtime = excluded.mtime, sha1 = '', deleted = 1, data = NULL");
    mark.Bind(1, account).Bind(2, ref.dataset).Bind(3, ref.file).Bind(4, when);
    mark.Run();
    // Without a udid this drops the requests of all the account's devices. An upload planned
    // before the deletion would otherwise still be accepted and bring the file back.
    Statement forget = tx.Db().Prepare(
        "DELETE FROM pending_uploads WHERE account_id = ? AND dataset = ? AND name = ?");
    forget.Bind(1, account).Bind(2, ref.dataset).Bind(3, ref.file);
    forget.Run();
}

// Removes the rows outright and leaves no markers, so a later Plan for this account id would find
// nothing stored.
void FileStore::DeleteAccount(Transaction& tx, std::int64_t account) {
    for (const char* sql : {"DELETE FROM files WHERE account_id = ?",
                            "DELETE FROM pending_uploads WHERE account_id = ?"}) {
        Statement remove = tx.Db().Prepare(sql);
        remove.Bind(1, account);
        remove.Run();
    }
}

}  // namespace WebService
