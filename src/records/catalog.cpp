// The catalog of record types.
#include "QaxDbg.h"
#include "layouts.hpp"

#include <array>
#include <cctype>

namespace qax {
namespace {

constexpr std::array kTypes{
    RecordType{"V_FRAME", sizeof(V_FRAME), &v_frame_layout, nullptr},
};

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::span<const RecordType> record_types()
{
    return kTypes;
}

const RecordType *find_record_type(std::string_view name)
{
    for (const RecordType &type : kTypes) {
        if (same_name(type.name, name)) {
            return &type;
        }
    }
    return nullptr;
}

void print_as(const RecordType &type, std::FILE *stream, const void *record)
{
    if (type.print != nullptr) {
        type.print(stream, record);
    } else {
        print_record(stream, record, *type.layout);
    }
}

} // namespace qax
