/*
 * Finds the data folder and reads, writes, lists and deletes files through POSIX calls and
 * std::filesystem. Reads go through ReadFile, which enforces the size limit, and ReadText turns
 * its bytes into a string. Both ways of writing share WriteTemporary: the bytes are completed and
 * flushed under a temporary name, then rename() replaces the target or link() claims a free name,
 * and the folder is flushed last. Many error texts come from errno, so they are built before any
 * cleanup call. The state shared between calls is the data folder choice, under a mutex, and an
 * atomic counter for temporary names.
 */
#include "engine/Services/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>

#include "engine/Core/Log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

struct DataFolderChoice {
    std::mutex mutex;
    std::optional<fs::path> override;
    // The folder that could not be made, told once (every file access asks for the folder).
    std::optional<fs::path> reportedFailure;
};

// A function-local static is built on first use, once even with several threads, so it also works
// for a caller that runs during static initialisation.
DataFolderChoice& Choice() {
    static DataFolderChoice choice;
    return choice;
}

// Reads errno at the time of the call, so call it directly after the failed system call, before
// anything else can overwrite the value.
std::string ErrnoText(std::string_view action, const fs::path& path) {
    return fmt::format("{} {}: {}", action, path.string(), std::strerror(errno));
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    // Without a usable HOME the user database is asked; the temporary folder is the last resort.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return fs::temp_directory_path();
}

// Reads the environment anew on each call, so nothing is cached. TAVRIN_DATA_DIR is taken as it
// stands, without a "tavrin" folder added, while the other choices get one. An empty variable
// counts as unset.
fs::path EnvironmentDataFolder() {
    if (const char* dir = std::getenv("TAVRIN_DATA_DIR"); dir && *dir) {
        return dir;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
        return fs::path(xdg) / "tavrin";
    }
    return HomeFolder() / ".local" / "share" / "tavrin";
}

// A file descriptor closed when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd(fd) {}
    ~FileHandle() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd; }
    // Hands the descriptor over and leaves -1 behind, so the destructor does not close it a second
    // time.
    int Release() { return std::exchange(fd, -1); }

private:
    int fd;
};

// Process id, random number and counter together keep names apart between processes and between
// threads. For "a.json" the result looks like ".a.json.tmp-1234-0badcafe-0".
std::string TemporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return fmt::format(".{}.tmp-{}-{:08x}-{}", target.filename().string(), getpid(), random(),
                       counter.fetch_add(1));
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated; on another error errno is left for the caller's message.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Flushes the folder's own entries, since syncing a file does not guarantee that its new name is
// on disk. A failure is ignored because the file is already in place by then. An empty path, the
// parent of a bare file name, stands for the current folder.
void SyncFolder(const fs::path& folder) {
    FileHandle dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) {
        ::fsync(dir.Get());
    }
}

// Writes the bytes into a new temporary file beside the target and returns its path.
Result<fs::path> WriteTemporary(const fs::path& path, std::span<const std::uint8_t> bytes,
                                std::optional<unsigned> mode) {
    // It must lie in the target's folder: rename() and link() do not work across file systems.
    const fs::path temporary = path.parent_path() / TemporaryName(path);
    // O_EXCL makes the call fail when the name is already there, so an existing file is never
    // opened or truncated by it.
    FileHandle file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        return Result<fs::path>::Failure(ErrnoText("Cannot create", temporary));
    }
    std::optional<unsigned> bits = mode;
    struct stat existing {};
    // Only without an explicit mode does the target's present mode count. The mask drops the file
    // type bits: 0100644 becomes 0644.
    if (!bits && ::stat(path.c_str(), &existing) == 0) {
        bits = existing.st_mode & 07777;
    }
    // fchmod sets the bits exactly, as the umask applies only to open(). It comes before the
    // content, so the bytes are never readable under wider permissions than asked for.
    bool ok = !bits || ::fchmod(file.Get(), static_cast<mode_t>(*bits)) == 0;
    // The chain stops at the first failure, so errno still belongs to that step when the message
    // is built on the next line.
    ok = ok && WriteAll(file.Get(), bytes) && ::fsync(file.Get()) == 0;
    std::string error = ok ? std::string() : ErrnoText("Cannot write", temporary);
    // Closed by hand because close() can still report a write error, which the destructor would
    // drop. An earlier error keeps its message.
    if (::close(file.Release()) != 0 && ok) {
        ok = false;
        error = ErrnoText("Cannot write", temporary);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return Result<fs::path>::Failure(error);
    }
    return Result<fs::path>::Success(temporary);
}

// Names of the folder's regular files or folders, links excluded, sorted. The type comes
// from the directory entry itself; only a file system that does not report it costs a stat.
std::vector<std::string> ListEntries(const fs::path& folder, bool folders) {
    std::vector<std::string> names;
    // The deleter closes the stream on each way out; unique_ptr does not call it for null. A
    // folder that cannot be opened, for whatever reason, gives an empty list.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        return names;
    }
    const unsigned char wanted = folders ? DT_DIR : DT_REG;
    while (const dirent* entry = ::readdir(dir.get())) {
        // The view points into the entry, which the next readdir() may overwrite, so a wanted name
        // is copied into the list below.
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            // As links are not followed, a link is neither a folder nor a regular file here; it
            // stays DT_UNKNOWN and matches neither wanted type.
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == wanted) {
            names.emplace_back(name);
        }
    }
    // readdir() gives no particular order; sorting by bytes makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

fs::path FileSystem::DataFolder() {
    DataFolderChoice& choice = Choice();
    fs::path folder;
    {
        // The lock covers only the choice. The disk is touched after it is released, so a slow
        // file system does not hold up other threads here.
        std::lock_guard lock(choice.mutex);
        folder = choice.override ? *choice.override : EnvironmentDataFolder();
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        std::lock_guard lock(choice.mutex);
        if (!error) {
            // A successful creation clears the memory, so a later failure for the same folder is
            // logged again. An empty optional differs from any path, so the first failure is
            // always logged.
            choice.reportedFailure.reset();
        } else if (choice.reportedFailure != folder) {
            // A warning: what the player must know is told by the store that needs the folder.
            Log::Warning("Cannot create the data folder {}: {}", folder.string(), error.message());
            choice.reportedFailure = folder;
        }
    }
    return folder;
}

// Only stores the choice; the folder is created by the next DataFolder call. Paths handed out
// earlier do not change.
void FileSystem::SetDataFolder(std::optional<fs::path> folder) {
    DataFolderChoice& choice = Choice();
    std::lock_guard lock(choice.mutex);
    choice.override = std::move(folder);
}

bool FileSystem::IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        // As unsigned values, the bytes of non-ASCII UTF-8 characters are 0x80 and above and pass.
        // As a signed char they would be negative and count as below 0x20.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
    });
}

std::optional<fs::path> FileSystem::ChildPath(const fs::path& folder, std::string_view name) {
    if (!IsSafeFileName(name)) {
        // The {:?} form quotes and escapes the name, so control characters cannot break up the log
        // line.
        Log::Warning("Refused unsafe file name {:?} under {}", name, folder.string());
        return std::nullopt;
    }
    // Joining an absolute path would replace the folder altogether; the check above rules that out
    // by refusing "/".
    return folder / fs::path(std::string(name));
}

Result<std::vector<std::uint8_t>> FileSystem::ReadFile(const fs::path& path, std::size_t maxBytes) {
    using R = Result<std::vector<std::uint8_t>>;
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        return R::Failure(ErrnoText("Cannot open", path));
    }
    // Asked of the open descriptor, not the path, so the type and size belong to the very file
    // that is read, even if the name is replaced meanwhile.
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        return R::Failure(ErrnoText("Cannot read", path));
    }
    if (!S_ISREG(info.st_mode)) {
        return R::Failure(fmt::format("Cannot read {}: not a regular file", path.string()));
    }
    const auto tooLarge = [&] {
        return R::Failure(fmt::format("Cannot read {}: larger than the limit of {} bytes",
                                      path.string(), maxBytes));
    };
    const auto expected = static_cast<std::size_t>(info.st_size);
    if (expected > maxBytes) {
        return tooLarge();
    }
    // Read straight into the result; the size is only a hint, as the file may change while
    // it is read, and one byte of room beyond it notices the end without another buffer.
    const std::size_t room =
        maxBytes < std::numeric_limits<std::size_t>::max() ? maxBytes + 1 : maxBytes;
    // For a 10-byte file and a limit of 100 this gives 11 bytes: one read fills 10, the next
    // returns 0 and ends the loop. With a limit of 4, a file that grows while being read stops at
    // 5 bytes and is refused.
    std::vector<std::uint8_t> bytes(std::min(expected + 1, room));
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes) {
                return tooLarge();
            }
            // Doubles the buffer, from at least 4096 bytes, but never past room. A file that
            // reports size 0 yet has content starts with 1 byte and goes on with 4096.
            bytes.resize(std::min(std::max<std::size_t>(used * 2, 4096), room));
        }
        const ssize_t n = ::read(file.Get(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return R::Failure(ErrnoText("Cannot read", path));
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes) {
        return tooLarge();
    }
    bytes.resize(used);
    return R::Success(std::move(bytes));
}

Result<std::string> FileSystem::ReadText(const fs::path& path, std::size_t maxBytes) {
    auto bytes = ReadFile(path, maxBytes);
    if (!bytes) {
        return Result<std::string>::Failure(bytes.Error());
    }
    return Result<std::string>::Success(std::string(bytes.Value().begin(), bytes.Value().end()));
}

Status FileSystem::WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes,
                             std::optional<unsigned> mode) {
    auto temporary = WriteTemporary(path, bytes, mode);
    if (!temporary) {
        return Status::Failure(temporary.Error());
    }
    if (::rename(temporary.Value().c_str(), path.c_str()) != 0) {
        // The text is made before unlink(), which may change errno.
        const std::string error = ErrnoText("Cannot replace", path);
        ::unlink(temporary.Value().c_str());
        return Status::Failure(error);
    }
    SyncFolder(path.parent_path());
    return Status::Success();
}

Status FileSystem::WriteText(const fs::path& path, std::string_view text,
                             std::optional<unsigned> mode) {
    return WriteFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), mode);
}

// The temporary name is removed whether link() worked or not; after success the content lives on
// under the target name. An existing target is an ordinary outcome, told by false.
Result<bool> FileSystem::WriteFileIfAbsent(const fs::path& path,
                                           std::span<const std::uint8_t> bytes,
                                           std::optional<unsigned> mode) {
    auto temporary = WriteTemporary(path, bytes, mode);
    if (!temporary) {
        return Result<bool>::Failure(temporary.Error());
    }
    // link() never replaces an existing name, which makes the creation exclusive.
    const int linked = ::link(temporary.Value().c_str(), path.c_str());
    const int linkError = errno;
    ::unlink(temporary.Value().c_str());
    if (linked != 0) {
        if (linkError == EEXIST) {
            return Result<bool>::Success(false);
        }
        // unlink() may have changed errno, so the value saved from link() is put back for
        // ErrnoText.
        errno = linkError;
        return Result<bool>::Failure(ErrnoText("Cannot create", path));
    }
    SyncFolder(path.parent_path());
    return Result<bool>::Success(true);
}

bool FileSystem::Exists(const fs::path& path) {
    std::error_code error;
    // Looks at the link itself, so a link whose target is gone still exists here, whereas IsFile
    // and IsDirectory follow links. A status that cannot be read counts as false.
    return fs::exists(fs::symlink_status(path, error));
}

bool FileSystem::IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool FileSystem::IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

Status FileSystem::CreateDirectories(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        return Status::Failure(fmt::format("Cannot create {}: {}", path.string(), error.message()));
    }
    return Status::Success();
}

std::vector<std::string> FileSystem::ListFiles(const fs::path& folder) {
    return ListEntries(folder, false);
}

std::vector<std::string> FileSystem::ListFolders(const fs::path& folder) {
    return ListEntries(folder, true);
}

Status FileSystem::DeleteFile(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return Status::Failure(ErrnoText("Cannot delete", path));
    }
    return Status::Success();
}

Status FileSystem::DeleteDirectory(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error) {
        return Status::Failure(fmt::format("Cannot delete {}: {}", path.string(), error.message()));
    }
    return Status::Success();
}

std::optional<std::int64_t> FileSystem::LastWriteUnixSeconds(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

Status FileSystem::SetLastWriteUnixSeconds(const fs::path& path, std::int64_t seconds) {
    struct timespec times[2] = {};
    // Leaves the access time untouched. The nanoseconds of the modification time stay 0 from the
    // initialiser.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        return Status::Failure(ErrnoText("Cannot set the modification time of", path));
    }
    return Status::Success();
}

Status FileSystem::SetFileMode(const fs::path& path, unsigned mode) {
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) {
        return Status::Failure(ErrnoText("Cannot change the mode of", path));
    }
    return Status::Success();
}

}  // namespace Engine
