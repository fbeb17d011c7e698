#include "input/match_choice.hpp"

#include "records/catalog.hpp"

#include <algorithm>
#include <cstring>

namespace qax {
namespace {

// Lines but the first are found by this many characters of their literal
// text: a field line's label is longer.
constexpr std::size_t kKey = 4;

// The kinds of explanation, in the order that wins a tie.
enum class Kind : std::uint8_t { complete, cut, headless };

// Sets match (whose bytes are its own) to what from read, with its bytes.
void take(TypeMatch &match, std::vector<unsigned char> &image, const TypeMatch &from,
          const std::vector<unsigned char> &from_image)
{
    const std::span<const unsigned char> bytes = match.bytes;
    match = from;
    match.bytes = bytes;
    std::copy(from_image.begin(), from_image.end(), image.begin());
}

} // namespace

MatchChoice::MatchChoice()
{
    const std::span<const RecordDescriptor *const> types = record_types();
    const std::size_t n = types.size();
    for (auto *list : {&images_, &headless_images_, &trial_images_}) {
        list->resize(n);
    }
    matches_.resize(n);
    headless_.resize(n);
    trial_.resize(n);
    also_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        images_[i].resize(types[i]->size);
        headless_images_[i].resize(types[i]->size);
        trial_images_[i].resize(types[i]->size);
        matches_[i].type = headless_[i].type = trial_[i].type = types[i];
        matches_[i].bytes = images_[i];
        headless_[i].bytes = headless_images_[i];
        trial_[i].bytes = trial_images_[i];
        first_lines_.push_back(first_line_shape(*types[i]));
        const std::string_view first = first_lines_.back().prefix;
        (first.size() >= kKey ? index_[first.substr(0, kKey)] : short_).first.push_back(i);
        lines_.push_back(line_starts(*types[i], trial_images_[i].data()));
        for (const LineStart &line : lines_.back()) {
            const std::string_view prefix = line.shape.prefix;
            (prefix.size() >= kKey ? index_[prefix.substr(0, kKey)] : short_)
                .later.push_back({i, line.line});
        }
    }
}

const MatchChoice::Candidates *MatchChoice::keyed(std::string_view text) const
{
    if (text.size() < kKey) {
        return nullptr;
    }
    const auto found = index_.find(text.substr(0, kKey));
    return found != index_.end() ? &found->second : nullptr;
}

void MatchChoice::read_types(LineWindow &window, std::size_t start, std::size_t end)
{
    // Types whose first line the line is not: nothing read (nor their
    // records zeroed).
    for (TypeMatch &match : matches_) {
        match.lines = 0;
        match.ended = match.complete = match.started = false;
    }
    const LogLine *first = start < end ? window.at(start) : nullptr;
    if (first == nullptr || first->overlong) {
        return;
    }
    first_fits_.clear();
    // A keyed first line is read at once: the read parses the line and
    // rejects it as admits would. One with little literal text before its
    // first conversion is parsed first, which rejects most lines before the
    // record is set up.
    const auto read = [&](std::size_t i) {
        read_record(window, start, end, matches_[i], images_[i].data(), &plans_, &first_fits_);
    };
    if (const Candidates *candidates = keyed(first->text)) {
        for (const std::size_t i : candidates->first) {
            if (first_lines_[i].begins(first->text)) {
                read(i);
            }
        }
    }
    for (const std::size_t i : short_.first) {
        if (first_lines_[i].admits(first->text)) {
            read(i);
        }
    }
}

void MatchChoice::read_headless(LineWindow &window, std::size_t end, std::uint32_t lines)
{
    for (TypeMatch &h : headless_) {
        h.lines = 0;
    }
    const std::string_view text = window.at(0)->text;
    const auto weigh = [&](const Start &start) {
        const std::vector<LineStart> &starts = lines_[start.type];
        const LineStart &line = starts[start.line - 1];
        // To win it must read past lines: the line there must be of its
        // layout at least (looked at first: many lines share a first one).
        const std::size_t past = start.line + lines;
        const LogLine *there = nullptr;
        if (lines > 0) {
            there = past <= starts.size() && lines < end ? window.at(lines) : nullptr;
            if (there == nullptr || there->overlong ||
                !starts[past - 1].shape.admits(there->text)) {
                return;
            }
        }
        if (!line.shape.admits(text)) {
            return;
        }
        TypeMatch &trial = trial_[start.type];
        unsigned char *image = trial_images_[start.type].data();
        if (there != nullptr) {
            read_record_from(window, lines, lines + 1, starts[past - 1], trial, image, &plans_);
            if (trial.lines == 0) {
                return;
            }
        }
        read_record_from(window, 0, end, line, trial, image, &plans_);
        TypeMatch &best = headless_[start.type];
        if (trial.lines > lines && trial.lines > best.lines) {
            take(best, headless_images_[start.type], trial, trial_images_[start.type]);
        }
    };
    if (const Candidates *candidates = keyed(text)) {
        for (const Start &start : candidates->later) {
            weigh(start);
        }
    }
    for (const Start &start : short_.later) {
        weigh(start);
    }
}

const TypeMatch *MatchChoice::best() const
{
    const TypeMatch *winner = nullptr;
    Kind winner_kind = Kind::headless;
    const auto weigh = [&](const TypeMatch &m, Kind kind) {
        if (winner == nullptr || m.lines > winner->lines ||
            (m.lines == winner->lines && kind < winner_kind)) {
            winner = &m;
            winner_kind = kind;
        }
    };
    // In the catalog's order within each kind: the earlier type wins a tie.
    for (const TypeMatch &m : matches_) {
        if (m.started) {
            weigh(m, m.complete ? Kind::complete : Kind::cut);
        }
    }
    for (const TypeMatch &h : headless_) {
        if (h.lines > 0) {
            weigh(h, Kind::headless);
        }
    }
    return winner;
}

bool MatchChoice::choose(LineWindow &window, RecordBlock &block)
{
    const auto weigh_all = [&](std::size_t end) {
        read_types(window, 0, end);
        std::uint32_t lines = 0;
        for (const TypeMatch &m : matches_) {
            if (m.started) {
                lines = std::max(lines, m.lines);
            }
        }
        read_headless(window, end, lines);
        return best();
    };
    const TypeMatch *winner = weigh_all(kToTheEnd);
    if (winner == nullptr) {
        return false;
    }
    // A record cut short (or headless) ends where a whole record begins among
    // its lines and goes on past the last of them (a V_VTIME cut after
    // npoint, then a V_VTC, whose flag line the V_VTIME reads as its own and
    // breaks on the next): that record is no part of it.
    if (!winner->complete && winner->lines > 1) {
        const std::size_t lines = winner->lines;
        std::size_t end = kToTheEnd;
        for (std::size_t k = 1; k < lines && end == kToTheEnd; ++k) {
            read_types(window, k, kToTheEnd);
            for (const TypeMatch &m : matches_) {
                if (m.started && m.complete && k + m.lines > lines) {
                    end = k;
                }
            }
        }
        if (end != kToTheEnd) {
            winner = weigh_all(end);
        } else {
            read_types(window, 0, kToTheEnd);
        }
    }
    also_.clear();
    if (winner->complete) {
        for (const TypeMatch &m : matches_) {
            if (&m != winner && m.type != winner->type && m.complete && m.started &&
                m.lines == winner->lines) {
                also_.push_back(&m);
            }
        }
    }
    block.match = winner;
    block.also = also_;
    return true;
}

} // namespace qax
