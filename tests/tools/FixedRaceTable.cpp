/*
 * Turns the text of a race table into records and stops at the first line that breaks a rule. Read
 * checks the file's size, loads it whole and hands the text to Parse. Parse cuts it into lines,
 * Words splits a line into views, and LineFault judges those against the races accepted so far. A
 * record is built only from words that LineFault passed. Failure is an empty optional, with the
 * reason left in the caller's string.
 */
#include "FixedRaceTable.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "RaceSimOptions.h"

namespace {

// Compares character ranges directly, so the answer does not depend on the locale. Empty text
// fails.
bool AllOf(std::string_view text, std::string_view extra) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               extra.find(c) != std::string_view::npos;
    });
}

// Upper-case digits fail, so a hash has one spelling and can be compared as plain text.
bool IsHash(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The words are views into the caller's buffer and must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return words;
        // For a word that runs to the end of the line the search gives npos, which min brings down
        // to the line's size: in "a b" the second word starts at 2 and ends at 3.
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

// Why one line's words are no race; empty when they are one.
std::string LineFault(const std::vector<std::string_view>& words,
                      const std::vector<FixedRace>& earlier) {
    // Must come first: the checks below take the first word, the last word and at least one
    // between them.
    if (words.size() < 3)
        return "a race is NAME ARG... HASH";
    const std::string_view name = words.front();
    // The second test allows no extra characters, so --seed passes the first and is refused for
    // its leading dash.
    if (!AllOf(name, "-_") || !AllOf(name.substr(0, 1), ""))
        return "the name " + std::string(name) +
               " is not letters, digits, - and _ starting with a letter or digit";
    if (std::any_of(earlier.begin(), earlier.end(), [&](const auto& r) { return r.name == name; }))
        return "the name " + std::string(name) + " is taken by an earlier race";
    if (!IsHash(words.back()))
        return "the last word " + std::string(words.back()) +
               " is not a state hash of 16 lower-case hex digits";
    const std::vector<std::string_view> args(words.begin() + 1, words.end() - 1);
    for (std::string_view arg : args) {
        if (!AllOf(arg, ".-_"))
            return "the argument " + std::string(arg) + " is not letters, digits, ., - and _";
        // The option parser accepts this flag, so it has to be caught here.
        if (arg == "--threaded")
            return "--threaded leaves the deterministic path; a fixed race cannot use it";
    }
    std::string error;
    // Only whether the parser accepts the words matters; the parsed options are dropped.
    if (!RaceSimOptions::Parse(args, error))
        return "the race simulator would refuse it: " + error;
    return {};
}

}  // namespace

std::optional<std::vector<FixedRace>> FixedRaceTable::Parse(std::string_view text,
                                                            std::string_view source,
                                                            std::string& error) {
    std::vector<FixedRace> races;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        // Steps over the newline. After a last line without one this lands past the size, which
        // ends the loop.
        at = end + 1;
        // Skipped lines count too, so a reported number matches the line in the file.
        ++number;
        // Runs before comments are skipped, so they are held to it as well. Without the cast, a
        // byte of 0x80 or more would be negative where char is signed and would count as a control
        // character.
        if (std::any_of(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
            })) {
            error = std::string(source) + ":" + std::to_string(number) +
                    ": a control character (a carriage return of CRLF line ends?) in the line";
            return std::nullopt;
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words.front().starts_with('#'))
            continue;
        if (const std::string fault = LineFault(words, races); !fault.empty()) {
            error = std::string(source) + ":" + std::to_string(number) + ": " + fault;
            return std::nullopt;
        }
        FixedRace race;
        race.name = words.front();
        // Copies the words into owned strings, as the text behind the views may be gone once the
        // caller has the races.
        race.args.assign(words.begin() + 1, words.end() - 1);
        race.hash = words.back();
        race.line = number;
        races.push_back(std::move(race));
    }
    if (races.empty()) {
        error = std::string(source) + ": no race in the table";
        return std::nullopt;
    }
    return races;
}

std::optional<std::vector<FixedRace>> FixedRaceTable::Read(const std::filesystem::path& path,
                                                           std::string& error) {
    std::error_code code;
    // The overload with an error code reports a missing file there instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code) {
        error = path.string() + ": " + code.message();
        return std::nullopt;
    }
    if (size > MaxBytes) {
        error = path.string() + ": " + std::to_string(size) + " bytes, more than a table of " +
                std::to_string(MaxBytes);
        return std::nullopt;
    }
    // Binary mode keeps carriage returns, so Parse can refuse them on every platform.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path.string() + ": cannot be opened";
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    // Parse errors carry just the file's name, while the failures above give the whole path.
    return Parse(text, path.filename().string(), error);
}
