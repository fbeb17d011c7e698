// Files read and written whole by the tests, and the golden texts of
// tests/golden/, which the tool's command-line tests read too.
#ifndef QAXDBG_TEST_FILES_HPP
#define QAXDBG_TEST_FILES_HPP

#include <cstdio>
#include <string>

namespace qaxtest {

// All bytes of an open stream, from its start.
std::string read_stream(std::FILE *file);

// The whole file at path, opened with mode ("rb" for its bytes, "r" for a
// text-mode read); a test failure and nothing when it cannot be opened.
std::string read_file(const std::string &path, const char *mode = "rb");

// Writes bytes as the whole file at path; a test failure when it cannot.
void write_file(const std::string &path, const std::string &bytes);

// The golden text tests/golden/<name>.
std::string golden(const std::string &name);

} // namespace qaxtest

#endif // QAXDBG_TEST_FILES_HPP
