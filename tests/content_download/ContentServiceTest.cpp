/*
 * Boots the game against a local web service through the real HTTP client and follows the sample
 * content from manifest to prompt, download, cache and loaded scene. Later starts reuse the same
 * data folder: one must fetch no bundle again, the next must manage with the service stopped. The
 * other tests leave the game out and send raw requests, to check which paths and methods the
 * service answers and that a manifest cannot widen what it serves. Each test gets its own service
 * and its own copy of the content.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "content_download/ContentDownloadFixture.h"
#include "engine/Net/HttpWebFetch.h"
#include "engine/Services/Json.h"
#include "peers/WebServicePeer.h"
#include "support/FrameWait.h"
#include "support/TestPaths.h"

using Engine::FileSystem;
using Engine::LogCapture;
namespace fs = std::filesystem;

namespace {

constexpr const char* kNotice = "Could not fetch content";
constexpr const char* kBundleFile = "sample-pack.bundle";

// Every file of a folder with its size and time of change.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(
    const fs::path& folder) {
    // Keyed by path relative to the folder. Comparing two of these maps shows files added,
    // removed, resized or rewritten, but does not look at their bytes.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = {entry.file_size(),
                                                                  entry.last_write_time()};
    }
    return files;
}

// A status of -1 means that no request got through, which matches none of the expected codes.
struct RawReply {
    int status = -1;
    std::string body;
};

// One request sent byte for byte as given (no client tidies the path).
RawReply Raw(int port, const std::string& method, const std::string& target) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return {};
    }
    // Connection: close makes the server end the stream after its reply, and the read loop below
    // depends on that to finish.
    const std::string request = method + " " + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                                "Connection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it SIGPIPE
    // could end the whole test program.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        close(fd);
        return {};
    }
    std::string reply;
    char buffer[4096];
    // One reply may arrive in several pieces, so reading goes on until recv gives 0 at the end of
    // the stream or a negative value on error.
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    RawReply out;
    // The status follows the first space, as in "HTTP/1.1 200 OK". If there is no space, npos + 1
    // wraps to 0 and substr takes the whole reply instead of throwing.
    std::istringstream(reply.substr(reply.find(' ') + 1)) >> out.status;
    const std::size_t head = reply.find("\r\n\r\n");
    if (head != std::string::npos)
        out.body = reply.substr(head + 4);
    return out;
}

int PortOf(const std::string& url) {
    return std::stoi(url.substr(url.rfind(':') + 1));
}

}  // namespace

// The game as it boots, against the real local web service serving a copy of the packed
// sample content, through the real HTTP client.
class ContentServiceTest : public ContentDownloadTest {
protected:
    // The order matters. The content must be in place before the service is given its folder, and
    // the address can be published only once the service has one. The last line replaces the
    // folder-backed transport that the base constructor installed. All of this precedes Boot(),
    // which the tests call themselves.
    ContentServiceTest() {
        fs::copy(TestSampleBundlesDir(), content, fs::copy_options::recursive);
        service = std::make_unique<WebServicePeer>(
            serviceData.Path(), std::vector<std::string>{"--bundles", content.string()});
        setenv("TAVRIN_WEB_URL", service->BaseUrl().c_str(), 1);
        Engine::WebFetch::Use(std::make_shared<Engine::HttpWebFetch>());
    }
    // Runs before the base destructor, which then drops the runtime and the HTTP transport.
    ~ContentServiceTest() override { unsetenv("TAVRIN_WEB_URL"); }

    int Port() const { return PortOf(service->BaseUrl()); }

    // Steps frames on the wall clock until the condition holds (false after maxMs).
    bool Pump(const std::function<bool()>& condition, int maxMs = 20000) {
        return RunFramesOnWallClock(*runtime, condition, maxMs);
    }

    // How often the service sent the bundle file in full, from its request log.
    int BundleGets() const {
        std::ifstream log(serviceData / "service.log");
        // Whole lines are compared, so a HEAD request or a GET with another status is not counted.
        const std::string wanted = std::string("GET /bundles/") + kBundleFile + " 200";
        int count = 0;
        for (std::string line; std::getline(log, line);)
            count += line == wanted ? 1 : 0;
        return count;
    }

    // The served folder, with room beside it for a file nobody may reach.
    TempDir root{"tavrin-bundles"};
    // Must stay below root, because members are initialised in order of declaration and this one
    // reads it.
    fs::path content = root / "content";
    TempDir serviceData{"tavrin-service"};
    // Declared last and so destroyed first, while the folders it was given still exist.
    std::unique_ptr<WebServicePeer> service;
};

TEST_F(ContentServiceTest, TheSampleIsFetchedCachedAndLoadedFromTheService) {
    LogCapture log;
    Boot();
    // The prompt appears only after frames have run, since the manifest has to arrive first.
    ASSERT_TRUE(Pump([&] { return ConfirmShowing(); }));
    EXPECT_FALSE(log.Contains(kNotice));
    auto sample = Assets().AssetBundles.Get("sample-pack");
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->url, service->BaseUrl() + "/bundles/" + kBundleFile)
        << "the served manifest points at the service itself";
    const auto packed =
        Engine::Json::Parse(FileSystem::ReadText(content / "asset_manifest.json").Value());
    ASSERT_TRUE(packed);
    // Expected values come from the packed manifest itself, so repacking the sample does not break
    // the test.
    const auto& entry = packed.Value()["remoteAssetBundles"][0];
    EXPECT_EQ(sample->size, entry["size"].get<std::int64_t>());
    EXPECT_EQ(sample->sha256, entry["sha256"].get<std::string>());
    // Accepts the download prompt; the wait that follows covers both fetching and loading.
    UI().ConfirmChoice();
    ASSERT_TRUE(Pump([&] { return Assets().ReadyToPlay(); }));
    EXPECT_TRUE(sample->Loaded);
    EXPECT_FALSE(Assets().ErrorLoadingEssential);
    EXPECT_TRUE(Assets().IsBundleAlreadyOnDisk(*sample));

    ASSERT_NE(Vendor::Instance(), nullptr);
    EXPECT_TRUE(Vendor::Instance()->kitItems.Get("KitHelmets_ContentSampleAero"));

    Engine::ContentBundle* bundle = Assets().BundleOf("Scenes_SampleLoop");
    ASSERT_NE(bundle, nullptr);
    auto load = bundle->LoadSceneAsync(runtime->Scenes(), "SampleLoop");
    ASSERT_TRUE(Pump([&] { return load->isDone; }));
    EXPECT_FALSE(load->failed) << load->error;
    EXPECT_TRUE(runtime->Find("Finish"));
    // The service writes its log in its own time, so the line may appear after the client has the
    // file. The count is therefore awaited, not read once.
    ASSERT_TRUE(Pump([&] { return BundleGets() == 1; }, 5000));

    // The second start finds the bundle in the cache and asks nothing.
    Boot();
    ASSERT_TRUE(Pump([&] { return Assets().ReadyToPlay(); }));
    EXPECT_FALSE(ConfirmShowing());
    // Looked up afresh, because the earlier sample pointer comes from the runtime that Boot() has
    // replaced.
    EXPECT_TRUE(Assets().AssetBundles.Get("sample-pack")->Loaded);
    EXPECT_FALSE(log.Contains(kNotice));
    // Gives an unwanted request time to reach the log; an immediate count could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(BundleGets(), 1) << "a cache hit downloads nothing";

    // Without the service the stored manifest and the cache carry the start.
    service->Stop();
    Boot();
    ASSERT_TRUE(Pump([&] { return Assets().ReadyToPlay(); }));
    // Shows that this start really took the fallback path and did not reach a service.
    EXPECT_TRUE(log.Contains("Online bundle data failed, trying cached manifest..."));
    EXPECT_TRUE(Assets().AssetBundles.Get("sample-pack")->Loaded);
    EXPECT_FALSE(log.Contains(kNotice));
}

TEST_F(ContentServiceTest, OnlyTheListedBundlesAreServedAndOnlyToGet) {
    // A file beside the content and one inside it that the manifest does not list.
    ASSERT_TRUE(FileSystem::WriteText(root / "outside.txt", "x"));
    ASSERT_TRUE(FileSystem::WriteText(content / "unlisted.bundle", "x"));
    // Taken after the extra files are written, so any difference at the end comes from the
    // requests.
    const auto before = Snapshot(content);
    struct Case {
        const char* method;
        std::string target;
        int status;
    };
    // Parent steps appear both plainly and percent-encoded, since decoding could turn a
    // harmless-looking name into a path. Files that exist but are not listed answer 404 like
    // missing ones. Other methods answer 405 even where the name does not exist, as with PUT on
    // new.bundle.
    const Case cases[] = {
        {"GET", std::string("/bundles/") + kBundleFile, 200},
        {"HEAD", std::string("/bundles/") + kBundleFile, 200},
        {"GET", "/api/v1/assets.php?v=0.1&platform=Linux", 200},
        {"GET", "/bundles/missing.bundle", 404},
        {"GET", "/bundles/unlisted.bundle", 404},
        {"GET", "/bundles/asset_manifest.json", 404},
        {"GET", "/bundles/../asset_manifest.json", 404},
        {"GET", "/bundles/..%2Fasset_manifest.json", 404},
        {"GET", "/bundles/%2E%2E%2F%2E%2E%2Foutside.txt", 404},
        {"GET", "/bundles/../../outside.txt", 404},
        {"GET", "/bundles/..", 404},
        {"GET", std::string("/bundles/") + kBundleFile + "/..", 404},
        {"GET", "/bundles/", 404},
        {"POST", std::string("/bundles/") + kBundleFile, 405},
        {"DELETE", std::string("/bundles/") + kBundleFile, 405},
        {"PUT", "/bundles/new.bundle", 405},
        {"POST", "/api/v1/assets.php", 405},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raw(Port(), c.method, c.target).status, c.status) << c.method << " " << c.target;
    // The refused POST, PUT and DELETE requests must leave no trace on disk.
    EXPECT_EQ(Snapshot(content), before);
}

TEST_F(ContentServiceTest, AManifestNamingFilesOutsideItsFolderServesOnlyItsOwnBundles) {
    TempDir other{"tavrin-crafted"};
    const fs::path folder = other / "content";
    fs::create_directories(folder);
    ASSERT_TRUE(FileSystem::WriteText(other / "secret.txt", "secret"));
    ASSERT_TRUE(FileSystem::WriteText(folder / "good.bundle", "bytes"));
    // The link has a plain name inside the folder but its target lies outside, so checking the
    // name alone would not exclude it.
    fs::create_symlink(other / "secret.txt", folder / "link.bundle");
    nlohmann::json manifest = {{"remoteAssetBundles", nlohmann::json::array()},
                               {"kitItems", nlohmann::json::array()}};
    // Of these six addresses just good.bundle names a regular file inside the folder. Its content,
    // "bytes", is 5 long and so agrees with the size given.
    for (const char* url :
         {"http://h/bundles/good.bundle", "http://h/bundles/..", "http://h/bundles/../secret.txt",
          "http://h/bundles/link.bundle", "http://h/bundles/", "http://h/bundles/absent.bundle"})
        manifest["remoteAssetBundles"].push_back({{"name", "b"}, {"url", url}, {"size", 5}});
    // An entry with no url at all must be dropped without spoiling the rest of the manifest.
    manifest["remoteAssetBundles"].push_back({{"name", "no-address"}});
    ASSERT_TRUE(FileSystem::WriteText(folder / "asset_manifest.json", manifest.dump()));

    // Hides the fixture's member of the same name; this second service gets a data folder of its
    // own.
    TempDir data{"tavrin-crafted-service"};
    WebServicePeer crafted(data.Path(), {"--bundles", folder.string()});
    const int port = PortOf(crafted.BaseUrl());
    const RawReply served = Raw(port, "GET", "/api/v1/assets.php");
    ASSERT_EQ(served.status, 200);
    const auto listed = nlohmann::json::parse(served.body)["remoteAssetBundles"];
    ASSERT_EQ(listed.size(), 1u) << served.body;
    // The host "h" from the manifest is replaced by the service's own address, so clients come
    // back to the service for the file.
    EXPECT_EQ(listed[0]["url"], crafted.BaseUrl() + "/bundles/good.bundle");
    EXPECT_EQ(Raw(port, "GET", "/bundles/good.bundle").body, "bytes");
    // Being left out of the list is not enough: asking directly for a dropped name must fail too.
    for (const char* target : {"/bundles/link.bundle", "/bundles/../secret.txt",
                               "/bundles/..%2Fsecret.txt", "/bundles/absent.bundle"})
        EXPECT_EQ(Raw(port, "GET", target).status, 404) << target;
}

TEST_F(ContentServiceTest, AFolderWithoutAManifestServesNoContent) {
    TempDir empty{"tavrin-no-content"};
    TempDir data{"tavrin-empty-service"};
    // Runs beside the fixture's service, which does have content; the requests below go to this
    // one's port.
    WebServicePeer bare(data.Path(), {"--bundles", empty.Path().string()});
    EXPECT_EQ(Raw(PortOf(bare.BaseUrl()), "GET", "/api/v1/assets.php").status, 404);
    EXPECT_EQ(Raw(PortOf(bare.BaseUrl()), "GET", "/bundles/asset_manifest.json").status, 404);
}
