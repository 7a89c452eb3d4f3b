#include "Scripts/Online/GameServerClient.h"

Engine::Routine GameServerClient::PostURL(std::string url, WebForm form, ReqDeligate callback,
                                          float timeout) {
    (void)form;
    (void)timeout;
    Engine::Log::Info("POST Request sent to {}", url);
    if (callback) {
        callback(false, 0, "web requests are not available");
    }
    co_return;
}
