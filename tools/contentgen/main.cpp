// Developer tool: maintenance of one account's career data. It is not part of the game and
// only works on the data folder named on its command line.
//
//   tavrin_contentgen --data-dir DIR --account ID generate --team ID --country CC
//                     --first-names FILE --last-names FILE [--amount N] [--fitness MIN MAX]
//                     [--ftp MIN MAX] [--seed N]
//   tavrin_contentgen --data-dir DIR --account ID repair --team-name NAME
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ContentGenerator.h"
#include "Scripts/Core/SyncUserData.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/NumberFormat.h"

namespace {

constexpr const char* UsageText =
    "usage: tavrin_contentgen --data-dir DIR --account ID generate --team ID --country CC\n"
    "           --first-names FILE --last-names FILE [--amount N] [--fitness MIN MAX]\n"
    "           [--ftp MIN MAX] [--seed N]\n"
    "       tavrin_contentgen --data-dir DIR --account ID repair --team-name NAME\n"
    "  --data-dir DIR       the data folder to change (the only one touched)\n"
    "  --account ID         the saved account whose career data is changed\n"
    "  generate             adds N riders (default 10) to the team, named from the name\n"
    "                       lists, with abilities between the given bounds\n"
    "  repair               removes the riders of the team of that name\n"
    "  --help               print this and exit\n"
    "environment:\n"
    "  TAVRIN_CONTENT_DIR   the built-in content folder (default the repository's content/)\n"
    "  TAVRIN_LOG_QUIET=1   no log output\n";

// Status 2 means a bad command line; an account that is not in the data folder gives 1 instead.
int Usage() {
    std::fputs(UsageText, stderr);
    return 2;
}

// Reads the bytes as they are, carriage returns included, which the generator strips line by line.
// An empty file counts as read; the generator then finds no names and makes no riders. When the
// file cannot be opened, `text` is left alone.
bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

// The command word and the values of each option in the order given. A repeated option adds to its
// list, so "--amount 5 --amount 8" holds both and One returns 5.
struct Arguments {
    std::string command;
    std::map<std::string, std::vector<std::string>> options;

    // Null when the option was not given. The pointer leads into `options`, so it holds only while
    // that entry is unchanged.
    const std::string* One(const std::string& key) const {
        auto found = options.find(key);
        return found == options.end() || found->second.empty() ? nullptr : &found->second[0];
    }
};

// Accepts options and the single command word in any order, and refuses an unknown option or a
// second word. Whether the command exists, and which options it needs, is left to main.
bool Parse(int argc, char** argv, Arguments& args) {
    // How many values follow each option. ParseFloats relies on the 2 of --fitness and --ftp when
    // it reads the second value.
    static const std::map<std::string, int> takes = {
        {"--data-dir", 1}, {"--account", 1},     {"--team", 1},       {"--country", 1},
        {"--amount", 1},   {"--first-names", 1}, {"--last-names", 1}, {"--fitness", 2},
        {"--ftp", 2},      {"--seed", 1},        {"--team-name", 1}};
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        auto option = takes.find(word);
        if (option == takes.end()) {
            if (!args.command.empty() || word.starts_with("--")) {
                return false;
            }
            args.command = word;
            continue;
        }
        // The values must all be there before any is read: with argc 10 and --ftp at index 8, 8 +
        // 2 reaches 10, as only argv[9] follows.
        if (i + option->second >= argc) {
            return false;
        }
        auto& values = args.options[word];
        // Moves `i` past the values, so they are not taken for options or the command, even a
        // negative number or a word starting with dashes.
        for (int k = 0; k < option->second; ++k) {
            values.push_back(argv[++i]);
        }
    }
    return !args.command.empty();
}

// An option not given is no error and leaves the generator's default bounds in place. Given bounds
// must both be numbers in order; equal ones are accepted.
bool ParseFloats(const Arguments& args, const std::string& key, float& min, float& max) {
    auto found = args.options.find(key);
    if (found == args.options.end()) {
        return true;
    }
    return Engine::NumberFormat::TryParseFloat(found->second[0], min) &&
           Engine::NumberFormat::TryParseFloat(found->second[1], max) && min <= max;
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for ahead of Parse, which would refuse --help as an unknown option. It wins wherever
    // it stands on the line.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(UsageText, stdout);
            return 0;
        }
    }
    Arguments args;
    if (!Parse(argc, argv, args) || !args.One("--data-dir") || !args.One("--account")) {
        return Usage();
    }
    int account = 0;
    if (!Engine::NumberFormat::TryParseInt(*args.One("--account"), account)) {
        return Usage();
    }
    // Only the named folder: never the player's own data by default.
    Engine::FileSystem::SetDataFolder(std::filesystem::path(*args.One("--data-dir")));

    // Created after the data folder is set, since the first step already reads the saved accounts
    // from it.
    Engine::Runtime runtime;
    auto object = runtime.CreateObject("Game");
    object->AddComponent<SyncUserData>();
    Vendor& store = *object->AddComponent<Vendor>().Get();
    runtime.Step();  // countries, saved accounts and names
    auto profile = store.savedPlayers.find(account);
    if (profile == store.savedPlayers.end()) {
        std::fprintf(stderr, "no saved account %d in that data folder\n", account);
        return 1;
    }
    // The load is given no account, so the player must be set before it. Repair finds teams and
    // riders only in the loaded store.
    store.myPlayerData = profile->second;
    store.LoadAllUserDataFiles();

    int done = 0;
    if (args.command == "generate") {
        Kelm::ContentGenerator generator;
        const std::string* team = args.One("--team");
        const std::string* country = args.One("--country");
        const std::string* firsts = args.One("--first-names");
        const std::string* lasts = args.One("--last-names");
        // The order matters: the null checks come first, so the file paths are dereferenced only
        // when both were given.
        if (!team || !country || !firsts || !lasts || !ReadText(*firsts, generator.firstNames) ||
            !ReadText(*lasts, generator.lastNames) ||
            !ParseFloats(args, "--fitness", generator.fitnessMin, generator.fitnessMax) ||
            !ParseFloats(args, "--ftp", generator.ftpMin, generator.ftpMax)) {
            return Usage();
        }
        // Without --amount the default of 10 stays. 0 is accepted and makes no riders; 10000 is
        // the most one run makes.
        if (const std::string* amount = args.One("--amount");
            amount && (!Engine::NumberFormat::TryParseInt(*amount, generator.amount) ||
                       generator.amount < 0 || generator.amount > 10000)) {
            return Usage();
        }
        if (const std::string* seed = args.One("--seed")) {
            std::int64_t value = 0;
            if (!Engine::NumberFormat::TryParseInt64(*seed, value)) {
                return Usage();
            }
            // Seeded before GenerateRiders draws anything. A negative seed is allowed and wraps:
            // -1 becomes the largest 64-bit value.
            runtime.Random().Seed(static_cast<std::uint64_t>(value));
        }
        generator.teamUUID = *team;
        generator.country = *country;
        // An unknown country is found only in here: it is logged, and the count printed below is
        // 0.
        done = generator.GenerateRiders();
    } else if (args.command == "repair") {
        const std::string* name = args.One("--team-name");
        if (!name) {
            return Usage();
        }
        done = Kelm::ContentGenerator::Repair(*name);
    } else {
        return Usage();
    }
    runtime.RunFrames(3);  // lets the delete and sync requests report
    std::printf("%d\n", done);
    return 0;
}
