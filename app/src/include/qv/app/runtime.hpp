#pragma once
// Worker threads for the commands that run as tasks, and a separate pool for
// blocking work that a task hands off and waits for.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace qv::app {

// Threads start on first use, up to max_threads, a new one only when none is
// idle. The destructor runs every job already queued, then joins.
class ThreadPool {
public:
    explicit ThreadPool(std::size_t max_threads);
    ~ThreadPool();
    // Runs every job already queued, then joins; a job posted afterwards runs
    // on the caller's thread. Idempotent.
    void shutdown();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(std::function<void()> job);
    std::size_t thread_count() const;

private:
    void work();

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t max_threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// Destroying it runs every job already queued, the blocking work that tasks
// hand off meanwhile included, then joins both pools.
class Runtime {
public:
    explicit Runtime(std::size_t workers = 0, std::size_t blocking = 64);

    // Starts a task on a worker thread.
    void spawn(std::function<void()> task);

    // Waits until no task or blocking work is queued or running, the work
    // those hand off included; the pools stay up for more. An owner of state
    // the jobs reach calls it before that state goes while the runtime lives
    // on. Not from a job: it would wait for itself.
    void wait_idle();

    // Runs fn on the blocking pool; the future gives its result.
    template <class F>
    auto spawn_blocking(F&& fn) -> std::future<std::invoke_result_t<F>> {
        using R = std::invoke_result_t<F>;
        auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
        auto result = job->get_future();
        begin_job();
        blocking_.post([this, job] {
            JobDone done{*this};
            (*job)();
        });
        return result;
    }

private:
    // Counts the jobs of both pools, so wait_idle sees work a job hands off
    // (counted before the job that hands it off ends).
    struct JobDone {
        Runtime& runtime;
        ~JobDone() { runtime.end_job(); }
    };
    void begin_job();
    void end_job();

    // Before the pools: their threads still count jobs while they drain.
    std::mutex idle_mutex_;
    std::condition_variable idle_;
    std::size_t pending_ = 0;
    // Blocking pool first, so it is destroyed last: a task draining at the
    // end may still hand work to it.
    ThreadPool blocking_;
    ThreadPool workers_;
};

}  // namespace qv::app
