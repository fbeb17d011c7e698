// The .reg import over arbitrary file contents, through QaxRegImportFile on
// a file. The store starts each input empty. A file that is refused must
// leave it empty (nothing half-applied) and say where it went wrong; a file
// that is taken must export as text that imports again to the same store
// (the second export is byte for byte the first).
//
// Input: the file's bytes.
#include "QaxPlatform.h"
#include "common.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};

std::string temp_file(const char *stem)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/qaxdbg-fuzz-" +
           std::to_string(getpid()) + "-" + stem + ".reg";
}

void write_file(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    QAXFUZZ_CHECK(file != nullptr);
    QAXFUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    QAXFUZZ_CHECK(std::fclose(file) == 0);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool has_entries(HKEY root)
{
    char name[512];
    DWORD chars = sizeof name;
    if (RegEnumKeyExA(root, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        return true;
    }
    chars = sizeof name;
    return RegEnumValueA(root, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

// Deletes the values of key (a name may be up to 16,383 characters of UTF-8).
void delete_values(HKEY key)
{
    std::vector<char> name(std::size_t{16384} * 4);
    for (;;) {
        DWORD chars = static_cast<DWORD>(name.size());
        if (RegEnumValueA(key, 0, name.data(), &chars, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            return;
        }
        QAXFUZZ_CHECK(RegDeleteValueA(key, name.data()) == ERROR_SUCCESS);
    }
}

// Empties the store below root, deepest keys first, without recursion:
// an imported file may nest keys very deep.
void clear(HKEY root)
{
    delete_values(root);
    std::vector<HKEY> path{root};
    char name[1024];
    while (!path.empty()) {
        DWORD chars = sizeof name;
        if (RegEnumKeyExA(path.back(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS) {
            HKEY child = nullptr;
            QAXFUZZ_CHECK(RegOpenKeyExA(path.back(), name, 0, KEY_ALL_ACCESS, &child) ==
                          ERROR_SUCCESS);
            path.push_back(child);
            continue;
        }
        // path.back() has no subkeys left: delete it from its parent.
        HKEY done = path.back();
        path.pop_back();
        if (path.empty()) {
            break;
        }
        QAXFUZZ_CHECK(RegDeleteKeyA(done, "") == ERROR_SUCCESS);
        RegCloseKey(done);
    }
    QAXFUZZ_CHECK(!has_entries(root));
}

void clear_all()
{
    for (HKEY root : kRoots) {
        clear(root);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string input = temp_file("input");
    static const std::string first = temp_file("first");
    static const std::string second = temp_file("second");
    // The files go when the call returns, so that no run leaves them behind.
    const struct RemoveFiles {
        RemoveFiles() = default;
        RemoveFiles(const RemoveFiles &) = delete;
        RemoveFiles &operator=(const RemoveFiles &) = delete;
        ~RemoveFiles()
        {
            for (const std::string *path : {&input, &first, &second}) {
                std::remove(path->c_str());
            }
        }
    } remove_files;

    write_file(input, data, size);
    char error[512];
    std::memset(error, 'x', sizeof error);
    const LONG status = QaxRegImportFile(input.c_str(), error, sizeof error);
    QAXFUZZ_CHECK(std::memchr(error, '\0', sizeof error) != nullptr);
    if (status != ERROR_SUCCESS) {
        // "path:line:column: what was expected", and the store untouched.
        QAXFUZZ_CHECK(std::strncmp(error, input.c_str(), input.size()) == 0);
        QAXFUZZ_CHECK(error[input.size()] == ':');
        for (HKEY root : kRoots) {
            QAXFUZZ_CHECK(!has_entries(root));
        }
        return 0;
    }
    for (HKEY root : kRoots) {
        if (!has_entries(root)) {
            continue;
        }
        if (QaxRegExportFile(root, "", first.c_str()) != ERROR_SUCCESS) {
            continue; // a name that no .reg line can hold
        }
        clear(root);
        char again[512];
        QAXFUZZ_CHECK(QaxRegImportFile(first.c_str(), again, sizeof again) == ERROR_SUCCESS);
        QAXFUZZ_CHECK(QaxRegExportFile(root, "", second.c_str()) == ERROR_SUCCESS);
        QAXFUZZ_CHECK(read_file(first) == read_file(second));
    }
    clear_all();
    return 0;
}
