// The record decoding of `qaxdbg print` over arbitrary bytes, for every
// record type: the record reader (raw bytes, or hex text through the --hex
// reader) with a leading skip and a record count, each record printed as
// its type's printer prints it, its lines checked against its bytes, its fields read as the JSON
// view reads them, and the message of a truncated last record.
//
// Input: the record type, as its name and a zero byte (or, when no zero byte
// comes within the first 16, one byte: the type's number modulo the number
// of types), 1 byte choices, 1 byte skip, 1 byte count (0: no limit), then
// the input bytes.
#include "common.hpp"
#include "input/hex_text.hpp"
#include "input/reader.hpp"
#include "output/lines.hpp"
#include "output/walk.hpp"
#include "records/catalog.hpp"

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

// Every value the walk gives lies in its member's declared type; a carried
// record lies within its carrier.
struct ValueCheck : qax::FieldVisitor {
    explicit ValueCheck(std::uint32_t size) : size_(size)
    {
    }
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
    void carried_begin(const qax::Carried &carried) const
    {
        QAXFUZZ_CHECK(carried.type == nullptr ||
                      (carried.offset > 0 && carried.offset + carried.type->size <= size_));
        QAXFUZZ_CHECK(carried.type != nullptr || carried.offset == 0);
    }

  private:
    std::uint32_t size_;
};

// The fields of record (and of a record it carries), and its lines: each
// renders whole with its line end, and each member argument's slot lies
// within the record and holds the argument.
void read_fields(const qax::RecordDescriptor &type, const unsigned char *record)
{
    ValueCheck check(type.size);
    qax::walk_fields(type, record, check);
    qax::LineCursor lines(type, record);
    qax::Line line;
    while (lines.next(line)) {
        char text[512];
        const int length = qax::format_line(text, sizeof text, line);
        QAXFUZZ_CHECK(length > 0 && text[length - 1] == '\n');
        for (std::uint32_t a = 0; a < line.count; ++a) {
            const qax::LineArg &arg = line.args[a];
            if (arg.kind == qax::ArgKind::count) {
                continue;
            }
            QAXFUZZ_CHECK(arg.offset + arg.width <= type.size);
            std::uint32_t stored = 0;
            std::memcpy(&stored, record + arg.offset, arg.width);
            if (arg.kind == qax::ArgKind::member) {
                const std::uint32_t mask = arg.width == 4 ? ~0u : (1u << 8 * arg.width) - 1;
                QAXFUZZ_CHECK((arg.value & mask) == stored);
            }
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
        qax::print_record(qaxfuzz::null_stream(), record.data(), type);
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
    qax::print_record(nullptr, bytes.data(), type);
    qax::print_record(qaxfuzz::null_stream(), nullptr, type);
    return 0;
}
