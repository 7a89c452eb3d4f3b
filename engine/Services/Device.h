#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Engine {

// Facts about this installation: a stable device id, the application version, and opening
// web pages in the user's browser.
class Device {
public:
    // Opens a checked web address; returns whether the browser could be started.
    using UrlLauncher = std::function<bool(const std::string& url)>;

    // The launcher defaults to xdg-open; tests pass their own.
    explicit Device(UrlLauncher launcher = LaunchWithXdgOpen);

    // The process-wide device with the real launcher.
    static Device& Instance();

    // A random id made once and kept in the file "device-id" of the data folder, so every
    // instance and every later run gives the same text (a version 4 UUID in lower case).
    // A missing or unreadable file gets a new id; a write failure is logged and the id is
    // still used for this instance.
    std::string UniqueId();

    // The application's version text (set by the build).
    static std::string AppVersion();

    // Only http:// and https:// addresses without spaces or control characters are
    // opened; anything else returns false without launching anything.
    bool OpenUrl(std::string_view url) const;
    static bool IsWebUrl(std::string_view url);

    // Starts "xdg-open <url>" directly (no shell), the address as its only argument.
    static bool LaunchWithXdgOpen(const std::string& url);

private:
    UrlLauncher launcher;
    std::mutex mutex;
    std::string uniqueId;
};

}  // namespace Engine
