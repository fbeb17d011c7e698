// The read-data envelope: its data type, the caption that the type selects,
// the reserved word, then the record it carries in place from offset 8.
#include "QaxDbg.h"
#include "layouts.hpp"
#include "output/output.h"

#include <cstddef>

namespace qax {
namespace {

// The head's labels are padded to 15 characters, one less than a record's.
constexpr FieldRow kReadRows[] = {
    QAX_ROW(V_READ, data_type, "Data Type      : 0x%08X(%d)\n"),
    QAX_ROW(V_READ, reserved, "reserved       : 0x%08X(%d)\n"),
};
constexpr const FieldRow &kDataTypeRow = kReadRows[0];
constexpr const FieldRow &kReservedRow = kReadRows[1];

// A caption line: 18 spaces, the text in parentheses, the line end. The text
// is held in code page 932, the bytes the line is written with.
#define QAX_CAPTION(cp932) "                  (" cp932 ")\n"

struct Envelope {
    std::int32_t data_type;
    ReadCaption caption;
    const RecordLayout *carried; // the record at offset 8
};

constexpr Envelope kEnvelopes[] = {
    // 応答フレーム: response frame
    {1,
     {QAX_CAPTION("\x89\x9E\x93\x9A\x83\x74\x83\x8C\x81\x5B\x83\x80"), "応答フレーム"},
     &v_frame_layout},
    // 受信フレーム: received frame
    {2,
     {QAX_CAPTION("\x8E\xF3\x90\x4D\x83\x74\x83\x8C\x81\x5B\x83\x80"), "受信フレーム"},
     &v_frame_layout},
    // 通信エラー情報: communication error information
    {3,
     {QAX_CAPTION("\x92\xCA\x90\x4D\x83\x47\x83\x89\x81\x5B\x8F\xEE\x95\xF1"), "通信エラー情報"},
     &v_err_layout},
    // バス,STN状態変化情報: bus and station status change information
    {4,
     {QAX_CAPTION("\x83\x6F\x83\x58,STN\x8F\xF3\x91\xD4\x95\xCF\x89\xBB\x8F\xEE\x95\xF1"),
      "バス,STN状態変化情報"},
     &v_status_layout},
    // ネットワーク時刻変化情報: network time change information
    {7,
     {QAX_CAPTION("\x83\x6C\x83\x62\x83\x67\x83\x8F\x81\x5B\x83\x4E\x8E\x9E\x8D\x8F\x95\xCF\x89"
                  "\xBB\x8F\xEE\x95\xF1"),
      "ネットワーク時刻変化情報"},
     &v_vtc_layout},
};

// リードデータタイプ不明: read data type unknown; every other data type.
constexpr ReadCaption kUnknownCaption{
    QAX_CAPTION("\x83\x8A\x81\x5B\x83\x68\x83\x66\x81\x5B\x83\x5E\x83\x5E\x83\x43\x83\x76\x95\x73"
                "\x96\xBE"),
    "リードデータタイプ不明"};

#undef QAX_CAPTION

const Envelope *find_envelope(std::int32_t data_type)
{
    for (const Envelope &envelope : kEnvelopes) {
        if (envelope.data_type == data_type) {
            return &envelope;
        }
    }
    return nullptr;
}

} // namespace

constinit const RecordLayout v_read_layout{"V_READ", sizeof(V_READ), kReadRows};

ReadCaption read_caption(std::int32_t data_type)
{
    const Envelope *envelope = find_envelope(data_type);
    return envelope != nullptr ? envelope->caption : kUnknownCaption;
}

const RecordType *carried_type(std::int32_t data_type)
{
    const Envelope *envelope = find_envelope(data_type);
    return envelope != nullptr ? record_type_of(*envelope->carried) : nullptr;
}

void print_read(std::FILE *stream, const void *record)
{
    if (stream == nullptr || record == nullptr) {
        return;
    }
    const auto data_type = static_cast<std::int32_t>(member_value(kDataTypeRow, record));
    write_row(stream, kDataTypeRow, record);
    // The caption holds no conversions; it goes out as its bytes stand.
    qax_fprintf(stream, "%s", read_caption(data_type).line.data());
    write_row(stream, kReservedRow, record);
    // Of an unknown type nothing past the head is read.
    if (const RecordType *carried = carried_type(data_type)) {
        print_as(*carried, stream,
                 static_cast<const unsigned char *>(record) + offsetof(V_READ, read_data));
    }
}

} // namespace qax
