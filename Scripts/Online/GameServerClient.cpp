#include "Scripts/Online/GameServerClient.h"

#include "engine/Net/HttpClient.h"
#include "engine/Net/HttpRequest.h"

Engine::Routine GameServerClient::PostURL(std::string url, WebForm form, ReqDeligate callback,
                                          float timeout, ProgressDelegate progress) {
    return Run("POST", Engine::HttpRequest::PostForm(std::move(url), form), std::move(callback),
               timeout, std::move(progress));
}

Engine::Routine GameServerClient::GetURL(std::string url, ReqDeligate callback, float timeout) {
    return Run("GET", Engine::HttpRequest::Get(std::move(url)), std::move(callback), timeout, {});
}

Engine::Routine GameServerClient::Run(const char* method,
                                      std::shared_ptr<Engine::HttpRequest> request,
                                      ReqDeligate callback, float timeout,
                                      ProgressDelegate progress) {
    Engine::Log::Info("{} Request sent to {}", method, request->Url());
    // The request goes with the routine's frame however the routine ends: completed, timed
    // out, a callback that threw, or abandoned with its component (dropping it aborts it).
    Engine::Runtime::Current().Http().Send(request);
    // The frame clock: the scaled game clock, which stands still while the game is paused.
    const double start = Engine::Time::TimeSinceStart();
    std::uint64_t reported = 0;
    for (;;) {
        if (request->IsDone()) {
            const bool result = request->Succeeded();
            const std::int64_t status = request->Status();
            std::string data = request->Body();
            if (callback)
                callback(result, status, std::move(data));
            co_return;
        }
        if (Engine::Time::TimeSinceStart() - start >= static_cast<double>(timeout)) {
            Engine::Log::Error("Request timed out.");
            request->Abort();
            if (callback)
                callback(false, TimeoutStatus, TimeoutText);
            co_return;
        }
        if (progress && request->BytesReceived() != reported) {
            reported = request->BytesReceived();
            progress(reported, request->ExpectedBytes().value_or(0));
        }
        co_await Engine::NextFrame{};
    }
}
