// The choice between matches. At a line, every record type of the catalog
// is weighed in three kinds of explanation of the lines from there on: a
// complete record (its first line here and every line there), a cut record
// (its first lines here, then a line that breaks it) and a headless record
// (its lines from some k > 0 on, in order: a record whose first lines are
// missing or damaged). The explanation that accounts for the most lines
// wins; on equal lines complete beats cut beats headless, then the earlier
// type of the catalog. A cut or headless winner ends where a complete record
// begins among its lines and goes on past its last one.
#ifndef QAXDBG_SCAN_MATCH_CHOICE_HPP
#define QAXDBG_SCAN_MATCH_CHOICE_HPP

#include "scan/line_shape.hpp"
#include "scan/line_window.hpp"
#include "scan/record_block.hpp"

#include <cstddef>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qax {

// A block of records: the type chosen, and the other types that read exactly
// the same lines completely (V_VTCREG beside V_VTC; none beside a partial
// block).
struct RecordBlock {
    const TypeMatch *match = nullptr;
    std::span<const TypeMatch *const> also;
};

// True when the lines of type are its rows' whatever the record holds (no
// layout of its own, in none of its embedded records): each line k is
// read as line_starts() gives it, whatever the lines before it held.
bool has_fixed_lines(const RecordDescriptor &type);

class MatchChoice {
  public:
    MatchChoice();

    // Weighs every record type from the window's front line on and chooses;
    // false when no explanation begins there. The block's matches stay
    // valid until the next call.
    bool choose(LineWindow &window, RecordBlock &block);

    // The lines of the longest complete record of any type that begins at
    // window line start (start > 0); 0 when none does. The matches of the
    // last choose() are read over.
    std::uint32_t complete_at(LineWindow &window, std::size_t start);
    // After choose() chose block from the lines the window has, as all
    // there are: whether a further line could change the choice (some
    // explanation from the front line, or a complete record that could end
    // a cut one, reads on to the last line there is). It reads the lines
    // again: choose() anew before the block's matches are used.
    bool could_grow(LineWindow &window, const RecordBlock &block);

  private:
    // Line k > 0 of a type of the catalog (by its index).
    struct Start {
        std::size_t type;
        std::uint32_t line;
    };

    // What LineShape::admits said of one text, by shape (shapes_): many
    // lines of the catalog share a format (a grid's rows, the same field in
    // several types), and each is tried on a text once.
    class AdmitsMemo {
      public:
        void resize(std::size_t shapes);
        // Another text: what was said is forgotten.
        void forget();
        bool admits(const std::vector<LineShape> &shapes, std::uint32_t shape,
                    std::string_view text);

      private:
        std::vector<std::uint32_t> asked_; // the text each answer is of (now_: this one)
        std::vector<bool> admitted_;
        std::uint32_t now_ = 0;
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
    // The types read by the last read_types, and those with a headless match
    // from the last read_headless, each in the catalog's order: the others'
    // matches are empty.
    std::vector<std::size_t> read_;
    std::vector<std::size_t> headless_read_;
    std::size_t deferred_ = 0;     // types the last read_types left unread beside a complete one
    std::vector<TypeMatch> trial_; // a headless read in progress, per type
    std::vector<std::vector<unsigned char>> trial_images_;
    // The lines a text line may be, by the first characters of its text.
    struct Candidates {
        std::vector<std::size_t> first;          // types whose first line it may be
        std::vector<Start> later;                // lines k > 0 it may be
        std::vector<std::uint32_t> later_shapes; // the distinct shapes of those
    };
    // The candidates of text: those of its key, then those whose literal
    // text is shorter than a key.
    const Candidates *keyed(std::string_view text) const;
    // The distinct shape of a line, added to shapes_ when it is new.
    std::uint32_t shape_id(const LineShape &shape);
    // False when text (with its candidates) is no type's line k > 0.
    bool may_be_later(AdmitsMemo &memo, const Candidates *candidates, std::string_view text);

    // Every type's lines but the first (line k at k - 1), and the index of
    // every type's lines by the first characters of their literal text.
    std::vector<LineShape> first_lines_; // of each record type, in catalog order
    std::vector<std::vector<LineStart>> lines_;
    // The distinct shapes of every line, and the one of each type's first
    // line and of each of its later lines (line k at k - 1).
    std::vector<LineShape> shapes_;
    std::vector<std::uint32_t> first_shapes_;
    std::vector<std::vector<std::uint32_t>> line_shapes_;
    // Of each type: its lines are its rows' whatever the record holds (no
    // layout of its own, in none of its embedded records), so that
    // line_shapes_ are the shapes of its lines in every record.
    std::vector<bool> fixed_;
    const Candidates *front_ = nullptr; // of the window's front line, through one choose()
    AdmitsMemo front_memo_;             // of the window's front line, through one choose()
    AdmitsMemo there_memo_;             // of the line a headless match must read past
    AdmitsMemo start_memo_;             // of the line read_types reads at, when not the front
    AdmitsMemo next_memo_;              // of the line after that one
    // Keyed by the first kKey characters, as one number.
    std::unordered_map<std::uint32_t, Candidates> index_;
    // The same keys in an open-addressed table of a power-of-two size, for
    // the lookup every line makes: a multiply and a shift, no division.
    std::vector<std::pair<std::uint32_t, const Candidates *>> slots_;
    unsigned slot_shift_ = 32;
    Candidates short_;
    std::vector<const TypeMatch *> also_;
    FirstLineFits first_fits_; // of the line read_types reads at
    FormatPlans plans_;        // of the lines read
};

} // namespace qax

#endif // QAXDBG_SCAN_MATCH_CHOICE_HPP
