// The record decoding of `qaxdbg print` over arbitrary bytes, for every
// record type: the record reader (raw bytes, or hex text through the --hex
// reader) with a leading skip and a record count, each record printed as
// its type's printer prints it, its fields read as the JSON view reads them,
// and the message of a truncated last record.
//
// Input: the record type, as its name and a zero byte (or, when no zero byte
// comes within the first 16, one byte: the type's number modulo the number
// of types), 1 byte choices, 1 byte skip, 1 byte count (0: no limit), then
// the input bytes.
#include "common.hpp"
#include "input/hex_text.hpp"
#include "input/reader.hpp"
#include "output/walk.hpp"
#include "records/catalog.hpp"
#include "records/envelope.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace {

// Some printers write to standard output only: keep it out of the run's log.
void silence_stdout()
{
    static const bool done = std::freopen("/dev/null", "w", stdout) != nullptr;
    QAXFUZZ_CHECK(done);
}

// Every value the walk gives lies in its member's declared type.
struct ValueCheck : qax::FieldVisitor {
    static void check(const qax::FieldRow &row, std::int64_t value)
    {
        const unsigned bits = 8 * row.width;
        const std::int64_t low = row.is_signed ? -(std::int64_t{1} << (bits - 1)) : 0;
        const std::int64_t high = (std::int64_t{1} << (row.is_signed ? bits - 1 : bits)) - 1;
        QAXFUZZ_CHECK(value >= low && value <= high);
    }
    void value(const qax::FieldRow &row, std::int64_t value, std::uint32_t /*widened*/)
    {
        check(row, value);
    }
    void element(const qax::FieldRow &row, std::uint32_t /*index*/, std::int64_t value,
                 std::uint32_t /*widened*/)
    {
        check(row, value);
    }
};

// The fields of record, and of the record an envelope carries, which lies
// within the envelope.
void read_fields(const qax::RecordDescriptor &type, const unsigned char *record)
{
    ValueCheck check;
    qax::walk_fields(type, record, check);
    if (&type == &qax::v_read_descriptor) {
        const qax::Envelope envelope = qax::envelope_of(record);
        QAXFUZZ_CHECK(!envelope.caption.line.empty() && envelope.caption.line.back() == '\n');
        if (envelope.carried != nullptr) {
            const auto *carried = static_cast<const unsigned char *>(envelope.carried_record);
            QAXFUZZ_CHECK(carried > record &&
                          carried + envelope.carried->size <= record + type.size);
            qax::walk_fields(*envelope.carried, carried, check);
        } else {
            QAXFUZZ_CHECK(envelope.carried_record == nullptr);
        }
    }
}

void print_all(qax::ByteSource &source, const qax::RecordDescriptor &type, std::uint64_t skip,
               std::uint64_t count)
{
    qax::RecordReader reader(source, type.size, skip, count);
    // Exactly one record's room, so that a read past the record is caught.
    std::vector<unsigned char> record(type.size);
    std::uint64_t records = 0;
    for (;;) {
        const qax::ReadResult result = reader.next(record);
        if (result != qax::ReadResult::record) {
            if (result == qax::ReadResult::truncated) {
                QAXFUZZ_CHECK(reader.found() > 0 && reader.found() < type.size);
                char message[160];
                const int length =
                    qax::format_truncation(message, sizeof message, type.name, reader);
                QAXFUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) < sizeof message);
                char small[8];
                QAXFUZZ_CHECK(qax::format_truncation(small, sizeof small, type.name, reader) == -1);
            }
            // Once finished, the reader stays finished.
            QAXFUZZ_CHECK(reader.next(record) == qax::ReadResult::end);
            break;
        }
        QAXFUZZ_CHECK(reader.index() == records);
        QAXFUZZ_CHECK(reader.offset() == skip + records * type.size);
        ++records;
        QAXFUZZ_CHECK(records <= count);
        qax::print_as(type, qaxfuzz::null_stream(), record.data());
        read_fields(type, record.data());
    }
}

const qax::RecordDescriptor &choose_type(qaxfuzz::Input &input)
{
    const std::span<const qax::RecordDescriptor *const> types = qax::record_types();
    const std::size_t look = std::min<std::size_t>(16, input.rest_size());
    const void *zero = std::memchr(input.rest(), '\0', look);
    if (zero == nullptr) {
        return *types[input.byte() % types.size()];
    }
    const auto length =
        static_cast<std::size_t>(static_cast<const std::uint8_t *>(zero) - input.rest());
    const std::string_view name(reinterpret_cast<const char *>(input.rest()), length);
    const qax::RecordDescriptor *found = qax::find_record_type(name);
    for (std::size_t i = 0; i <= length; ++i) {
        input.byte();
    }
    return found != nullptr ? *found : *types[length % types.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    silence_stdout();
    qaxfuzz::Input input(data, size);
    const qax::RecordDescriptor &type = choose_type(input);
    const std::uint8_t choices = input.byte();
    const std::uint64_t skip = input.byte();
    const std::uint8_t count_byte = input.byte();
    const std::uint64_t count = count_byte == 0 ? qax::RecordReader::kNoLimit : count_byte;
    const std::span<const unsigned char> bytes(input.rest(), input.rest_size());

    qax::MemorySource memory(bytes);
    if ((choices & 1) != 0) {
        qax::HexTextSource hex(memory);
        print_all(hex, type, skip, count);
    } else {
        print_all(memory, type, skip, count);
    }
    // The null guard of every printer.
    qax::print_as(type, nullptr, bytes.data());
    qax::print_as(type, qaxfuzz::null_stream(), nullptr);
    return 0;
}
