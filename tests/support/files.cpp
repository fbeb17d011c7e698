/*
 * Moves whole files between disk and strings for tests. A file that cannot be opened is reported
 * as a test failure, not thrown, and reads then give an empty string.
 */
#include "files.hpp"

#include <gtest/gtest.h>

namespace qaxtest {

std::string read_stream(std::FILE *file)
{
    std::string out;
    // Lets a stream just written to be read from its start.
    std::rewind(file);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.append(buffer, got);
    }
    return out;
}

std::string read_file(const std::string &path, const char *mode)
{
    std::FILE *file = std::fopen(path.c_str(), mode);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    std::string out = read_stream(file);
    std::fclose(file);
    return out;
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot create " << path;
        return;
    }
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes what is still buffered, so a failed close counts as nothing written.
    EXPECT_EQ(std::fclose(file) == 0 ? written : 0, bytes.size()) << "cannot write " << path;
}

std::string golden(const std::string &name)
{
    return read_file(std::string(QAXDBG_GOLDEN_DIR) + "/" + name);
}

} // namespace qaxtest
