// The catalog of record types: the list of their descriptors.
#include "catalog.hpp"

#include <array>
#include <cctype>

namespace qax {
namespace {

#define QAX_CATALOG_ENTRY(Type, descriptor) &(descriptor),
constexpr std::array kTypes{QAX_RECORD_TYPES(QAX_CATALOG_ENTRY)};
#undef QAX_CATALOG_ENTRY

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

std::span<const RecordDescriptor *const> record_types()
{
    return kTypes;
}

const RecordDescriptor *find_record_type(std::string_view name)
{
    for (const RecordDescriptor *type : kTypes) {
        if (same_name(type->name, name)) {
            return type;
        }
    }
    return nullptr;
}

} // namespace qax
