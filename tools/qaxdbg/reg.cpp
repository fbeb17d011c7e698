// qaxdbg reg: lists a key's subkeys and values with the library's registry
// helpers: on Linux from a .reg file imported into the process's registry
// store first, on Windows from the live registry, read only.
#include "QaxDbg.h"
#include "commands.hpp"
#include "common.hpp"
#include "host.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

namespace qaxdbg {
namespace {

struct RegOptions {
    std::string file;
    std::string key;
    std::string value;
    bool has_value = false;
};

struct Root {
    const char *name;
    const char *abbreviation;
    HKEY key;
};

bool same_text(std::string_view a, std::string_view b)
{
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

// "HKCU\Software\x": the root's handle and the path under it (empty for the
// root itself); false when the text names no root.
bool parse_key(std::string_view text, HKEY &root, std::string &path)
{
    const Root roots[] = {
        {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", "HKU", HKEY_USERS},
    };
    const std::size_t slash = text.find('\\');
    const std::string_view name = text.substr(0, slash);
    for (const Root &candidate : roots) {
        if (same_text(name, candidate.name) || same_text(name, candidate.abbreviation)) {
            root = candidate.key;
            path = slash == std::string_view::npos ? "" : std::string(text.substr(slash + 1));
            return true;
        }
    }
    return false;
}

int32_t QAXDBG_CALL print_subkey(HKEY, const char *entry_name, int32_t *)
{
    std::printf("[%s]\n", entry_name);
    return 1;
}

int32_t QAXDBG_CALL print_value(HKEY walked_key, const char *, const char *entry_name, BYTE *,
                                int32_t *)
{
    PrintValue(walked_key, "", entry_name);
    return 1;
}

int run_reg(const RegOptions &options)
{
    HKEY root = nullptr;
    std::string path;
    if (!parse_key(options.key, root, path)) {
        message("'%s': expected a root key (HKEY_CLASSES_ROOT or HKCR, HKEY_CURRENT_USER or "
                "HKCU, HKEY_LOCAL_MACHINE or HKLM, HKEY_USERS or HKU), then \\ and the path",
                options.key.c_str());
        return kBadUsage;
    }
#ifndef _WIN32
    if (!import_registry_file(options.file)) {
        return kBadData;
    }
#endif
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        message("%s: no such key", options.key.c_str());
        return kBadData;
    }
    int code = kSuccess;
    if (options.has_value) {
        DWORD type = 0;
        DWORD size = 0;
        const LONG found =
            RegQueryValueExA(key, options.value.c_str(), nullptr, &type, nullptr, &size);
        if (found != ERROR_SUCCESS) {
            message("%s: no value named '%s'", options.key.c_str(), options.value.c_str());
            code = kBadData;
        } else if (size > 4096) {
            message("%s: value '%s' holds %lu bytes, more than the 4096 that can be printed",
                    options.key.c_str(), options.value.c_str(), static_cast<unsigned long>(size));
            code = kBadData;
        } else {
            PrintValue(root, path.c_str(), options.value.c_str());
        }
    } else {
        ForEachKey(root, path.c_str(), print_subkey);
        ForEachValue(root, path.c_str(), print_value);
    }
    RegCloseKey(key);
    return code;
}

} // namespace

Command add_reg(CLI::App &app)
{
    auto options = std::make_shared<RegOptions>();
    CLI::App *reg = app.add_subcommand("reg", kRegistryFromFile
                                                  ? "List a registry key of a .reg file"
                                                  : "List a key of the live registry (read only)");
    if (kRegistryFromFile) {
        reg->add_option("FILE", options->file, "The .reg file to import first")
            ->required()
            ->type_name("");
    }
    reg->add_option("KEY", options->key,
                    "ROOT\\path, ROOT one of HKCR, HKCU, HKLM, HKU or their long names")
        ->required()
        ->type_name("");
    reg->add_option("VALUE", options->value, "Print only this value")
        ->type_name("")
        ->each([options](const std::string &) { options->has_value = true; });
    const char *example = kRegistryFromFile
                              ? "  qaxdbg reg examples/sample.reg 'HKCU\\Software\\QaxDbg\\Sample'"
                              : "  qaxdbg reg 'HKCU\\Software\\QaxDbg\\Sample'";
    reg->footer(std::string("Prints one '[name]' line per subkey, then the values as the library "
                            "prints\nthem: a tab, the name, ' = ' and the data.\n\nExample:\n") +
                example);
    return {reg, [options] { return run_reg(*options); }};
}

} // namespace qaxdbg
