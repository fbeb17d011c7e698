#include "input/match_choice.hpp"

#include "records/catalog.hpp"

namespace qax {

MatchChoice::MatchChoice()
{
    const std::span<const RecordDescriptor *const> types = record_types();
    matches_.resize(types.size());
    images_.resize(types.size());
    also_.reserve(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        images_[i].resize(types[i]->size);
        matches_[i].type = types[i];
        matches_[i].bytes = images_[i];
    }
}

void MatchChoice::read_types(LineWindow &window, std::size_t start, std::size_t end)
{
    for (std::size_t i = 0; i < matches_.size(); ++i) {
        read_record(window, start, end, matches_[i], images_[i].data());
    }
}

const TypeMatch *MatchChoice::best_match() const
{
    const TypeMatch *best = nullptr;
    for (const TypeMatch &m : matches_) {
        if (m.started && (best == nullptr ||
                          (m.complete != best->complete ? m.complete : m.lines > best->lines))) {
            best = &m;
        }
    }
    return best;
}

const TypeMatch *MatchChoice::longest_cut(const TypeMatch &best) const
{
    const TypeMatch *cut = nullptr;
    for (const TypeMatch &m : matches_) {
        if (m.started && !m.complete && m.lines > best.lines &&
            (cut == nullptr || m.lines > cut->lines)) {
            cut = &m;
        }
    }
    return cut;
}

bool MatchChoice::choose(LineWindow &window, RecordBlock &block)
{
    read_types(window, 0, kToTheEnd);
    const TypeMatch *best = best_match();
    if (best == nullptr) {
        return false;
    }
    // A record cut short ends where a whole record begins among its lines
    // and goes on past the last of them (a V_VTIME cut after npoint, then a
    // V_VTC, whose flag line the V_VTIME reads as its own and breaks on the
    // next): that record is no part of it.
    const TypeMatch *cut = best->complete ? longest_cut(*best) : best;
    const std::size_t from = best->complete ? best->lines : 1;
    if (cut != nullptr && from < cut->lines) {
        const std::size_t cut_lines = cut->lines;
        std::size_t end = kToTheEnd;
        for (std::size_t k = from; k < cut_lines && end == kToTheEnd; ++k) {
            read_types(window, k, kToTheEnd);
            for (const TypeMatch &m : matches_) {
                if (m.started && m.complete && k + m.lines > cut_lines) {
                    end = k;
                }
            }
        }
        read_types(window, 0, end);
        best = best_match();
    }
    also_.clear();
    for (const TypeMatch &m : matches_) {
        if (&m != best && m.started &&
            (best->complete ? m.complete : !m.complete && m.lines == best->lines)) {
            also_.push_back(&m);
        }
    }
    block.match = best;
    block.also = also_;
    block.cut = best->complete ? longest_cut(*best) : nullptr;
    return true;
}

} // namespace qax
