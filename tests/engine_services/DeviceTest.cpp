/*
 * Runs Device against a private data folder and without opening a browser. The fixture points
 * FileSystem, whose data folder is process-wide, at a new temporary folder for each test and
 * resets it afterwards. Launches go to a lambda that stores the address in the fixture and returns
 * a chosen result, so a test can compare what was passed on. One test builds Device without that
 * lambda and puts a script first on PATH to see the real command line.
 */
#include "engine/Services/Device.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Services/FileSystem.h"
#include "support/TempDir.h"

using Engine::Device;
using Engine::FileSystem;

namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { FileSystem::SetDataFolder(data.Path()); }
    void TearDown() override { FileSystem::SetDataFolder(std::nullopt); }

    // Checks the shape of a version 4 UUID: 36 characters, dashes at indexes 8, 13, 18 and 23 and
    // nowhere else, and the version digit 4 at index 14. Other characters are not tested for being
    // hex digits.
    static bool LooksLikeUuid(const std::string& id) {
        if (id.size() != 36 || id[14] != '4') {
            return false;
        }
        for (std::size_t i = 0; i < id.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash != (id[i] == '-')) {
                return false;
            }
        }
        return true;
    }

    TempDir data;
    std::vector<std::string> opened;
    // The lambda captures the fixture, so a Device built with it must not outlive the test. The
    // given result is what the launcher reports back to OpenUrl.
    Device::UrlLauncher Recorder(bool result = true) {
        return [this, result](const std::string& url) {
            opened.push_back(url);
            return result;
        };
    }
};

TEST_F(DeviceTest, UniqueIdIsStableAcrossCallsAndInstances) {
    Device first(Recorder());
    const std::string id = first.UniqueId();
    EXPECT_TRUE(LooksLikeUuid(id)) << id;
    EXPECT_EQ(first.UniqueId(), id);
    Device second(Recorder());
    EXPECT_EQ(second.UniqueId(), id);
    EXPECT_EQ(FileSystem::ReadText(data / "device-id").Value(), id);

    // Another installation (data folder) has its own id.
    TempDir other;
    FileSystem::SetDataFolder(other.Path());
    EXPECT_NE(Device(Recorder()).UniqueId(), id);
}

TEST_F(DeviceTest, BrokenIdFileIsReplaced) {
    // Stored text that does not look like an id must not be returned; a new id has to overwrite it
    // and then stay the same for later instances.
    ASSERT_TRUE(FileSystem::WriteText(data / "device-id", "../../not an id"));
    const std::string id = Device(Recorder()).UniqueId();
    EXPECT_TRUE(LooksLikeUuid(id)) << id;
    EXPECT_EQ(FileSystem::ReadText(data / "device-id").Value(), id);
    EXPECT_EQ(Device(Recorder()).UniqueId(), id);
}

TEST_F(DeviceTest, OnlyWebAddressesAreOpenedAsOneArgument) {
    Device device(Recorder());
    // The scheme is matched without regard to case, and shell characters such as $( ) ; and | must
    // arrive unchanged.
    const char* accepted[] = {
        "https://example.org/login",
        "http://localhost:8080/account?x=1&y=$(reboot);ls|cat",
        "HTTPS://EXAMPLE.ORG",
    };
    for (const char* url : accepted) {
        EXPECT_TRUE(device.OpenUrl(url)) << url;
    }
    EXPECT_EQ(opened, (std::vector<std::string>(std::begin(accepted), std::end(accepted))));

    opened.clear();
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org",
        "https://",
        "https:///path",
        "http:/example.org",
        " https://example.org",
        "https://example.org/a b",
        "https://example.org/\n--help",
        "-https://example.org",
        "mailto:someone@example.org",
        "https:example.org",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(device.OpenUrl(url)) << url;
    }
    EXPECT_TRUE(opened.empty());

    Device failing(Recorder(false));
    EXPECT_FALSE(failing.OpenUrl("https://example.org"));
}

// A stand-in xdg-open on PATH records how it was called, so no browser starts.
TEST_F(DeviceTest, XdgOpenGetsTheAddressAsItsOnlyArgument) {
    TempDir bin;
    const auto record = bin / "called";
    // The script writes to a .tmp name and renames it, so the polling loop below cannot see a
    // half-written record.
    ASSERT_TRUE(FileSystem::WriteText(
        bin / "xdg-open",
        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$TAVRIN_TEST_RECORD.tmp\"\n"
        "mv \"$TAVRIN_TEST_RECORD.tmp\" \"$TAVRIN_TEST_RECORD\"\n",
        0700u));
    const std::optional<std::string> oldPath =
        std::getenv("PATH") ? std::optional<std::string>(std::getenv("PATH")) : std::nullopt;
    // The script's folder comes first to win the lookup; /usr/bin and /bin stay so that the script
    // finds mv.
    setenv("PATH", (bin.Path().string() + ":/usr/bin:/bin").c_str(), 1);
    setenv("TAVRIN_TEST_RECORD", record.c_str(), 1);

    Device device;
    const std::string url = "https://example.org/a?b=$(reboot);c|d&e='f'";
    const bool launched = device.OpenUrl(url);
    // OpenUrl may return before the script has run, so wait up to 500 times 10 ms, about 5
    // seconds.
    for (int i = 0; i < 500 && !FileSystem::Exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The environment is put back before the first ASSERT, which would leave the test early on
    // failure.
    if (oldPath) {
        setenv("PATH", oldPath->c_str(), 1);
    }
    unsetenv("TAVRIN_TEST_RECORD");
    ASSERT_TRUE(launched);
    const auto called = FileSystem::ReadText(record);
    ASSERT_TRUE(called) << called.Error();
    EXPECT_EQ(called.Value(), "1\n" + url + "\n");
}

TEST_F(DeviceTest, AppVersionIsTheBuildsVersion) {
    EXPECT_EQ(Device::AppVersion(), TAVRIN_APP_VERSION);
    EXPECT_FALSE(Device::AppVersion().empty());
}

}  // namespace
