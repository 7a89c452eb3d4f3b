/*
 * Keeps one device id stable across runs and passes checked web addresses to a launcher. The id is
 * looked up in memory, then in the data folder, and generated only when neither holds a valid one;
 * a mutex covers that whole sequence. Opening an address first goes through the URL check, so a
 * launcher called from here receives only text that passed it. The default launcher spawns a
 * helper process and leaves a detached thread to collect it.
 */
#include "engine/Services/Device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <random>
#include <span>
#include <thread>

#include "engine/Core/Log.h"
#include "engine/Services/FileSystem.h"

extern char** environ;

namespace Engine {

namespace {

constexpr std::string_view IdFileName = "device-id";
constexpr std::size_t MaxUrlLength = 8192;

std::string NewUuid() {
    std::random_device random;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = random();
        // Each 32-bit word fills four bytes, lowest first, so four draws cover all 16.
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    // The masks keep the random low bits and force the high ones: 0xab in byte 6 becomes 0x4b, and
    // 0xff in byte 8 becomes 0xbf.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += fmt::format("{:02x}", bytes[i]);
    }
    return text;
}

bool IsUuid(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // These are the places where NewUuid puts its dashes: 4 bytes give 8 digits, then each
        // 2-byte group adds 4 digits and a dash, hence 8, 13, 18 and 23. Upper-case digits are
        // rejected, as is a trailing newline, which would make the length 37.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ReadStoredId(const std::filesystem::path& path) {
    if (!FileSystem::Exists(path)) {
        return std::nullopt;
    }
    auto text = FileSystem::ReadText(path, 1024);
    if (text && IsUuid(text.Value())) {
        return text.Value();
    }
    Log::Warning("The device id file {} is unreadable; a new id is made", path.string());
    return std::nullopt;
}

}  // namespace

Device::Device(UrlLauncher launcher) : launcher(std::move(launcher)) {}

Device& Device::Instance() {
    static Device device;
    return device;
}

std::string Device::UniqueId() {
    std::lock_guard lock(mutex);
    // An empty string means the id is not loaded yet. Once set, it is returned without touching
    // the disk, so later changes to the file have no effect on this object.
    if (!uniqueId.empty()) {
        return uniqueId;
    }
    const std::filesystem::path path = FileSystem::DataFolder() / IdFileName;
    if (auto stored = ReadStoredId(path)) {
        uniqueId = *stored;
        return uniqueId;
    }
    const std::string id = NewUuid();
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(id.data()), id.size());
    Status written = Status::Success();
    if (FileSystem::Exists(path)) {
        written = FileSystem::WriteFile(path, bytes);  // replaces a broken file
    } else {
        // Creating only if absent lets one of several starting instances win; the others get false
        // and read the winner's id instead of overwriting it.
        auto created = FileSystem::WriteFileIfAbsent(path, bytes);
        if (created && !created.Value()) {
            // Another instance made one first: use it.
            if (auto stored = ReadStoredId(path)) {
                uniqueId = *stored;
                return uniqueId;
            }
        }
        written = created ? Status::Success() : Status::Failure(created.Error());
    }
    if (!written) {
        Log::Error("Cannot store the device id: {}", written.Error());
    }
    uniqueId = id;
    return uniqueId;
}

std::string Device::AppVersion() {
    return TAVRIN_APP_VERSION;
}

bool Device::IsWebUrl(std::string_view url) {
    if (url.size() > MaxUrlLength) {
        return false;
    }
    auto startsWith = [url](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (!startsWith("http://") && !startsWith("https://")) {
        return false;
    }
    const std::size_t hostStart = url.find("//") + 2;
    if (hostStart >= url.size() || url[hostStart] == '/') {
        return false;
    }
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool Device::OpenUrl(std::string_view url) const {
    if (!IsWebUrl(url)) {
        Log::Warning("Refused to open {:?}: only http and https addresses are opened",
                     url.substr(0, 200));
        return false;
    }
    if (!launcher) {
        return false;
    }
    return launcher(std::string(url));
}

bool Device::LaunchWithXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    // The argument array needs writable char pointers, hence the local copies of both strings.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The spawn call returns its error number directly, so status, not errno, is passed to
    // strerror.
    const int status = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (status != 0) {
        Log::Error("Cannot start xdg-open: {}", std::strerror(status));
        return false;
    }
    // Reap the helper when it exits, without holding up the caller.
    std::thread([pid] {
        int ignored = 0;
        waitpid(pid, &ignored, 0);
    }).detach();
    return true;
}

}  // namespace Engine
