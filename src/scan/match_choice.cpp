#include "scan/match_choice.hpp"

#include "records/catalog.hpp"

#include <algorithm>
#include <cstring>

namespace qax {
namespace {

// Lines but the first are found by this many characters of their literal
// text: a field line's label is longer.
constexpr std::size_t kKey = 4;

// The most types read_types puts off at one line (the others are read at
// once): more than share a first line.
constexpr std::size_t kMaxDeferred = 8;

// The first kKey characters of text (at least that long) as one number.
std::uint32_t key_of(std::string_view text)
{
    static_assert(kKey == sizeof(std::uint32_t));
    std::uint32_t key = 0;
    std::memcpy(&key, text.data(), kKey);
    return key;
}

// Where a key's search in a table of 2^(32 - shift) slots begins
// (Fibonacci hashing: the key's bits spread by the golden ratio).
std::size_t first_slot(std::uint32_t key, unsigned shift)
{
    return static_cast<std::size_t>((key * 0x9E3779B1U) >> shift);
}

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

bool has_fixed_lines(const RecordDescriptor &type)
{
    return type.layout.empty() &&
           std::all_of(type.rows.begin(), type.rows.end(), [](const FieldRow &row) {
               return row.kind != RowKind::records || has_fixed_lines(*row.element);
           });
}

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
    read_.reserve(n);
    headless_read_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        images_[i].resize(types[i]->size);
        headless_images_[i].resize(types[i]->size);
        trial_images_[i].resize(types[i]->size);
        matches_[i].type = headless_[i].type = trial_[i].type = types[i];
        matches_[i].bytes = images_[i];
        headless_[i].bytes = headless_images_[i];
        trial_[i].bytes = trial_images_[i];
        first_lines_.push_back(first_line_shape(*types[i]));
        first_shapes_.push_back(shape_id(first_lines_.back()));
        const std::string_view first = first_lines_.back().prefix;
        (first.size() >= kKey ? index_[key_of(first)] : short_).first.push_back(i);
        lines_.push_back(line_starts(*types[i], trial_images_[i].data()));
        line_shapes_.emplace_back();
        for (const LineStart &line : lines_.back()) {
            line_shapes_.back().push_back(shape_id(line.shape));
            const std::string_view prefix = line.shape.prefix;
            (prefix.size() >= kKey ? index_[key_of(prefix)] : short_)
                .later.push_back({i, line.line});
        }
    }
    for (AdmitsMemo *memo : {&front_memo_, &there_memo_, &start_memo_, &next_memo_}) {
        memo->resize(shapes_.size());
    }
    const auto distinct_shapes = [this](Candidates &candidates) {
        for (const Start &start : candidates.later) {
            const std::uint32_t shape = line_shapes_[start.type][start.line - 1];
            if (std::find(candidates.later_shapes.begin(), candidates.later_shapes.end(), shape) ==
                candidates.later_shapes.end()) {
                candidates.later_shapes.push_back(shape);
            }
        }
    };
    for (auto &[key, candidates] : index_) {
        distinct_shapes(candidates);
    }
    // At most half the slots taken.
    std::size_t slots = 8;
    for (slot_shift_ = 29; slots < 2 * index_.size(); slots *= 2) {
        --slot_shift_;
    }
    slots_.assign(slots, {0, nullptr});
    for (const auto &[key, candidates] : index_) {
        std::size_t at = first_slot(key, slot_shift_);
        while (slots_[at].second != nullptr) {
            at = (at + 1) & (slots - 1);
        }
        slots_[at] = {key, &candidates};
    }
    distinct_shapes(short_);
    for (std::size_t i = 0; i < n; ++i) {
        fixed_.push_back(has_fixed_lines(*types[i]));
    }
}

bool MatchChoice::may_be_later(AdmitsMemo &memo, const Candidates *candidates,
                               std::string_view text)
{
    const auto any = [&](const Candidates *c) {
        return c != nullptr &&
               std::any_of(c->later_shapes.begin(), c->later_shapes.end(),
                           [&](std::uint32_t shape) { return memo.admits(shapes_, shape, text); });
    };
    return any(candidates) || any(&short_);
}

std::uint32_t MatchChoice::shape_id(const LineShape &shape)
{
    // What admits looks at: the format, and the literal text it begins with
    // (of a line that says its text in UTF-8 too, shorter than the format's).
    const auto same = [&shape](const LineShape &s) {
        return s.converts == shape.converts && s.prefix == shape.prefix &&
               std::strcmp(s.format, shape.format) == 0;
    };
    const auto found = std::find_if(shapes_.begin(), shapes_.end(), same);
    if (found != shapes_.end()) {
        return static_cast<std::uint32_t>(found - shapes_.begin());
    }
    shapes_.push_back(shape);
    return static_cast<std::uint32_t>(shapes_.size() - 1);
}

void MatchChoice::AdmitsMemo::resize(std::size_t shapes)
{
    asked_.assign(shapes, 0);
    admitted_.assign(shapes, false);
    now_ = 0;
}

void MatchChoice::AdmitsMemo::forget()
{
    if (++now_ == 0) {
        std::fill(asked_.begin(), asked_.end(), 0);
        now_ = 1;
    }
}

bool MatchChoice::AdmitsMemo::admits(const std::vector<LineShape> &shapes, std::uint32_t shape,
                                     std::string_view text)
{
    if (asked_[shape] != now_) {
        asked_[shape] = now_;
        admitted_[shape] = shapes[shape].admits(text);
    }
    return admitted_[shape];
}

const MatchChoice::Candidates *MatchChoice::keyed(std::string_view text) const
{
    if (text.size() < kKey) {
        return nullptr;
    }
    const std::uint32_t key = key_of(text);
    for (std::size_t at = first_slot(key, slot_shift_);; at = (at + 1) & (slots_.size() - 1)) {
        if (slots_[at].second == nullptr || slots_[at].first == key) {
            return slots_[at].second;
        }
    }
}

void MatchChoice::read_types(LineWindow &window, std::size_t start, std::size_t end)
{
    // Types whose first line the line is not: nothing read (nor their
    // records zeroed).
    for (const std::size_t i : read_) {
        TypeMatch &match = matches_[i];
        match.lines = 0;
        match.ended = match.complete = match.started = false;
    }
    read_.clear();
    deferred_ = 0;
    const LogLine *first = start < end ? window.at(start) : nullptr;
    if (first == nullptr || first->overlong) {
        return;
    }
    first_fits_.clear();
    AdmitsMemo &memo = start == 0 ? front_memo_ : start_memo_;
    if (start != 0) {
        start_memo_.forget();
    }
    next_memo_.forget();
    const LogLine *next = start + 1 < end ? window.at(start + 1) : nullptr;
    if (next != nullptr && next->overlong) {
        next = nullptr;
    }
    // A type of fixed lines whose second line cannot be the next one reads
    // its first line at most: it loses to a complete record read here
    // (complete beats cut on equal lines) and is read only when there is
    // none.
    const auto stops_at_first = [&](std::size_t i) {
        return fixed_[i] && !line_shapes_[i].empty() &&
               (next == nullptr || !next_memo_.admits(shapes_, line_shapes_[i][0], next->text));
    };
    std::size_t deferred[kMaxDeferred];
    std::size_t deferrals = 0;
    bool complete = false;
    // A keyed first line is read at once: the read parses the line and
    // rejects it as admits would. One with little literal text before its
    // first conversion is parsed first, which rejects most lines before the
    // record is set up.
    const auto read = [&](std::size_t i) {
        if (deferrals < kMaxDeferred && stops_at_first(i)) {
            deferred[deferrals++] = i;
            return;
        }
        read_record(window, start, end, matches_[i], images_[i].data(), &plans_, &first_fits_);
        read_.push_back(i);
        complete = complete || matches_[i].complete;
    };
    if (const Candidates *candidates = start == 0 ? front_ : keyed(first->text)) {
        for (const std::size_t i : candidates->first) {
            if (first_lines_[i].begins(first->text)) {
                read(i);
            }
        }
    }
    for (const std::size_t i : short_.first) {
        if (memo.admits(shapes_, first_shapes_[i], first->text)) {
            read(i);
        }
    }
    deferred_ = complete ? deferrals : 0;
    if (!complete) {
        for (std::size_t d = 0; d < deferrals; ++d) {
            read_record(window, start, end, matches_[deferred[d]], images_[deferred[d]].data(),
                        &plans_, &first_fits_);
            read_.push_back(deferred[d]);
        }
    }
    std::sort(read_.begin(), read_.end());
}

void MatchChoice::read_headless(LineWindow &window, std::size_t end, std::uint32_t lines)
{
    for (const std::size_t i : headless_read_) {
        headless_[i].lines = 0;
    }
    headless_read_.clear();
    const std::string_view text = window.at(0)->text;
    // To win a headless match must read past lines: the line there must be
    // of its layout at least (looked at first: many lines share a first one).
    const LogLine *there = nullptr;
    if (lines > 0) {
        there = lines < end ? window.at(lines) : nullptr;
        if (there == nullptr || there->overlong) {
            return;
        }
        there_memo_.forget();
    }
    // Most lines are no type's line k > 0, nor is the line after a record
    // that ends there (looked at first: it is seldom one): told by the
    // distinct shapes of the lines their first characters allow, before any
    // start is weighed.
    if ((there != nullptr && !may_be_later(there_memo_, keyed(there->text), there->text)) ||
        !may_be_later(front_memo_, front_, text)) {
        return;
    }
    const auto weigh = [&](const Start &start) {
        const std::vector<LineStart> &starts = lines_[start.type];
        const LineStart &line = starts[start.line - 1];
        const std::size_t past = start.line + lines;
        if (there != nullptr &&
            (past > starts.size() ||
             !there_memo_.admits(shapes_, line_shapes_[start.type][past - 1], there->text))) {
            return;
        }
        if (!front_memo_.admits(shapes_, line_shapes_[start.type][start.line - 1], text)) {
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
            if (best.lines == 0) {
                headless_read_.push_back(start.type);
            }
            take(best, headless_images_[start.type], trial, trial_images_[start.type]);
        }
    };
    if (front_ != nullptr) {
        for (const Start &start : front_->later) {
            weigh(start);
        }
    }
    for (const Start &start : short_.later) {
        weigh(start);
    }
    std::sort(headless_read_.begin(), headless_read_.end());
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
    for (const std::size_t i : read_) {
        if (const TypeMatch &m = matches_[i]; m.started) {
            weigh(m, m.complete ? Kind::complete : Kind::cut);
        }
    }
    for (const std::size_t i : headless_read_) {
        weigh(headless_[i], Kind::headless);
    }
    return winner;
}

std::uint32_t MatchChoice::complete_at(LineWindow &window, std::size_t start)
{
    read_types(window, start, kToTheEnd);
    std::uint32_t lines = 0;
    for (const std::size_t i : read_) {
        if (const TypeMatch &m = matches_[i]; m.started && m.complete) {
            lines = std::max(lines, m.lines);
        }
    }
    return lines;
}

bool MatchChoice::choose(LineWindow &window, RecordBlock &block)
{
    front_memo_.forget();
    front_ = keyed(window.at(0)->text);
    const auto weigh_all = [&](std::size_t end) {
        read_types(window, 0, end);
        std::uint32_t lines = 0;
        for (const std::size_t i : read_) {
            if (const TypeMatch &m = matches_[i]; m.started) {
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
            for (const std::size_t i : read_) {
                if (const TypeMatch &m = matches_[i];
                    m.started && m.complete && k + m.lines > lines) {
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
        for (const std::size_t i : read_) {
            if (const TypeMatch &m = matches_[i]; &m != winner && m.type != winner->type &&
                                                  m.complete && m.started &&
                                                  m.lines == winner->lines) {
                also_.push_back(&m);
            }
        }
    }
    block.match = winner;
    block.also = also_;
    return true;
}

bool MatchChoice::could_grow(LineWindow &window, const RecordBlock &block)
{
    const std::size_t there = window.lines_read();
    // Whether a type read from line start reads on to the last line there
    // is, or one left unread there wants the line after it.
    const auto runs_on = [&](std::size_t start) {
        read_types(window, start, kToTheEnd);
        if (deferred_ != 0 && start + 1 >= there) {
            return true;
        }
        return std::any_of(read_.begin(), read_.end(), [&](std::size_t i) {
            const TypeMatch &m = matches_[i];
            return m.started && !m.ended && start + m.lines >= there;
        });
    };
    if (runs_on(0)) {
        return true;
    }
    read_headless(window, kToTheEnd, 0);
    if (std::any_of(headless_read_.begin(), headless_read_.end(), [&](std::size_t i) {
            return !headless_[i].ended && headless_[i].lines >= there;
        })) {
        return true;
    }
    if (!block.match->complete) {
        for (std::size_t k = 1; k < block.match->lines; ++k) {
            if (runs_on(k)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace qax
