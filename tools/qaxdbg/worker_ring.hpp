// Items numbered 0, 1, 2, ... handed to worker threads in order and taken
// back in order, each in a slot of its own: the calling thread fills an
// item's slot (or leaves it to the worker), hands it out, and reads the slot
// again once the work is done; at most slots items are in flight. print's
// chunks of records and scan's chunks of a log go through it.
//
// Handing items over costs the handing thread, which is often the one all
// others wait on, as little as can be: a worker without an item looks for
// the next one for a while before it sleeps, so that items that follow each
// other quickly need no wake; a sleeping worker is woken only when more
// items wait than the workers looking will take (by a worker that takes an
// item and sees more, where it can); and
// the caller waiting for an item is woken by that item's worker alone.
#ifndef QAXDBG_TOOL_WORKER_RING_HPP
#define QAXDBG_TOOL_WORKER_RING_HPP

#include <atomic>
#include <chrono>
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
        return handed() - released_ < slots_.size();
    }
    // The next item's number, and its slot (when there is room).
    std::uint64_t next() const
    {
        return handed();
    }
    Slot &next_slot()
    {
        return slot(handed());
    }
    // Hands the next item to the workers. A worker looking for work takes
    // it without being woken; a sleeping one is woken only when more items
    // wait than workers look.
    void hand_out()
    {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            handed_.store(handed_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
            wake = must_wake();
        }
        if (wake) {
            queued_.notify_one();
        }
    }
    // The oldest item in flight: its number, and whether one is.
    std::uint64_t oldest() const
    {
        return released_;
    }
    bool in_flight() const
    {
        return released_ != handed();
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
        if (!done_[item % slots_.size()]) {
            // Only the worker of this item wakes this thread.
            wanted_ = item;
            finished_.wait(lock, [&] { return done_[item % slots_.size()]; });
            wanted_ = kNone;
        }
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
            stop_.store(true, std::memory_order_relaxed);
        }
        queued_.notify_all();
    }

  private:
    Slot &slot(std::uint64_t item)
    {
        return slots_[item % slots_.size()].slot;
    }

    // A slot on cache lines of its own: the threads filling neighbouring
    // slots at once would otherwise pass the line they share to and fro at
    // every write (twice 64 bytes, as the prefetcher fetches lines in pairs).
    struct alignas(128) Padded {
        Slot slot;
    };

    // The handed count, read by the thread that hands items out (the only
    // one that changes it).
    std::uint64_t handed() const
    {
        return handed_.load(std::memory_order_relaxed);
    }

    // Whether the items waiting need a sleeping worker woken: one sleeps
    // that no earlier call woke, and more items wait than the workers
    // looking and those woken will take, one each (a worker looking may be
    // off its core a while on a busy machine: the next item then wakes
    // another). With mutex_; counts the wake it asks for.
    bool must_wake()
    {
        const std::uint64_t waiting = handed_.load(std::memory_order_relaxed) - taken_;
        const std::uint64_t coming =
            std::uint64_t{looking_.load(std::memory_order_relaxed)} + woken_;
        if (sleeping_ <= woken_ || waiting <= coming) {
            return false;
        }
        ++woken_;
        return true;
    }

    // Whether there is an item to take or the workers stop; with mutex_.
    bool can_take() const
    {
        return stop_.load(std::memory_order_relaxed) ||
               taken_ < handed_.load(std::memory_order_relaxed);
    }

    // Waits, with mutex_ held by lock, for an item to take or for stop():
    // first looking for a while, since items mostly come in quick
    // succession and waking a sleeping thread takes the one that hands
    // items out longer than handing out the item itself; then asleep.
    void await_item(std::unique_lock<std::mutex> &lock)
    {
        if (can_take()) {
            return;
        }
        looking_.fetch_add(1, std::memory_order_relaxed);
        lock.unlock();
        // Between looks the core is offered to any other thread that waits
        // for one: on a busy machine a thread looking must not keep the one
        // it waits for from running.
        const auto until = std::chrono::steady_clock::now() + kLookFor;
        while (!stop_.load(std::memory_order_relaxed) &&
               handed_.load(std::memory_order_relaxed) <=
                   taken_seen_.load(std::memory_order_relaxed) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        lock.lock();
        looking_.fetch_sub(1, std::memory_order_relaxed);
        while (!can_take()) {
            ++sleeping_;
            queued_.wait(lock);
            --sleeping_;
            if (woken_ != 0) {
                --woken_;
            }
        }
    }

    void work()
    {
        const Work work = make_work_();
        std::unique_lock lock(mutex_);
        for (;;) {
            await_item(lock);
            if (stop_.load(std::memory_order_relaxed)) {
                return;
            }
            const std::uint64_t item = taken_++;
            taken_seen_.store(taken_, std::memory_order_relaxed);
            // More items wait than will be taken: a sleeping worker is
            // woken here rather than by the thread handing items out.
            const bool wake = must_wake();
            lock.unlock();
            if (wake) {
                queued_.notify_one();
            }
            work(item, slot(item));
            lock.lock();
            done_[item % slots_.size()] = true;
            if (wanted_ == item) {
                finished_.notify_one();
            }
        }
    }

    // How long a worker looks for an item before it sleeps: about the time
    // a thread takes to decode a chunk, so that a worker done with one sees
    // the next handed out.
    static constexpr std::chrono::microseconds kLookFor{50};
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    std::vector<Padded> slots_; // item n in slots_[n % size]
    std::vector<bool> done_;    // guarded by mutex_
    std::function<Work()> make_work_;
    // Items handed out: changed with mutex_ held, read without it by the
    // thread handing out and by workers looking for an item.
    std::atomic<std::uint64_t> handed_{0};
    std::uint64_t taken_ = 0;                  // items a worker took; guarded by mutex_
    std::atomic<std::uint64_t> taken_seen_{0}; // taken_, for workers looking
    std::uint64_t released_ = 0;               // items taken back
    std::uint64_t wanted_ = kNone;             // the item the caller waits for; guarded by mutex_
    unsigned sleeping_ = 0;                    // workers asleep on queued_; guarded by mutex_
    unsigned woken_ = 0;               // of them, woken and not yet awake; guarded by mutex_
    std::atomic<unsigned> looking_{0}; // workers looking for an item, awake
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable queued_;   // an item to take, or stop
    std::condition_variable finished_; // an item's work is done
    std::vector<std::thread> workers_; // last: they start once the rest is ready
};

} // namespace qaxdbg

#endif // QAXDBG_TOOL_WORKER_RING_HPP
