/*
 * Puts a content folder on the HTTP server: the manifest as JSON, rewritten for this service's
 * address, and the bundle files, streamed from disk. A requested name is only looked up in the
 * folder's index, and the path to open comes from the entry found. The GET handlers share
 * ownership of the folder, which keeps it and the entries they point to alive.
 */
#include "tools/webservice/ContentEndpoints.h"

#include <fstream>
#include <system_error>

namespace WebService {

namespace {

constexpr const char* ManifestPath = "/api/v1/assets.php";
constexpr const char* BundlePattern = R"(/bundles/([^/]+))";
// Wider than the GET pattern, so other methods are refused with 405 on nested paths such as
// "/bundles/a/b" as well.
constexpr const char* AnyBundlePattern = R"(/bundles/.*)";

void RefuseOtherMethods(httplib::Server& server, const std::string& pattern) {
    const auto refuse = [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Allow", "GET, HEAD");
        response.set_header("Connection", "close");
        Service::SendJson(response, Reply::Error(405, "Only GET is accepted here"));
    };
    server.Post(pattern, refuse);
    server.Put(pattern, refuse);
    server.Patch(pattern, refuse);
    server.Delete(pattern, refuse);
}

// Opens the file before any content is promised, so one removed since the folder was read still
// gets a clean 404.
void SendBundle(httplib::Response& response, const ContentFolder::BundleFile& bundle) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(bundle.path, error);
    auto file = std::make_shared<std::ifstream>(bundle.path, std::ios::binary);
    if (error || !*file) {
        Service::SendJson(response, Reply::Error(404, "Not found"));
        return;
    }
    // The provider runs after this function has returned; its copy of the shared pointer keeps the
    // file open until the response is done.
    response.set_content_provider(
        static_cast<std::size_t>(size), "application/octet-stream",
        [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            file->seekg(static_cast<std::streamoff>(offset));
            // Sends at most 64 KiB a call, so a 100 KiB bundle takes two: 64 KiB, then 36 KiB from
            // the new offset.
            file->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
            const std::streamsize got = file->gcount();
            // Returning false ends the transfer, as when the file has become shorter than the size
            // announced.
            return got > 0 && sink.write(buffer, static_cast<std::size_t>(got));
        });
}

}  // namespace

void AddContentEndpoints(Service& service, std::shared_ptr<const ContentFolder> content,
                         const std::string& baseAddress) {
    httplib::Server& server = service.Http();
    const std::string bundlesBase = baseAddress + "/bundles";
    server.Get(ManifestPath,
               [content, bundlesBase](const httplib::Request&, httplib::Response& response) {
                   const auto manifest = content->ManifestFor(bundlesBase);
                   if (!manifest) {
                       Service::SendJson(response, Reply::Error(404, "No content is offered"));
                       return;
                   }
                   response.set_header("Cache-Control", "no-store");
                   response.set_content(*manifest, "application/json");
               });
    server.Get(
        BundlePattern, [content](const httplib::Request& request, httplib::Response& response) {
            const ContentFolder::BundleFile* bundle = content->Find(request.matches[1].str());
            if (bundle == nullptr) {
                Service::SendJson(response, Reply::Error(404, "Not found"));
                return;
            }
            SendBundle(response, *bundle);
        });
    RefuseOtherMethods(server, ManifestPath);
    RefuseOtherMethods(server, AnyBundlePattern);
}

}  // namespace WebService
