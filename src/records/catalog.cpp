// The catalog of record types: the list of their descriptors.
#include "catalog.hpp"

#include "common/ascii_case.hpp"

#include <array>

namespace qax {
namespace {

constexpr std::array kTypes{
    &v_frame_descriptor, &v_err_descriptor,     &v_status_descriptor, &v_time_descriptor,
    &v_vtime_descriptor, &v_vtc_descriptor,     &v_vtcreg_descriptor, &v_read_descriptor,
    &v_sinf_descriptor,  &vtimer_descriptor,    &v_log_descriptor,    &v_defrsc_descriptor,
    &v_defsc_descriptor, &v_rdrsc_descriptor,   &v_wrtsc_descriptor,  &v_ior_descriptor,
    &v_debug_descriptor, &qax_v_tdr_descriptor,
};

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

void print_as(const RecordDescriptor &record_type, std::FILE *stream, const void *record)
{
    if (record_type.print != nullptr) {
        record_type.print(stream, record);
    } else {
        print_record(stream, record, record_type);
    }
}

} // namespace qax
