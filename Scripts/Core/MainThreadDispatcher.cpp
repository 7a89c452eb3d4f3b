#include "Scripts/Core/MainThreadDispatcher.h"

#include "engine/Core/BootHooks.h"
#include "engine/Core/ThreadId.h"

bool MainThreadDispatcher::IsMainThread() {
    int id = _mainThreadId.load(std::memory_order_acquire);
    return id != 0 && id == Engine::CurrentThreadNumericId();
}

void MainThreadDispatcher::RunOnMainThread(Action action) {
    if (!action)
        return;
    if (IsMainThread()) {
        action();
        return;
    }
    std::lock_guard lock(queueMutex);
    _queue.push_back(std::move(action));
}

Engine::Task<void> MainThreadDispatcher::RunOnMainThreadAsync(Action action) {
    if (!action)
        return Engine::CompletedTask();
    Engine::TaskSource<void> source;
    RunOnMainThread([source, action]() mutable {
        try {
            action();
            source.SetResult();
        } catch (...) {
            source.SetException(std::current_exception());
        }
    });
    return source.GetTask();
}

bool MainThreadDispatcher::TryTake(Action& action) {
    std::lock_guard lock(queueMutex);
    if (_queue.empty())
        return false;
    action = std::move(_queue.front());
    _queue.pop_front();
    return true;
}

void MainThreadDispatcher::Bootstrap() {
    if (_runner.Alive())
        return;
    _mainThreadId.store(Engine::CurrentThreadNumericId(), std::memory_order_release);
    Engine::Runtime& runtime = Engine::Runtime::Current();
    Engine::Handle<Engine::GameObject> hidden = runtime.CreateObject("[MainThreadDispatcher]");
    runtime.DontDestroyOnLoad(*hidden);
    _runner = hidden->AddComponent<Runner>();
}

void MainThreadDispatcher::Runner::Drain() {
    Action action;
    while (TryTake(action)) {
        try {
            action();
        } catch (const std::exception& e) {
            Engine::Log::Error("MainThreadDispatcher action threw: {}", e.what());
        } catch (...) {
            Engine::Log::Error("MainThreadDispatcher action threw an unknown exception");
        }
    }
}

TAVRIN_REGISTER_COMPONENT_AS(MainThreadDispatcher::Runner, MainThreadDispatcherRunner);
TAVRIN_BOOT_HOOK(MainThreadDispatcherBootstrap, &MainThreadDispatcher::Bootstrap);
