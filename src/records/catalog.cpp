// The catalog of record types.
#include "QaxDbg.h"
#include "layouts.hpp"

#include <array>
#include <cctype>

namespace qax {
namespace {

// A type's name and size come from the record type itself.
// clang-format off
#define QAX_RECORD_TYPE(Type, layout, printer) RecordType{#Type, sizeof(Type), &(layout), printer}
// clang-format on

constexpr std::array kTypes{
    QAX_RECORD_TYPE(V_FRAME, v_frame_layout, nullptr),
    QAX_RECORD_TYPE(V_ERR, v_err_layout, nullptr),
    QAX_RECORD_TYPE(V_STATUS, v_status_layout, nullptr),
    QAX_RECORD_TYPE(V_TIME, v_time_layout, nullptr),
    QAX_RECORD_TYPE(V_VTIME, v_vtime_layout, nullptr),
    QAX_RECORD_TYPE(V_VTC, v_vtc_layout, nullptr),
    QAX_RECORD_TYPE(V_VTCREG, v_vtcreg_layout, nullptr),
    QAX_RECORD_TYPE(V_READ, v_read_layout, &print_read),
    QAX_RECORD_TYPE(V_SINF, v_sinf_layout, nullptr),
    QAX_RECORD_TYPE(VTIMER, vtimer_layout, nullptr),
    QAX_RECORD_TYPE(V_LOG, v_log_layout, nullptr),
    QAX_RECORD_TYPE(V_DEFRSC, v_defrsc_layout, nullptr),
    QAX_RECORD_TYPE(V_DEFSC, v_defsc_layout, nullptr),
    QAX_RECORD_TYPE(V_RDRSC, v_rdrsc_layout, nullptr),
    QAX_RECORD_TYPE(V_WRTSC, v_wrtsc_layout, nullptr),
    QAX_RECORD_TYPE(V_IOR, v_ior_layout, nullptr),
    QAX_RECORD_TYPE(V_DEBUG, v_debug_layout, nullptr),
    QAX_RECORD_TYPE(QAX_V_TDR, qax_v_tdr_layout, &print_tdr),
};

#undef QAX_RECORD_TYPE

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

const RecordType *record_type_of(const RecordLayout &layout)
{
    for (const RecordType &type : kTypes) {
        if (type.layout == &layout) {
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
