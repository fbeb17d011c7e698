// The read-data envelope: its data type, the caption that the type selects,
// the reserved word, then the record it carries in place from offset 8.
#ifndef QAXDBG_RECORDS_ENVELOPE_HPP
#define QAXDBG_RECORDS_ENVELOPE_HPP

#include "QaxDbg.h"
#include "frame.hpp"
#include "network_time.hpp"
#include "notices.hpp"
#include "output/lines.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qax {
namespace records {

// The head's labels are padded to 15 characters, one less than a record's.
inline constexpr FieldRow kReadRows[] = {
    QAX_ROW(V_READ, data_type, "Data Type      : 0x%08X(%d)\n", Layout::envelope_head),
    QAX_ROW(V_READ, reserved, "reserved       : 0x%08X(%d)\n", Layout::envelope_head),
};
inline constexpr const FieldRow &kDataTypeRow = kReadRows[0];

// The caption of a data type.
struct ReadCaption {
    // The caption line exactly as written: 18 spaces, "(", CP932 text, ")", "\n".
    std::string_view line;
    // The Japanese text alone (between the parentheses), in UTF-8.
    std::string_view utf8;
};

// A caption line: 18 spaces, the text in parentheses, the line end. The text
// is held in code page 932, the bytes the line is written with; the line is
// written as it stands (text_line proves it holds no conversion).
#define QAX_CAPTION(cp932) std::string_view(text_line("                  (" cp932 ")\n"))

// A known data type: its caption and the record it carries.
struct Carriage {
    std::int32_t data_type;
    ReadCaption caption;
    const RecordDescriptor *carried;
};

inline constexpr Carriage kCarriages[] = {
    // 応答フレーム: response frame
    {1,
     {QAX_CAPTION("\x89\x9E\x93\x9A\x83\x74\x83\x8C\x81\x5B\x83\x80"), "応答フレーム"},
     &v_frame_descriptor},
    // 受信フレーム: received frame
    {2,
     {QAX_CAPTION("\x8E\xF3\x90\x4D\x83\x74\x83\x8C\x81\x5B\x83\x80"), "受信フレーム"},
     &v_frame_descriptor},
    // 通信エラー情報: communication error information
    {3,
     {QAX_CAPTION("\x92\xCA\x90\x4D\x83\x47\x83\x89\x81\x5B\x8F\xEE\x95\xF1"), "通信エラー情報"},
     &v_err_descriptor},
    // バス,STN状態変化情報: bus and station status change information
    {4,
     {QAX_CAPTION("\x83\x6F\x83\x58,STN\x8F\xF3\x91\xD4\x95\xCF\x89\xBB\x8F\xEE\x95\xF1"),
      "バス,STN状態変化情報"},
     &v_status_descriptor},
    // ネットワーク時刻変化情報: network time change information
    {7,
     {QAX_CAPTION("\x83\x6C\x83\x62\x83\x67\x83\x8F\x81\x5B\x83\x4E\x8E\x9E\x8D\x8F\x95\xCF\x89"
                  "\xBB\x8F\xEE\x95\xF1"),
      "ネットワーク時刻変化情報"},
     &v_vtc_descriptor},
};

// リードデータタイプ不明: read data type unknown; every other data type.
inline constexpr ReadCaption kUnknownCaption{
    QAX_CAPTION("\x83\x8A\x81\x5B\x83\x68\x83\x66\x81\x5B\x83\x5E\x83\x5E\x83\x43\x83\x76\x95\x73"
                "\x96\xBE"),
    "リードデータタイプ不明"};

#undef QAX_CAPTION

inline const Carriage *find_carriage(std::int32_t data_type)
{
    for (const Carriage &carriage : kCarriages) {
        if (carriage.data_type == data_type) {
            return &carriage;
        }
    }
    return nullptr;
}

inline const ReadCaption &caption_of(const void *record)
{
    const Carriage *carriage =
        find_carriage(static_cast<std::int32_t>(member_value(kDataTypeRow, record)));
    return carriage != nullptr ? carriage->caption : kUnknownCaption;
}

// The caption line, after the data type's.
inline void caption_line(const void *record, std::uint32_t /*l*/, Line &out)
{
    const ReadCaption &caption = caption_of(record);
    // The table's lines are string literals, so their ends are NULs.
    out.format = caption.line.data();
    out.count = 0;
    out.utf8 = caption.utf8;
}

// Where the carried record starts.
inline constexpr std::uint32_t kCarriedAt = offsetof(V_READ, read_data);

// The data types that carry a record, and the record each carries.
inline constexpr auto kSelections = [] {
    std::array<Selection, std::size(kCarriages)> selections{};
    for (std::size_t i = 0; i < selections.size(); ++i) {
        selections[i] = {kCarriages[i].data_type, kCarriages[i].carried};
    }
    return selections;
}();

// The record that the data type selects; of an unknown type nothing past the
// head is read.
inline Carried carried_of(const void *record)
{
    const Carriage *carriage =
        find_carriage(static_cast<std::int32_t>(member_value(kDataTypeRow, record)));
    if (carriage == nullptr) {
        return {nullptr, 0, kUnknownCaption.utf8};
    }
    return {carriage->carried, kCarriedAt, carriage->caption.utf8};
}

// The types the envelope carries, each once.
inline constexpr const RecordDescriptor *kCarriedTypes[] = {
    &v_frame_descriptor, &v_err_descriptor, &v_status_descriptor, &v_vtc_descriptor};

consteval bool carries_each_type_listed()
{
    for (const Carriage &carriage : kCarriages) {
        bool listed = false;
        // By name, each type's own: distinct objects' addresses do not
        // compare in a constant expression under every compiler's options.
        for (const RecordDescriptor *type : kCarriedTypes) {
            listed = listed || std::string_view(type->name) == carriage.carried->name;
        }
        if (!listed) {
            throw "kCarriedTypes lists every type an envelope carries";
        }
    }
    return true;
}
static_assert(carries_each_type_listed());

// Data type, caption, reserved, then the carried record.
inline constexpr LayoutPart kReadLayout[] = {
    {.first = 0, .last = 1, .kind = PartKind::rows},
    {.line = &caption_line, .lines = 1, .kind = PartKind::own},
    {.first = 1, .last = 2, .kind = PartKind::rows},
    {.carried = &carried_of,
     .carries = kCarriedTypes,
     .kind = PartKind::carried,
     .selected_by = &kDataTypeRow,
     .selections = kSelections,
     .carried_at = kCarriedAt},
};

} // namespace records

inline constexpr RecordDescriptor v_read_descriptor =
    QAX_RECORD(V_READ, records::kReadRows, records::kReadLayout);

} // namespace qax

#endif // QAXDBG_RECORDS_ENVELOPE_HPP
