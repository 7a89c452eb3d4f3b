#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/webservice/Database.h"

namespace WebService {

// A file named by the device or by the service.
struct FileRef {
    std::string dataset;
    std::string file;
};

// One line of a device's sync manifest.
struct ManifestEntry {
    FileRef ref;
    std::int64_t mtime = 0;
    std::string sha1;
};

struct SyncPlan {
    std::vector<FileRef> upload;
    std::vector<FileRef> download;
    std::vector<FileRef> remove;
};

struct UploadItem {
    FileRef ref;
    std::string b64;
};

struct TransferItem {
    FileRef ref;
    std::string b64;
    std::int64_t mtime = 0;
};

struct TransferError {
    FileRef ref;
    std::string error;
};

struct TransferResult {
    std::vector<TransferItem> payload;
    std::vector<TransferError> errors;
};

// Every account's files: the newest copy of each by last-write time, and a marker for each
// deleted one so that other devices delete it too. Every call works inside the caller's
// transaction and only on the one account it is given.
class FileStore {
public:
    // Names as the game accepts them: a dataset of letters, digits, white space and commas;
    // a file name that could not leave its folder and holds no ".".
    static bool ValidDataset(std::string_view dataset);
    static bool ValidFileName(std::string_view file);

    static void Put(Transaction& tx, std::int64_t account, const FileRef& ref, std::int64_t mtime,
                    std::span<const std::uint8_t> bytes);
    // Compares the device's manifest with the stored files and remembers what it asks the
    // device to upload (with the manifest's time and hash, which the upload must match), for
    // that device (udid) alone.
    static SyncPlan Plan(Transaction& tx, std::int64_t account, std::string_view udid,
                         const std::vector<ManifestEntry>& manifest);
    static TransferResult Transfer(Transaction& tx, std::int64_t account, std::string_view udid,
                                   const std::vector<UploadItem>& uploads,
                                   const std::vector<FileRef>& downloads);
    // Marks the file deleted (also when it was never stored).
    static void Delete(Transaction& tx, std::int64_t account, const FileRef& ref,
                       std::int64_t when);
    static void DeleteAccount(Transaction& tx, std::int64_t account);
};

}  // namespace WebService
