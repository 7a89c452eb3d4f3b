#include "Scripts/Core/ImageLoader.h"

#include <algorithm>
#include <cctype>

#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/Device.h"
#include "engine/Services/Png.h"
#include "engine/Services/WebFetch.h"
#include "engine/UI/AspectRatioFitter.h"

using Engine::Log;

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

bool ImageLoader::IsServerImageAddress(std::string_view url) {
    if (!Engine::Device::IsWebUrl(url))
        return false;
    if (StartsWithNoCase(url, "https://"))
        return true;
    // The web service's own address, up to its path: "http://host:port@elsewhere/" is not.
    const std::string base = Vendor::CurrentHost() + "/";
    return StartsWithNoCase(url, base);
}

Engine::Routine ImageLoader::LoadImageAsync(std::string url, Engine::RawImage& rawImage) {
    return Load(std::move(url), rawImage, MaximumImageBytes, 10.0f);
}

Engine::Routine ImageLoader::LoadServerImageAsync(std::string url, Engine::RawImage& rawImage) {
    if (!IsServerImageAddress(url)) {
        Log::Error(
            "Image {:?} not loaded: a server's picture comes over https or from the web "
            "service",
            url.substr(0, 200));
        return Load({}, rawImage, 0, 0.0f);
    }
    return Load(std::move(url), rawImage, MaximumServerImageBytes, ServerImageTimeoutSeconds);
}

Engine::Routine ImageLoader::Load(std::string url, Engine::RawImage& rawImage, std::size_t maxBytes,
                                  float timeoutSeconds) {
    const Engine::Handle<Engine::RawImage> image = rawImage.SelfAs<Engine::RawImage>();
    if (url.empty())
        co_return;
    if (!Engine::Device::IsWebUrl(url)) {
        Log::Error("Image {:?} not loaded: only http and https addresses are fetched", url);
        co_return;
    }
    Engine::FetchRequest request;
    request.url = url;
    request.maxBytes = maxBytes;
    request.timeoutSeconds = timeoutSeconds;
    auto reply = Engine::WebFetch::Current()->Fetch(request);
    co_await Engine::WaitUntil{[reply] { return reply->isDone; }};
    if (!reply->Succeeded()) {
        Log::Error("Image {} not loaded: {}", url, reply->error);
        co_return;
    }
    if (reply->body.size() > maxBytes) {
        Log::Error("Image {} not loaded: larger than {} bytes", url, maxBytes);
        co_return;
    }
    auto decoded = Engine::Png::Decode(reply->body, Engine::Texture2D::MaximumSize);
    reply.reset();
    if (!decoded) {
        Log::Error("Image {} not loaded: {}", url, decoded.Error());
        co_return;
    }
    if (!image) {
        co_return;
    }
    image->texture = TextureAsset::TextureOf(decoded.Value(), url);
    if (auto fitter = image->GetComponent<Engine::AspectRatioFitter>()) {
        fitter->SetAspectRatio(static_cast<float>(decoded.Value().width) /
                               static_cast<float>(decoded.Value().height));
    }
}
