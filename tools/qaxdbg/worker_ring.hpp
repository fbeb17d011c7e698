// Items numbered 0, 1, 2, ... handed to worker threads in order and taken
// back in order, each in a slot of its own: the calling thread fills an
// item's slot (or leaves it to the worker), hands it out, and reads the slot
// again once the work is done; at most slots items are in flight. print's
// chunks of records and scan's chunks of a log go through it.
#ifndef QAXDBG_TOOL_WORKER_RING_HPP
#define QAXDBG_TOOL_WORKER_RING_HPP

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qaxdbg {

template <typename Slot> class WorkerRing {
  public:
    // What a worker does for an item in its slot. Each worker thread makes
    // its own with make_work, on that thread, before it takes an item.
    using Work = std::function<void(std::uint64_t item, Slot &slot)>;

    WorkerRing(unsigned jobs, std::size_t slots, std::function<Work()> make_work)
        : slots_(slots), done_(slots, false), make_work_(std::move(make_work))
    {
        workers_.reserve(jobs);
        for (unsigned i = 0; i < jobs; ++i) {
            workers_.emplace_back([this] { work(); });
        }
    }
    ~WorkerRing()
    {
        stop();
        for (std::thread &worker : workers_) {
            worker.join();
        }
    }
    WorkerRing(const WorkerRing &) = delete;
    WorkerRing &operator=(const WorkerRing &) = delete;

    // Whether a slot is free for the next item.
    bool has_room() const
    {
        return handed_ - released_ < slots_.size();
    }
    // The next item's number, and its slot (when there is room).
    std::uint64_t next() const
    {
        return handed_;
    }
    Slot &next_slot()
    {
        return slot(handed_);
    }
    // Hands the next item to the workers.
    void hand_out()
    {
        {
            const std::lock_guard lock(mutex_);
            ++handed_;
        }
        queued_.notify_one();
    }
    // The oldest item in flight: its number, and whether one is.
    std::uint64_t oldest() const
    {
        return released_;
    }
    bool in_flight() const
    {
        return released_ != handed_;
    }
    // Whether the work of item (handed out, not taken back) is done.
    bool done(std::uint64_t item)
    {
        const std::lock_guard lock(mutex_);
        return done_[item % slots_.size()];
    }
    // item's slot, once its work is done.
    Slot &wait(std::uint64_t item)
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return done_[item % slots_.size()]; });
        return slot(item);
    }
    // Takes the oldest item in flight back: its slot is free again.
    void release()
    {
        const std::lock_guard lock(mutex_);
        done_[released_ % slots_.size()] = false;
        ++released_;
    }
    // The workers take no more items; those at work finish theirs.
    void stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        queued_.notify_all();
    }

  private:
    Slot &slot(std::uint64_t item)
    {
        return slots_[item % slots_.size()];
    }

    void work()
    {
        const Work work = make_work_();
        std::unique_lock lock(mutex_);
        for (;;) {
            queued_.wait(lock, [&] { return stop_ || taken_ < handed_; });
            if (stop_) {
                return;
            }
            const std::uint64_t item = taken_++;
            lock.unlock();
            work(item, slot(item));
            lock.lock();
            done_[item % slots_.size()] = true;
            finished_.notify_all();
        }
    }

    std::vector<Slot> slots_; // item n in slots_[n % size]
    std::vector<bool> done_;  // guarded by mutex_
    std::function<Work()> make_work_;
    std::uint64_t handed_ = 0;   // items handed out
    std::uint64_t taken_ = 0;    // items a worker took
    std::uint64_t released_ = 0; // items taken back
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable queued_;   // an item to take, or stop
    std::condition_variable finished_; // an item's work is done
    std::vector<std::thread> workers_; // last: they start once the rest is ready
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_WORKER_RING_HPP
