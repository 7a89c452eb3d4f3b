#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Core/DataFileHashes.h"
#include "Scripts/Core/Datafile.h"

namespace Kelm {

// Paths, listings and names of the player data files: the data folder holds "userdata",
// one folder per account (its numeric id), one folder per dataset and one file per record.
class DataManagement {
public:
    static constexpr char _dirSeparator = std::filesystem::path::preferred_separator;

    // The data folder's "userdata" folder.
    static std::filesystem::path GetUserRootPath();
    static std::filesystem::path GetUserDataPath(int userId);
    // The account folders, as ids, in listing order; only canonical decimal names that fit a
    // 32-bit int count (so that an id always names the folder it came from).
    static std::vector<int> GetUsersSaved();
    // Each data file directly in the folder with its last-write time and SHA-1; with hashes,
    // a file unchanged since it was last hashed there is not read again.
    static std::map<std::string, Datafile> GetDataFiles(const std::filesystem::path& path,
                                                        DataFileHashes* hashes = nullptr);
    // The names of the data files directly in the folder, sorted, without reading them.
    static std::vector<std::string> GetDataFileNames(const std::filesystem::path& path);
    // Full paths of the data files directly in the folder.
    static std::vector<std::filesystem::path> GetFilesInDir(const std::filesystem::path& path);
    // The datasets of an account, in the order the sync manifest lists them.
    static constexpr const char* Datasets[] = {
        "player",      "maps",     "races",    "riders",   "routes",     "teams", "staff",
        "raceresults", "sponsors", "kititems", "workouts", "activities", "misc"};
    // The sync manifest: for each dataset in order, its data files with their last-write
    // time and SHA-1 (compact JSON). Creates the account folder when it is missing.
    // With hashes, unchanged files are not read again.
    static std::string MakeManifest(int userId, DataFileHashes* hashes = nullptr);
    // The same listing without creating anything.
    static std::map<std::string, std::map<std::string, Datafile>> GetManifest(
        int userId, DataFileHashes* hashes = nullptr);
    // A dataset or file name that the sync may touch: a dataset of letters, digits, white
    // space and commas; a file name that cannot leave its folder.
    static bool IsValidDataset(std::string_view dataset);
    static bool IsValidFileName(std::string_view file);

    // Data files are regular files whose names hold no ".".
    static bool IsDataFileName(std::string_view name);

    // The whole text is ASCII letters, digits, white space and commas (empty passes).
    static bool IsAlphaNumeric(std::string_view text);
    static bool IsValidUUID(std::string_view text);
    // A random GUID: 36 characters, lower-case hex in groups of 8-4-4-4-12.
    static std::string GenerateUUID();
    // MD5 of the file's bytes as lower-case hex; empty when it cannot be read.
    static std::string CalculateMD5(const std::filesystem::path& path);

    // folder / name for a name that may come from outside (a record id, a dataset, a file
    // name from the server). "", ".", "..", separators, NUL and control characters are
    // refused with a logged error.
    static std::optional<std::filesystem::path> SafeChild(const std::filesystem::path& folder,
                                                          std::string_view name);
};

}  // namespace Kelm
