/*
 * Sends each log line to a stderr logger and then to every capture alive at that moment. One
 * shared state holds the logger and the list of captures; a capture joins the list when built and
 * leaves it when destroyed. Write takes the list's mutex first and then each capture's own, so
 * code holding a capture's mutex must not reach for the list.
 */
#include "engine/Core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace Engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::shared_ptr<spdlog::logger> logger;

    LogState() {
        logger = spdlog::stderr_color_mt("tavrin");
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // Silences only the spdlog output; captures are still filled. Just the first character is
        // tested, so "10" counts as well.
        if (const char* quiet = std::getenv("TAVRIN_LOG_QUIET"); quiet && *quiet == '1') {
            logger->set_level(spdlog::level::off);
        }
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    switch (level) {
        case LogLevel::Info:
            state.logger->info("{}", message);
            break;
        case LogLevel::Warning:
            state.logger->warn("{}", message);
            break;
        case LogLevel::Error:
            state.logger->error("{}", message);
            break;
    }
    std::lock_guard lock(state.mutex);
    for (LogCapture* capture : state.captures) {
        capture->Append(level, message);
    }
}

LogCapture::LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

// Waits for the list's mutex, so a Write that is handing a line to this capture finishes before
// its members go.
LogCapture::~LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
}

void LogCapture::Append(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex);
    lines.push_back({level, std::string(message)});
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

// An empty text is found at position 0 of any line, so the default argument counts the whole
// level.
int LogCapture::Count(LogLevel level, std::string_view contains) const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(contains) != std::string::npos;
    }));
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.text.find(text) != std::string::npos;
    });
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

}  // namespace Engine
