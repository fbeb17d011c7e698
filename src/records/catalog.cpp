// The catalog of record types.
#include "QaxDbg.h"
#include "layouts.hpp"

#include <array>
#include <cctype>

namespace qax {
namespace {

constexpr std::array kTypes{
    RecordType{"V_FRAME", sizeof(V_FRAME), &v_frame_layout, nullptr},
    RecordType{"V_ERR", sizeof(V_ERR), &v_err_layout, nullptr},
    RecordType{"V_STATUS", sizeof(V_STATUS), &v_status_layout, nullptr},
    RecordType{"V_TIME", sizeof(V_TIME), &v_time_layout, nullptr},
    RecordType{"V_VTIME", sizeof(V_VTIME), &v_vtime_layout, nullptr},
    RecordType{"V_VTC", sizeof(V_VTC), &v_vtc_layout, nullptr},
    RecordType{"V_VTCREG", sizeof(V_VTCREG), &v_vtcreg_layout, nullptr},
    RecordType{"V_READ", sizeof(V_READ), &v_read_layout, &print_read},
    RecordType{"V_SINF", sizeof(V_SINF), &v_sinf_layout, nullptr},
    RecordType{"VTIMER", sizeof(VTIMER), &vtimer_layout, nullptr},
    RecordType{"V_LOG", sizeof(V_LOG), &v_log_layout, nullptr},
    RecordType{"V_DEFRSC", sizeof(V_DEFRSC), &v_defrsc_layout, nullptr},
    RecordType{"V_DEFSC", sizeof(V_DEFSC), &v_defsc_layout, nullptr},
    RecordType{"V_RDRSC", sizeof(V_RDRSC), &v_rdrsc_layout, nullptr},
    RecordType{"V_WRTSC", sizeof(V_WRTSC), &v_wrtsc_layout, nullptr},
    RecordType{"V_IOR", sizeof(V_IOR), &v_ior_layout, nullptr},
    RecordType{"V_DEBUG", sizeof(V_DEBUG), &v_debug_layout, nullptr},
    RecordType{"QAX_V_TDR", sizeof(QAX_V_TDR), &qax_v_tdr_layout, &print_tdr},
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
