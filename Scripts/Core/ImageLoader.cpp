#include "Scripts/Core/ImageLoader.h"

#include "Scripts/Core/UIAssets.h"
#include "engine/Services/Device.h"
#include "engine/Services/Png.h"
#include "engine/Services/WebFetch.h"
#include "engine/UI/AspectRatioFitter.h"

using Engine::Log;

Engine::Routine ImageLoader::LoadImageAsync(std::string url, Engine::RawImage& rawImage) {
    const Engine::Handle<Engine::RawImage> image = rawImage.SelfAs<Engine::RawImage>();
    if (!Engine::Device::IsWebUrl(url)) {
        Log::Error("Image {:?} not loaded: only http and https addresses are fetched", url);
        co_return;
    }
    Engine::FetchRequest request;
    request.url = url;
    request.maxBytes = MaximumImageBytes;
    auto reply = Engine::WebFetch::Current()->Fetch(request);
    co_await Engine::WaitUntil{[reply] { return reply->isDone; }};
    if (!reply->Succeeded()) {
        Log::Error("Image {} not loaded: {}", url, reply->error);
        co_return;
    }
    if (reply->body.size() > MaximumImageBytes) {
        Log::Error("Image {} not loaded: larger than {} bytes", url, MaximumImageBytes);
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
