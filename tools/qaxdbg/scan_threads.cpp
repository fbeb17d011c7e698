/*
 * Scans one input in chunks on worker threads while the calling thread joins the results in order.
 * Each worker renders a chunk's steps into its ring slot; ChunkScan::join() drives a Joiner, which
 * waits for a chunk, writes the steps asked for, releases the slot and hands out more chunks.
 * Steps rendered on the joining side go through a separate held buffer, and both paths add to one
 * tally. scans_on_threads() has to be asked first, since scan_on_threads() does not look at
 * compression itself.
 */
#include "scan_threads.hpp"

#include "exit_status.hpp"
#include "host.hpp"
#include "worker_ring.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qaxdbg {

namespace {

// A chunk in flight: its scan, and what each of its steps writes.
struct Slot {
    qax::ChunkState chunk;
    ScanSteps steps;
};

// The chunks' scans on the ring, their steps written as join() asks.
class Joiner final : public qax::ChunkJoiner {
  public:
    Joiner(qax::ChunkScan &scan, WorkerRing<Slot> &ring, const RendererFactory &renderers,
           Progress &progress)
        : scan_(scan), ring_(ring), held_renderer_(renderers()), progress_(progress)
    {
        // A renderer has no target until it is given one, so this must come before held() lends it
        // out.
        held_renderer_->target(held_);
    }

    const qax::ChunkState &wait(std::uint64_t k) override
    {
        // The constructor hands out nothing, so the first call here is what can start the first
        // chunks; waiting without it could wait for a chunk nobody scans.
        dispatch();
        return ring_.wait(k).chunk;
    }
    bool write(std::uint64_t k, std::size_t first, std::size_t last) override
    {
        return write_steps(ring_.wait(k).steps, first, last, tally_);
    }
    void release(std::uint64_t k) override
    {
        if (ring_.in_flight() && k == ring_.oldest()) {
            ring_.release();
        }
        // The meter counts the chunks written.
        const qax::ChunkPlan &plan = scan_.plan();
        progress_.advance(plan.begin(k + 1) - plan.begin(k));
        dispatch();
    }
    void stop() override
    {
        ring_.stop();
    }
    qax::ScanSink &held() override
    {
        return *held_renderer_;
    }
    bool write_held() override
    {
        const bool written = write_steps(held_, 0, held_.size(), tally_);
        held_.clear();
        return written;
    }
    void drop_held() override
    {
        held_.clear();
    }

    const ScanTally &tally() const
    {
        return tally_;
    }

  private:
    // Hands out the chunks there is room for.
    void dispatch()
    {
        while (ring_.has_room() && ring_.next() < scan_.plan().chunks()) {
            // The slot may still hold the steps of an earlier chunk, and rendering appends, so it
            // is emptied before a worker gets it.
            ring_.next_slot().steps.clear(); // keeps its room
            ring_.hand_out();
        }
    }

    qax::ChunkScan &scan_;
    WorkerRing<Slot> &ring_;
    const std::unique_ptr<StepRenderer> held_renderer_;
    ScanSteps held_;
    Progress &progress_;
    ScanTally tally_;
};

} // namespace

bool scans_on_threads(const Input &input)
{
    // A compressed log is one stream, read front to back.
    if (input.compression() != qax::Compression::none) {
        return false;
    }
    const std::unique_ptr<PositionedFile> file = PositionedFile::open(input.file());
    // A failed open answers false here, while scan_on_threads() reports it as a read error.
    return file != nullptr && qax::can_cut_into_chunks(*file, file->origin());
}

int scan_on_threads(const Input &input, unsigned jobs, std::uint64_t chunk_bytes,
                    const RendererFactory &renderers, Progress &progress,
                    const qax::LinePrefix *prefix, ScanTally &tally)
{
    const std::unique_ptr<PositionedFile> positions = PositionedFile::open(input.file());
    if (positions == nullptr) {
        message("%s: read error: %s", input.name(), std::strerror(errno));
        return kTrouble;
    }
    const PositionedFile &file = *positions;
    const qax::ChunkPlan plan = qax::ChunkPlan::even(file.origin(), file.size(), jobs, chunk_bytes);
    // With 4 jobs, 10 chunks get 8 slots and 3 chunks get 3. Widening jobs to 64 bits first keeps
    // the doubling from wrapping.
    const auto slots =
        static_cast<std::size_t>(std::min<std::uint64_t>(plan.chunks(), 2 * std::uint64_t{jobs}));
    keep_large_buffers_in_heap();
    qax::ChunkScan scan(file, plan, slots, prefix);
    qax::ChunkScan::Joined joined;
    {
        WorkerRing<Slot> ring(jobs, slots, [&] {
            // The returned function keeps this renderer for the chunks it scans, changing only the
            // target. A shared_ptr keeps that function copyable, which a captured unique_ptr would
            // not.
            const std::shared_ptr<StepRenderer> renderer = renderers();
            return [&scan, renderer](std::uint64_t k, Slot &slot) {
                renderer->target(slot.steps);
                scan.scan(k, slot.chunk, *renderer);
            };
        });
        Joiner joiner(scan, ring, renderers, progress);
        joined = scan.join(joiner);
        // Taken whatever way the join ended, so steps written before an error are counted too.
        tally = joiner.tally();
        // Scans still waiting for the chunks before them end at once.
        scan.stop();
    }
    switch (joined.end) {
    case qax::ChunkScan::End::done:
        return kSuccess;
    case qax::ChunkScan::End::read_error:
        message("%s: read error: %s", input.name(), std::strerror(joined.error));
        return kTrouble;
    case qax::ChunkScan::End::output_failed:
        break;
    }
    return kTrouble;
}

} // namespace qaxdbg
