// qaxdbg reg: lists a key's subkeys and values: each value in the layout of
// the library's PrintValue line, or as a JSON line of the tool's own. On
// Linux the keys come from a .reg file imported into the registry store of
// the process first, on Windows from the live registry, opened for reading
// only.
//
// The tool numbers the entries and reads the values itself (host.hpp's
// registry calls: UTF-8 names and text on Windows too, where the library's
// narrow calls would hold only what the ANSI code page can say; and
// ForEachValue ends its walk quietly at a value that its buffers cannot
// hold), so that every value is listed and the one that PrintValue's layout
// cannot show is named in a message.
#include "QaxDbg.h"
#include "commands.hpp"
#include "common/ascii_case.hpp"
#include "common/root_keys.hpp"
#include "exit_status.hpp"
#include "host.hpp"
#include "json_writer.hpp"
#include "reg_type_names.hpp"
#include "registry/registry.hpp"
#include "registry/value_line.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qaxdbg {
namespace {

struct RegOptions {
    std::string file;
    std::string key;
    std::string value;
    bool has_value = false;
    bool recursive = false;
    std::string format = "text";
};

// "HKCU\Software\x": the root's handle and the path under it (empty for the
// root itself); false when the text names no root.
bool parse_key(std::string_view text, HKEY &root, std::string &path)
{
    const std::size_t slash = text.find('\\');
    const std::string_view name = text.substr(0, slash);
    for (const qax::registry::RootKey &candidate : qax::registry::kRootKeys) {
        if (qax::ascii::equal_ignoring_case(name, candidate.name) ||
            qax::ascii::equal_ignoring_case(name, candidate.short_name)) {
            // Sign-extended, as the platform's own HKEY_* constants are.
            root = reinterpret_cast<HKEY>( // NOLINT(performance-no-int-to-ptr)
                static_cast<std::intptr_t>(static_cast<std::int32_t>(candidate.value)));
            path = slash == std::string_view::npos ? "" : std::string(text.substr(slash + 1));
            return true;
        }
    }
    return false;
}

std::string root_list()
{
    std::string list;
    for (const qax::registry::RootKey &root : qax::registry::kRootKeys) {
        list += std::string(list.empty() ? "" : ", ") + root.name + " or " + root.short_name;
    }
    return list;
}

#ifndef _WIN32
// Imports the .reg file ("-": standard input): kSuccess, or after a message
// kBadData for text that is no registry file, kTrouble for a file that
// cannot be read.
int import_file(const std::string &file)
{
    // The stand-in reads files by name; standard input has one on Linux.
    const bool standard_input = file == "-";
    const char *path = standard_input ? "/dev/stdin" : file.c_str();
    char error[512] = "";
    const LONG status = QaxRegImportFile(path, error, sizeof error);
    if (status == ERROR_SUCCESS) {
        return kSuccess;
    }
    std::string text = error;
    if (standard_input && text.starts_with(path)) {
        text.replace(0, std::strlen(path), "(standard input)");
    }
    if (!text.empty()) {
        message("%s", text.c_str());
    } else {
        message("%s: cannot import (error %ld)", standard_input ? "(standard input)" : path,
                static_cast<long>(status));
    }
    return status == ERROR_INVALID_DATA ? kBadData : kTrouble;
}
#endif

// A REG_SZ as a string says all of its bytes: UTF-8 text without a zero,
// then its one terminating zero.
bool is_text(std::string_view data)
{
    return !data.empty() && data.find('\0') == data.size() - 1 && is_utf8(data);
}

// A REG_MULTI_SZ as an array says all of its bytes: UTF-8 strings, none
// empty, each ending in a zero, then one more zero (or no bytes at all, or a
// lone zero: no strings).
bool is_string_list(std::string_view data)
{
    const std::string_view end("\0\0", 2);
    return is_utf8(data) && (data.empty() || data == end.substr(1) ||
                             (data.front() != '\0' && data.find(end) == data.size() - 2));
}

// "field":text, or "field_hex":HEX when text is not UTF-8.
void put_text(JsonWriter &json, std::string_view field, std::string_view text)
{
    if (is_utf8(text)) {
        json.key(field).string(text);
    } else {
        json.key(std::string(field) + "_hex")
            .hex({reinterpret_cast<const unsigned char *>(text.data()), text.size()});
    }
}

std::uint64_t little_endian(const unsigned char *bytes, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i > 0; --i) {
        value = value << 8 | bytes[i - 1];
    }
    return value;
}

// {"key":PATH,"name":NAME,"type":"REG_SZ","data":...}
std::string value_json(const std::string &path, const std::string &name, DWORD type,
                       const std::vector<unsigned char> &data)
{
    std::string line;
    JsonWriter json(line);
    json.begin_object();
    put_text(json, "key", path);
    put_text(json, "name", name);
    json.key("type");
    if (type < kRegTypeNames.size()) {
        json.string(kRegTypeNames[type]);
    } else {
        json.number(type);
    }
    const std::string_view bytes(reinterpret_cast<const char *>(data.data()), data.size());
    const bool is_string = type == REG_SZ || type == REG_EXPAND_SZ;
    const bool is_number = type == REG_DWORD || type == REG_QWORD;
    // The typed form is given only when it says every byte; else data_hex.
    // A REG_QWORD's value is a string of its decimal digits: a number past
    // 2^53 would not come back whole from most JSON readers.
    if (is_number && data.size() == (type == REG_DWORD ? 4u : 8u)) {
        if (type == REG_DWORD) {
            json.key("data").number(little_endian(data.data(), data.size()));
        } else {
            std::string digits;
            append_json_number(digits, little_endian(data.data(), data.size()));
            json.key("data").string(digits);
        }
    } else if (is_string && is_text(bytes)) {
        json.key("data").string(bytes.substr(0, bytes.size() - 1));
    } else if (type == REG_MULTI_SZ && is_string_list(bytes)) {
        json.key("data").begin_array();
        for (std::string_view rest = bytes; rest.size() > 1;) {
            const std::size_t zero = rest.find('\0');
            json.string(rest.substr(0, zero));
            rest.remove_prefix(zero + 1);
        }
        json.end_array();
    } else if (is_string || is_number || type == REG_MULTI_SZ) {
        json.key("data_hex").hex(data);
    } else {
        json.key("data").hex(data);
    }
    json.end_object();
    return line;
}

class Lister {
  public:
    explicit Lister(const RegOptions &options) : options_(options)
    {
    }

    // Lists the values of key (shown as path); with -r, its own "[path]"
    // line first.
    void list_values(HKEY key, const std::string &path)
    {
        const bool json = options_.format == "json";
        if (options_.recursive && !json) {
            write_text("[" + path + "]\n");
        }
        for (DWORD index = 0; !output_failed(); ++index) {
            std::string name;
            DWORD type = 0;
            const registry::Entry entry = registry::value_at(key, index, name, type, data_);
            if (entry == registry::Entry::end) {
                return;
            }
            if (entry == registry::Entry::read) {
                write_value(path, name, type, data_);
            }
        }
    }

    // The value as a JSON line, or in PrintValue's layout; a message when
    // that layout cannot show it.
    void write_value(const std::string &path, const std::string &name, DWORD type,
                     const std::vector<unsigned char> &data)
    {
        if (options_.format == "json") {
            write_text(value_json(path, name, type, data) + "\n");
            return;
        }
        if (data.size() > qax::registry::data_bytes) {
            message("%s: value '%s' holds %lu bytes, more than the %lu that can be printed",
                    path.c_str(), name.c_str(), static_cast<unsigned long>(data.size()),
                    static_cast<unsigned long>(qax::registry::data_bytes));
            code_ = kBadData;
            return;
        }
        std::string line;
        qax::registry::render_value_line([&line](std::string_view piece) { line += piece; }, name,
                                         type, data.data(), data.size());
        write_text(line);
    }

    // The subkeys of key: their "[name]" lines, or with -r each subkey's
    // values and subkeys in turn, depth first and without recursion (keys
    // may nest as deep as a .reg file makes them).
    void list_subkeys(HKEY top, const std::string &top_path)
    {
        struct Level {
            HKEY key;
            std::size_t path_length;
            DWORD next = 0;
        };
        std::string path = top_path;
        std::vector<Level> levels{{top, path.size()}};
        std::string name;
        while (!levels.empty() && !output_failed()) {
            Level &level = levels.back();
            path.resize(level.path_length);
            const DWORD index = level.next++;
            if (!registry::subkey(level.key, index, name)) {
                if (levels.size() > 1) {
                    RegCloseKey(level.key);
                }
                levels.pop_back();
                continue;
            }
            if (!options_.recursive) {
                if (options_.format != "json") {
                    write_text("[" + name + "]\n");
                }
                continue;
            }
            HKEY child = nullptr;
            if (registry::open_key(level.key, name, child) != ERROR_SUCCESS) {
                continue;
            }
            path += '\\';
            path += name;
            list_values(child, path);
            levels.push_back({child, path.size()});
        }
        for (std::size_t i = 1; i < levels.size(); ++i) {
            RegCloseKey(levels[i].key);
        }
    }

    int code() const
    {
        return code_;
    }

  private:
    const RegOptions &options_;
    std::vector<unsigned char> data_; // the value being listed
    int code_ = kSuccess;
};

int run_reg(const RegOptions &options)
{
    HKEY root = nullptr;
    std::string path;
    if (!parse_key(options.key, root, path)) {
        message("'%s': expected a root key (%s), then \\ and the path", options.key.c_str(),
                root_list().c_str());
        return kBadUsage;
    }
#ifndef _WIN32
    if (const int imported = import_file(options.file); imported != kSuccess) {
        return imported;
    }
#endif
    HKEY key = nullptr;
    if (registry::open_key(root, path, key) != ERROR_SUCCESS) {
        message("%s: no such key", options.key.c_str());
        return kBadData;
    }
    Lister lister(options);
    int code = kSuccess;
    if (options.has_value) {
        // "@" and the empty name both name the default value.
        const std::string name = options.value == "@" ? "" : options.value;
        DWORD type = 0;
        std::vector<unsigned char> data;
        if (!registry::value(key, name, type, data)) {
            message("%s: no value named '%s'", options.key.c_str(), options.value.c_str());
            code = kBadData;
        } else {
            lister.write_value(options.key, name, type, data);
        }
    } else if (options.recursive) {
        lister.list_values(key, options.key);
        lister.list_subkeys(key, options.key);
    } else {
        lister.list_subkeys(key, options.key);
        lister.list_values(key, options.key);
    }
    RegCloseKey(key);
    return code != kSuccess ? code : lister.code();
}

} // namespace

Command add_reg(CLI::App &app)
{
    auto options = std::make_shared<RegOptions>();
    CLI::App *reg = app.add_subcommand("reg", kRegistryFromFile
                                                  ? "List a registry key of a .reg file"
                                                  : "List a key of the live registry (read only)");
    if (kRegistryFromFile) {
        reg->add_option("FILE", options->file, "The .reg file to import first; '-': standard input")
            ->required()
            ->type_name("");
    }
    reg->add_option("KEY", options->key,
                    "ROOT\\path, ROOT one of HKCR, HKCU, HKLM, HKU or their long names")
        ->required()
        ->type_name("");
    reg->add_option("VALUE", options->value, "Print only this value; '@' or '': the default value")
        ->type_name("")
        ->each([options](const std::string &) { options->has_value = true; });
    reg->add_flag("-r,--recursive", options->recursive,
                  "List the subkeys too, each after its '[path]' line");
    reg->add_option("--format", options->format,
                    "Output: text (the library's value lines) or json (one object per value)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
    reg->footer(
        "Prints one '[name]' line per subkey, then the values as the library prints\n"
        "them: a tab, the name, ' = ' and the data. A value whose data is longer\n"
        "than the library's " +
        std::to_string(qax::registry::data_bytes) +
        " bytes is named in a message.\n"
        "JSON: {\"key\":PATH,\"name\":NAME,\"type\":\"REG_SZ\",\"data\":...}, a number for\n"
        "REG_DWORD, a string of its decimal digits for REG_QWORD, an array for\n"
        "REG_MULTI_SZ, strings for REG_SZ and REG_EXPAND_SZ, lowercase hex for\n"
        "other data; a key or name that is not UTF-8, and data that its type\n"
        "cannot say whole, as \"key_hex\", \"name_hex\" or \"data_hex\".\n"
        "Exit status: 0 listed; 1 no such key or value, a value too long to print, or\n"
        "a file that is no .reg file; 2 trouble (a missing or unreadable file, a read\n"
        "or write error) or bad usage.\n"
        "\n"
        "Examples:\n" +
        (kRegistryFromFile
             ? "  qaxdbg reg examples/sample.reg 'HKCU\\Software\\QaxDbg\\Sample'\n"
               "  qaxdbg reg -r --format json examples/sample.reg 'HKCU\\Software\\QaxDbg'\n"
               "  qaxdbg reg - 'HKCU\\Software\\QaxDbg\\Sample' @ < examples/sample.reg"
             : "  qaxdbg reg 'HKCU\\Software\\QaxDbg\\Sample'\n"
               "  qaxdbg reg -r --format json 'HKCU\\Software\\QaxDbg'"));
    return {reg, [options] { return run_reg(*options); }};
}

} // namespace qaxdbg
