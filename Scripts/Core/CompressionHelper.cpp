/*
 * Runs the string compressor on the runtime's thread pool in two styles. The Async methods hand
 * back the pool's task, while the callback methods go through RunThenCall, which picks the thread
 * that receives the outcome. Each job owns its input by move, so the caller's buffer need not
 * outlive the call.
 */
#include "Scripts/Core/CompressionHelper.h"

#include <exception>

#include "Scripts/Core/MainThreadDispatcher.h"
#include "Scripts/Core/StringCompressor.h"

namespace Kelm {

namespace {

template <typename R, typename Work>
void RunThenCall(Work work, std::function<void(R)> callback) {
    // Read before submitting, because inside the job the question would be about the worker, not
    // the caller.
    const bool fromMainThread = MainThreadDispatcher::IsMainThread();
    Engine::Runtime::Current().Pool().Submit(
        [work = std::move(work), callback = std::move(callback), fromMainThread]() mutable {
            std::exception_ptr failure;
            // R needs a default value, since the result exists before the work runs and stays so
            // if it throws.
            R result{};
            try {
                result = work();
            } catch (...) {
                // The exception is kept as a value so that it can cross to the thread where resume
                // runs.
                failure = std::current_exception();
            }
            auto resume = [failure, result = std::move(result), callback]() mutable {
                // The failure is tested before the callback, so it is raised even when no callback
                // was given.
                if (failure) {
                    std::rethrow_exception(failure);
                }
                if (callback) {
                    callback(std::move(result));
                }
            };
            if (fromMainThread) {
                MainThreadDispatcher::RunOnMainThread(std::move(resume));
            } else {
                // This call is outside the try block, so an exception from the callback is not
                // caught as a failure of the work.
                resume();
            }
        });
}

}  // namespace

Engine::Task<std::vector<std::uint8_t>> CompressionHelper::GzipCompressAsync(std::string text) {
    return Engine::Runtime::Current().Pool().Submit(
        [text = std::move(text)] { return CompressString::StringCompressor::Compress(text); });
}

Engine::Task<std::string> CompressionHelper::GzipDecompressAsync(std::vector<std::uint8_t> bytes) {
    return Engine::Runtime::Current().Pool().Submit(
        [bytes = std::move(bytes)] { return CompressString::StringCompressor::Decompress(bytes); });
}

void CompressionHelper::GzipCompress(std::string text,
                                     std::function<void(std::vector<std::uint8_t>)> callback) {
    RunThenCall<std::vector<std::uint8_t>>(
        [text = std::move(text)] { return CompressString::StringCompressor::Compress(text); },
        std::move(callback));
}

void CompressionHelper::GzipDecompress(std::vector<std::uint8_t> bytes,
                                       std::function<void(std::string)> callback) {
    RunThenCall<std::string>(
        [bytes = std::move(bytes)] { return CompressString::StringCompressor::Decompress(bytes); },
        std::move(callback));
}

}  // namespace Kelm
