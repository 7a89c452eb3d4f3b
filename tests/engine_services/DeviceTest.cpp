#include "engine/Services/Device.h"

#include <gtest/gtest.h>

#include <string>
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
    ASSERT_TRUE(FileSystem::WriteText(data / "device-id", "../../not an id"));
    const std::string id = Device(Recorder()).UniqueId();
    EXPECT_TRUE(LooksLikeUuid(id)) << id;
    EXPECT_EQ(FileSystem::ReadText(data / "device-id").Value(), id);
    EXPECT_EQ(Device(Recorder()).UniqueId(), id);
}

TEST_F(DeviceTest, OnlyWebAddressesAreOpenedAsOneArgument) {
    Device device(Recorder());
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

TEST_F(DeviceTest, AppVersionIsTheBuildsVersion) {
    EXPECT_EQ(Device::AppVersion(), TAVRIN_APP_VERSION);
    EXPECT_FALSE(Device::AppVersion().empty());
}

}  // namespace
