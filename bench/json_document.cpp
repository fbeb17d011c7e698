// Records of one type as JSON lines built the way qaxdbg print --format json
// built them before its direct writer: a nlohmann-json document per record,
// then its dump(), to standard output with the runtime's own buffering.
//
//   json_document TYPE FILE
//
// compare_dumps.sh times it beside qaxdbg print --format json: the same
// bytes (tests/tool compares the two), the earlier way. The document builder
// is the tests' reference (tests/support/record_json.hpp).
#include "input/reader.hpp"
#include "records/catalog.hpp"
#include "support/record_json.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char **argv)
try {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TYPE FILE\n", argv[0]);
        return 2;
    }
    const qax::RecordDescriptor *type = qax::find_record_type(argv[1]);
    std::FILE *in = std::fopen(argv[2], "rb");
    if (type == nullptr || in == nullptr) {
        std::fprintf(stderr, "%s: no such type or file\n", argv[0]);
        return 2;
    }
    qax::FileSource file(in);
    qax::RecordReader reader(file, type->size);
    std::vector<std::uint64_t> storage((type->size + 7) / 8);
    const std::span record(reinterpret_cast<unsigned char *>(storage.data()), type->size);
    while (reader.next(record) == qax::ReadResult::record) {
        const std::string line =
            qaxdbg::record_json(*type, reader.index(), reader.offset(), record.data()).dump();
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fclose(in);
    return std::fflush(stdout) == 0 ? 0 : 1;
} catch (const std::exception &e) {
    std::fprintf(stderr, "json_document: %s\n", e.what());
    return 1;
}
