/*
 * Matches a line against the literal text that starts record types' first lines. The constructor
 * builds the table once; read() rejects a line by its first character, then compares every label,
 * since several types can share one.
 */
#include "scan/first_label.hpp"

#include "records/catalog.hpp"
#include "scan/line_shape.hpp"

#include <algorithm>

namespace qax {

FirstLabels::FirstLabels()
{
    // A label names its member: literal text without a letter (the spaces
    // before a grid's first number) is no label.
    const auto names = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    };
    for (const RecordDescriptor *type : record_types()) {
        const LineShape shape = first_line_shape(*type);
        if (!shape.converts || !names(shape.prefix)) {
            continue;
        }
        // Growing zero_ moves the inner vectors but not their heap buffers, so a view of these
        // bytes stays valid.
        zero_.emplace_back(type->size);
        TypeMatch match;
        match.type = type;
        match.bytes = zero_.back();
        labels_.push_back({shape.prefix, match});
        // prefix[0] exists because names() found a letter in the prefix.
        first_[static_cast<unsigned char>(shape.prefix[0])] = true;
    }
}

bool FirstLabels::read(std::string_view text, RecordBlock &block)
{
    if (text.empty() || !first_[static_cast<unsigned char>(text[0])]) {
        return false;
    }
    also_.clear();
    const TypeMatch *first = nullptr;
    for (const Label &label : labels_) {
        if (!text.starts_with(label.text)) {
            continue;
        }
        if (first == nullptr) {
            first = &label.match;
        } else {
            // These pointers hold because labels_ stays unchanged after construction.
            also_.push_back(&label.match);
        }
    }
    if (first == nullptr) {
        return false;
    }
    block = RecordBlock{first, also_};
    return true;
}

} // namespace qax
