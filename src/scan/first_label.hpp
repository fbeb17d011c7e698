// The first labels of the log scanner: a line that begins as a record's
// first line does, with the label text before its first conversion, but
// does not read back as that line (a value cut, a character added, two
// lines joined) is the start of a record of that type, broken at once.
#ifndef QAXDBG_SCAN_FIRST_LABEL_HPP
#define QAXDBG_SCAN_FIRST_LABEL_HPP

#include "scan/match_choice.hpp"
#include "scan/record_block.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace qax {

class FirstLabels {
  public:
    FirstLabels();
    FirstLabels(const FirstLabels &) = delete;
    FirstLabels &operator=(const FirstLabels &) = delete;

    // The types whose first line's label text begins; the first of them in
    // the catalog's order as block's match, the others as its also, each of
    // no lines read. False when text begins with no record's label. The
    // block stays valid until the next call.
    bool read(std::string_view text, RecordBlock &block);

  private:
    struct Label {
        std::string_view text; // of a first line, up to its first conversion
        TypeMatch match;       // of no lines
    };
    std::array<bool, 256> first_{};                // the characters a label begins with
    std::vector<Label> labels_;                    // in the catalog's order
    std::vector<std::vector<unsigned char>> zero_; // each type's record, all zero
    std::vector<const TypeMatch *> also_;
};

} // namespace qax

#endif // QAXDBG_SCAN_FIRST_LABEL_HPP
