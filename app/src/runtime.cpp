#include "qv/app/runtime.hpp"

#include <algorithm>

namespace qv::app {

ThreadPool::ThreadPool(std::size_t max_threads) : max_threads_(std::max<std::size_t>(max_threads, 1)) {}

ThreadPool::~ThreadPool() { shutdown(); }

void ThreadPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    ready_.notify_all();
    for (auto& t : threads) t.join();
}

void ThreadPool::post(std::function<void()> job) {
    {
        std::unique_lock lock(mutex_);
        if (stopping_) {
            lock.unlock();
            job();
            return;
        }
        jobs_.push_back(std::move(job));
        // A new thread only when every running one is busy with other jobs.
        if (idle_ < jobs_.size() && threads_.size() < max_threads_) {
            threads_.emplace_back([this] { work(); });
        }
    }
    ready_.notify_one();
}

std::size_t ThreadPool::thread_count() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void ThreadPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;  // stopping, and nothing left to run
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

Runtime::Runtime(std::size_t workers, std::size_t blocking)
    : blocking_(blocking), workers_(workers != 0 ? workers : std::max(2u, std::thread::hardware_concurrency())) {}

void Runtime::spawn(std::function<void()> task) {
    begin_job();
    workers_.post([this, task = std::move(task)] {
        JobDone done{*this};
        task();
    });
}

void Runtime::begin_job() {
    std::lock_guard lock(idle_mutex_);
    ++pending_;
}

void Runtime::end_job() {
    std::lock_guard lock(idle_mutex_);
    if (--pending_ == 0) idle_.notify_all();
}

void Runtime::wait_idle() {
    std::unique_lock lock(idle_mutex_);
    idle_.wait(lock, [this] { return pending_ == 0; });
}

}  // namespace qv::app
