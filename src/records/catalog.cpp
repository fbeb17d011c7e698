// The catalog of record types: the list of their descriptors.
#include "catalog.hpp"

#include "common/ascii_case.hpp"

#include <array>

namespace qax {
namespace {

#define QAX_CATALOG_ENTRY(Type, descriptor) &(descriptor),
constexpr std::array kTypes{QAX_RECORD_TYPES(QAX_CATALOG_ENTRY)};
#undef QAX_CATALOG_ENTRY

} // namespace

std::span<const RecordDescriptor *const> record_types()
{
    return kTypes;
}

const RecordDescriptor *find_record_type(std::string_view name)
{
    for (const RecordDescriptor *type : kTypes) {
        if (ascii::equal_ignoring_case(type->name, name)) {
            return type;
        }
    }
    return nullptr;
}

} // namespace qax
