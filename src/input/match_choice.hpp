// The choice between matches: every record type of the catalog is read from
// a line on, and one of them is the block. A complete match beats a partial
// one, then the longer one wins, then the earlier type in the catalog; the
// others that match are kept beside it.
#ifndef QAXDBG_INPUT_MATCH_CHOICE_HPP
#define QAXDBG_INPUT_MATCH_CHOICE_HPP

#include "input/line_window.hpp"
#include "input/record_block.hpp"

#include <span>
#include <vector>

namespace qax {

// A block of records: the type chosen, and the other types that match too.
struct RecordBlock {
    const TypeMatch *match = nullptr;
    // Beside a complete match: the other complete ones; beside a partial
    // one, those that broke at the same line.
    std::span<const TypeMatch *const> also;
    // A complete block beside a partial match of another type that read more
    // of the lines (V_DEFRSC's one row inside a V_WRTSC cut after its second):
    // the longest such match, else null. The block wins, the cut is not lost.
    const TypeMatch *cut = nullptr;
};

class MatchChoice {
  public:
    MatchChoice();

    // Reads every record type from the window's front line on and chooses
    // between them; false when no type's layout begins there. The block's
    // matches stay valid until the next call.
    bool choose(LineWindow &window, RecordBlock &block);

  private:
    // Reads every record type from window line start on, before line end.
    void read_types(LineWindow &window, std::size_t start, std::size_t end);
    // Of the types read: the one that wins, and the longest one cut short
    // that read more lines than best (null when none did).
    const TypeMatch *best_match() const;
    const TypeMatch *longest_cut(const TypeMatch &best) const;

    std::vector<TypeMatch> matches_;                 // one per record type, in catalog order
    std::vector<std::vector<unsigned char>> images_; // their records
    std::vector<const TypeMatch *> also_;
};

} // namespace qax

#endif // QAXDBG_INPUT_MATCH_CHOICE_HPP
