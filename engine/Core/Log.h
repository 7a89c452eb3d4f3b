#pragma once

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

// The game's log: info, warning and error lines through spdlog.
class Log {
public:
    static void Write(LogLevel level, std::string_view message);

    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects every line logged while it lives, so tests can assert on logged lines.
// Captures nest; each sees all lines written during its own lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Lines of one level that contain the given text.
    int Count(LogLevel level, std::string_view contains = {}) const;
    bool Contains(std::string_view text) const;
    void Clear();

private:
    friend class Log;
    void Append(LogLevel level, std::string_view message);
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

}  // namespace Engine
