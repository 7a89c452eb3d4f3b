/*
 * Packs content folders into .bundle archives with a JSON manifest that records their sizes and
 * hashes, and checks such an output folder again. Pack takes its list of bundles from
 * content.json, collects and writes one archive after another, checks the listed assets against
 * what was packed and writes the manifest last. Verify goes the other way, from the manifest to
 * the archives. Both stop at the first failure they report, so a failed Pack can leave archives
 * behind that no new manifest describes.
 */
#include "BundlePacker.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "engine/Services/BundleWriter.h"
#include "engine/Services/ContentBundle.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"

using Engine::BundleWriter;
using Engine::FileSystem;
using Engine::Result;
using Engine::Status;
namespace fs = std::filesystem;

namespace {

using Packed = Result<nlohmann::json>;

// Accepts 1 to 64 ASCII letters, digits, hyphens and underscores. Without dots or slashes in the
// name, name + ".bundle" always lies directly in the output folder. The ranges are spelled out so
// that the locale has no say.
bool IsBundleName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// The files of one bundle folder, by their paths inside it.
Result<std::vector<BundleWriter::Entry>> CollectFiles(const fs::path& folder) {
    using Collected = Result<std::vector<BundleWriter::Entry>>;
    std::vector<BundleWriter::Entry> entries;
    std::error_code error;
    // The error_code forms report a failure instead of throwing. A failure ends the loop just as
    // the end of the folder does, so the two are told apart only after it.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') {
            // Hidden entries are left out. For a hidden folder, skipping the entry alone would
            // still let the iterator go down into it, so the descent is called off too.
            if (it->is_directory()) {
                it.disable_recursion_pending();
            }
            continue;
        }
        // Folders get no entry of their own, but the iterator still enters them. Markdown files
        // are passed over silently, unlike the other unsuitable files below.
        if (!it->is_regular_file() || it->path().extension() == ".md") {
            continue;
        }
        // Entry paths are relative to the bundle folder and use forward slashes on every platform:
        // town/maps/a.json in the folder town becomes maps/a.json.
        const std::string path = it->path().lexically_relative(folder).generic_string();
        // One unsuitable file fails the whole bundle, so that its absence is noticed when packing
        // and not when something looks for it.
        if (!Engine::ContentBundle::IsSafeEntryPath(path)) {
            return Collected::Failure(
                fmt::format("{} cannot go into a bundle: only .json, .png "
                            "and .txt files with plain names can",
                            (folder / path).string()));
        }
        auto bytes = FileSystem::ReadFile(it->path());
        if (!bytes) {
            return Collected::Failure(bytes.Error());
        }
        entries.emplace_back(path, std::move(bytes).Value());
    }
    // A missing or unreadable folder ends up here. Without this check a walk that broke off
    // halfway would pass for a shorter but complete list.
    if (error) {
        return Collected::Failure(
            fmt::format("cannot read {}: {}", folder.string(), error.message()));
    }
    return Collected::Success(std::move(entries));
}

// The stem is the whole path up to its last dot, folders included: maps/a.json matches "maps/a"
// but not "a". A path without a dot is compared in full, because substr takes npos as the rest of
// the string.
bool HasEntry(const std::vector<BundleWriter::Entry>& entries, const std::string& stem) {
    return std::any_of(entries.begin(), entries.end(), [&](const BundleWriter::Entry& e) {
        const auto dot = e.first.rfind('.');
        return e.first.substr(0, dot) == stem;
    });
}

}  // namespace

// The base URL is joined to the file names with a slash, so it is passed without one at its end.
// On success the caller gets the same manifest that was written to disk.
Packed BundlePacker::Pack(const fs::path& source, const fs::path& output,
                          const std::string& baseUrl) {
    auto text = FileSystem::ReadText(source / "content.json");
    if (!text) {
        return Packed::Failure(text.Error());
    }
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object,
    // so one check covers bad syntax and a wrong shape. A missing "bundles" counts as an empty
    // list.
    const auto content = nlohmann::json::parse(text.Value(), nullptr, false);
    if (!content.is_object() || !content.value("bundles", nlohmann::json::array()).is_array()) {
        return Packed::Failure("content.json must be an object with a list \"bundles\"");
    }
    if (auto made = FileSystem::CreateDirectories(output); !made) {
        return Packed::Failure(made.Error());
    }
    nlohmann::json bundles = nlohmann::json::array();
    nlohmann::json assets = nlohmann::json::array();
    // Kept for the whole run: its keys reveal a bundle listed twice, and its entries answer the
    // asset check after the loop.
    std::map<std::string, std::vector<BundleWriter::Entry>> packedEntries;
    for (const auto& spec : content.value("bundles", nlohmann::json::array())) {
        const std::string name = spec.value("name", "");
        // The folder falls back to the bundle's name. It is joined to the source path and so has a
        // check of its own, separate from the one on the name.
        const std::string folder = spec.value("folder", name);
        if (!IsBundleName(name) || !FileSystem::IsSafeFileName(folder)) {
            return Packed::Failure(
                fmt::format("bundle name {:?} or folder {:?} is not allowed", name, folder));
        }
        // A second bundle of the same name would overwrite the first one's archive, so this comes
        // before anything is packed.
        if (packedEntries.contains(name)) {
            return Packed::Failure(fmt::format("bundle {} is listed twice", name));
        }
        auto files = CollectFiles(source / folder);
        if (!files) {
            return Packed::Failure(files.Error());
        }
        auto archive = BundleWriter::Pack(files.Value());
        if (!archive) {
            return Packed::Failure(archive.Error());
        }
        const std::string file = name + ".bundle";
        if (auto written = FileSystem::WriteFile(output / file, archive.Value()); !written) {
            return Packed::Failure(written.Error());
        }
        // Size and hash are taken from the same bytes that were written to the file, which is what
        // lets Verify compare them with the file later.
        bundles.push_back({{"name", name},
                           {"title", spec.value("title", name)},
                           {"url", baseUrl + "/" + file},
                           {"version", spec.value("version", 1)},
                           {"essential", spec.value("essential", false)},
                           {"stealthLoad", spec.value("stealthLoad", false)},
                           {"size", archive.Value().size()},
                           {"sha256", Engine::Digest::Sha256Hex(archive.Value())}});
        // Scene files lying directly in the scenes folder become assets without being listed in
        // content.json; a further slash after the prefix means a subfolder and rules the file out.
        // The 5 is the length of ".json": with a prefix of 7 characters, a path of 17 leaves a
        // name of 5.
        for (const auto& [path, bytes] : files.Value()) {
            const std::string_view scenes = Engine::ContentBundle::ScenesFolder;
            if (path.starts_with(scenes) && path.ends_with(".json") &&
                path.find('/', scenes.size()) == std::string::npos) {
                assets.push_back(
                    {{"name", path.substr(scenes.size(), path.size() - scenes.size() - 5)},
                     {"type", "Scenes"},
                     {"bundle", name}});
            }
        }
        // The entries are moved away here, so anything that reads the files has to come before
        // this line.
        packedEntries.emplace(name, std::move(files).Value());
    }
    // Listed assets must have a name, a type and a bundle packed in this run, and the name must be
    // the full stem of one of its files. They are then added as they stand, with any further keys
    // they carry.
    for (const auto& asset : content.value("assets", nlohmann::json::array())) {
        const std::string name = asset.value("name", "");
        const std::string bundle = asset.value("bundle", "");
        const auto entries = packedEntries.find(bundle);
        if (name.empty() || asset.value("type", "").empty() || entries == packedEntries.end() ||
            !HasEntry(entries->second, name)) {
            return Packed::Failure(fmt::format("asset {:?} is not in bundle {:?}", name, bundle));
        }
        assets.push_back(asset);
    }
    nlohmann::json manifest = {{"remoteAssetBundles", bundles},
                               {"remoteAssets", assets},
                               {"kitItems", content.value("kitItems", nlohmann::json::array())}};
    // Written only after all bundles and assets have passed, so a run that fails earlier writes no
    // manifest.
    if (auto written = FileSystem::WriteText(output / ManifestFileName, manifest.dump(1));
        !written) {
        return Packed::Failure(written.Error());
    }
    return Packed::Success(std::move(manifest));
}

// An empty bundle list passes, since there is nothing that could differ.
Status BundlePacker::Verify(const fs::path& output) {
    auto text = FileSystem::ReadText(output / ManifestFileName);
    if (!text) {
        return Status::Failure(text.Error());
    }
    const auto manifest = nlohmann::json::parse(text.Value(), nullptr, false);
    // The manifest is const, and indexing a const JSON object with a missing key is undefined, so
    // contains has to come before each use of the brackets.
    if (!manifest.is_object() || !manifest.contains("remoteAssetBundles")) {
        return Status::Failure("the manifest lists no bundles");
    }
    if (!manifest["remoteAssetBundles"].is_array()) {
        return Status::Failure("the manifest's bundles are not a list");
    }
    for (const auto& bundle : manifest["remoteAssetBundles"]) {
        // The types are checked here because the get calls below would throw on a wrong one. A
        // size that is negative or has a fraction is not an unsigned number and is refused.
        if (!bundle.is_object() || !bundle.contains("name") || !bundle["name"].is_string() ||
            !bundle.contains("size") || !bundle["size"].is_number_unsigned() ||
            !bundle.contains("sha256") || !bundle["sha256"].is_string()) {
            return Status::Failure("a bundle of the manifest lacks its name, size or SHA-256");
        }
        const std::string name = bundle["name"].get<std::string>();
        // The name comes from the manifest and is checked before it becomes part of a path. A bad
        // one takes the same failure route as an unreadable file.
        auto bytes = IsBundleName(name) ? FileSystem::ReadFile(output / (name + ".bundle"))
                                        : Result<std::vector<std::uint8_t>>::Failure("bad name");
        if (!bytes) {
            return Status::Failure(fmt::format("bundle {:?}: {}", name, bytes.Error()));
        }
        // The size is compared first, so the hash is worked out only for files of the right
        // length.
        if (bytes.Value().size() != bundle["size"].get<std::uint64_t>() ||
            Engine::Digest::Sha256Hex(bytes.Value()) != bundle["sha256"].get<std::string>()) {
            return Status::Failure(fmt::format("bundle {} differs from the manifest", name));
        }
        // Matching bytes do not prove that the archive can be opened, so it is opened as well,
        // with a scratch folder inside the output. The folder is deleted before the result is
        // looked at, so that the failure path clears it too.
        const fs::path scratch = output / ".verify";
        auto opened = Engine::ContentBundle::Open(bytes.Value(), scratch, name);
        (void)FileSystem::DeleteDirectory(scratch);
        if (!opened) {
            return Status::Failure(fmt::format("bundle {}: {}", name, opened.Error()));
        }
    }
    return Status::Success();
}
