// The choice between matches. At a line, every record type of the catalog
// is weighed in three kinds of explanation of the lines from there on: a
// complete record (its first line here and every line there), a cut record
// (its first lines here, then a line that breaks it) and a headless record
// (its lines from some k > 0 on, in order: a record whose first lines are
// missing or damaged). The explanation that accounts for the most lines
// wins; on equal lines complete beats cut beats headless, then the earlier
// type of the catalog. A cut or headless winner ends where a complete record
// begins among its lines and goes on past its last one.
#ifndef QAXDBG_INPUT_MATCH_CHOICE_HPP
#define QAXDBG_INPUT_MATCH_CHOICE_HPP

#include "input/line_window.hpp"
#include "input/record_block.hpp"

#include <cstddef>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qax {

// A block of records: the type chosen, and the other types that read exactly
// the same lines completely (V_VTCREG beside V_VTC; none beside a partial
// block).
struct RecordBlock {
    const TypeMatch *match = nullptr;
    std::span<const TypeMatch *const> also;
};

class MatchChoice {
  public:
    MatchChoice();

    // Weighs every record type from the window's front line on and chooses;
    // false when no explanation begins there. The block's matches stay
    // valid until the next call.
    bool choose(LineWindow &window, RecordBlock &block);

  private:
    // Line k > 0 of a type of the catalog (by its index).
    struct Start {
        std::size_t type;
        std::uint32_t line;
    };

    // Reads every type from its first line at window line start on, before
    // line end.
    void read_types(LineWindow &window, std::size_t start, std::size_t end);
    // Reads the headless explanations at the window's front, before line
    // end, that could beat lines; each type's longest in headless_.
    void read_headless(LineWindow &window, std::size_t end, std::uint32_t lines);
    // The winner of what was read.
    const TypeMatch *best() const;

    std::vector<TypeMatch> matches_;                 // one per record type, in catalog order
    std::vector<std::vector<unsigned char>> images_; // their records
    std::vector<TypeMatch> headless_;                // each type's longest headless match
    std::vector<std::vector<unsigned char>> headless_images_;
    std::vector<TypeMatch> trial_; // a headless read in progress, per type
    std::vector<std::vector<unsigned char>> trial_images_;
    // The lines a text line may be, by the first characters of its text.
    struct Candidates {
        std::vector<std::size_t> first; // types whose first line it may be
        std::vector<Start> later;       // lines k > 0 it may be
    };
    // The candidates of text: those of its key, then those whose literal
    // text is shorter than a key.
    const Candidates *keyed(std::string_view text) const;

    // Every type's lines but the first (line k at k - 1), and the index of
    // every type's lines by the first characters of their literal text.
    std::vector<LineShape> first_lines_; // of each record type, in catalog order
    std::vector<std::vector<LineStart>> lines_;
    std::unordered_map<std::string_view, Candidates> index_;
    Candidates short_;
    std::vector<const TypeMatch *> also_;
    FirstLineFits first_fits_; // of the line read_types reads at
    FormatPlans plans_;        // of the lines read
};

} // namespace qax

#endif // QAXDBG_INPUT_MATCH_CHOICE_HPP
