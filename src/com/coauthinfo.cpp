// The authentication-information printer.
//
//   dwAuthnSvc           : 0x0000000A(10) RPC_C_AUTHN_WINNT
//   dwAuthzSvc           : 0x00000000(0) RPC_C_AUTHZ_NONE
//   pwszServerPrincName  : 0x0804A0B0(134521008) "host/server"
//   dwAuthnLevel         : 0x00000006(6) RPC_C_AUTHN_LEVEL_PKT_PRIVACY/<caption>
//   dwImpersonationLevel : 0x00000003(3) RPC_C_IMP_LEVEL_IMPERSONATE/<caption>
//   pAuthIdentityData    : 00000000(0)
//   dwCapabilities       : 00000000(0)
//
// Labels are padded to 21 characters, so every value starts in column 23.
// Each line is written with one formatted write (the principal name on Linux
// excepted, see principal_name.cpp). Values print as eight upper-case
// hexadecimal digits and a signed decimal; the captions are code-page-932
// bytes, written as they stand.
#include "coauthinfo.hpp"

#include "output/output.h"
#include "principal_name.hpp"

#include <cstddef>
#include <cstring>
#include <span>

namespace qax {
namespace {

struct SymbolicName {
    DWORD value;
    const char *text; // the constant's name, with its caption where it has one
};

// The listed values of one member, and where an unlisted value's
// placeholder goes: after the value, or (authentication levels) before it.
struct NameTable {
    std::span<const SymbolicName> names;
    bool placeholder_first;
};

constexpr SymbolicName kAuthnServices[] = {
    {0, "RPC_C_AUTHN_NONE"},       {1, "RPC_C_AUTHN_DCE_PRIVATE"},
    {2, "RPC_C_AUTHN_DCE_PUBLIC"}, {4, "RPC_C_AUTHN_DEC_PUBLIC"},
    {10, "RPC_C_AUTHN_WINNT"},     {0xFFFFFFFFu, "RPC_C_AUTHN_DEFAULT"},
};

constexpr SymbolicName kAuthzServices[] = {
    {0, "RPC_C_AUTHZ_NONE"},
    {1, "RPC_C_AUTHZ_NAME"},
    {2, "RPC_C_AUTHZ_DCE"},
};

// Captions in code page 932 (Shift_JIS), two bytes a Japanese character.
constexpr SymbolicName kAuthnLevels[] = {
    // 既定 (default)
    {0, "RPC_C_AUTHN_LEVEL_DEFAULT/\x8A\xF9\x92\xE8"},
    // (なし) ((none); the parentheses are single-byte)
    {1, "RPC_C_AUTHN_LEVEL_NONE/(\x82\xC8\x82\xB5)"},
    // 接続 (connection)
    {2, "RPC_C_AUTHN_LEVEL_CONNECT/\x90\xDA\x91\xB1"},
    // 呼び出し (call)
    {3, "RPC_C_AUTHN_LEVEL_CALL/\x8C\xC4\x82\xD1\x8F\x6F\x82\xB5"},
    // パケット (packet)
    {4, "RPC_C_AUTHN_LEVEL_PKT/\x83\x70\x83\x50\x83\x62\x83\x67"},
    // パケットの整合性 (packet integrity)
    {5, "RPC_C_AUTHN_LEVEL_PKT_INTEGRITY/"
        "\x83\x70\x83\x50\x83\x62\x83\x67\x82\xCC\x90\xAE\x8D\x87\x90\xAB"},
    // パケットのプライバシ (packet privacy)
    {6, "RPC_C_AUTHN_LEVEL_PKT_PRIVACY/"
        "\x83\x70\x83\x50\x83\x62\x83\x67\x82\xCC\x83\x76\x83\x89\x83\x43\x83\x6F\x83\x56"},
};

constexpr SymbolicName kImpersonationLevels[] = {
    // 匿名 (anonymous)
    {1, "RPC_C_IMP_LEVEL_ANONYMOUS/\x93\xBD\x96\xBC"},
    // 識別する (identify)
    {2, "RPC_C_IMP_LEVEL_IDENTIFY/\x8E\xAF\x95\xCA\x82\xB7\x82\xE9"},
    // 偽装する (impersonate)
    {3, "RPC_C_IMP_LEVEL_IMPERSONATE/\x8B\x55\x91\x95\x82\xB7\x82\xE9"},
    // 委任する (delegate)
    {4, "RPC_C_IMP_LEVEL_DELEGATE/\x88\xCF\x94\x43\x82\xB7\x82\xE9"},
};

constexpr NameTable kAuthnServiceTable{kAuthnServices, false};
constexpr NameTable kAuthzServiceTable{kAuthzServices, false};
constexpr NameTable kAuthnLevelTable{kAuthnLevels, true};
constexpr NameTable kImpersonationLevelTable{kImpersonationLevels, false};

const char *name_of(const NameTable &table, DWORD value)
{
    for (const SymbolicName &name : table.names) {
        if (name.value == value) {
            return name.text;
        }
    }
    return nullptr;
}

// The two arguments of a 32-bit member: "%08X" reads it unsigned, "%d"
// signed (DWORD is unsigned long on Windows, so both are converted).
struct Value32 {
    unsigned hex;
    int decimal;
};

Value32 value32(DWORD value)
{
    return {static_cast<unsigned>(value), static_cast<int>(value)};
}

// label, then the value in hexadecimal and signed decimal with its name, or
// with the placeholder where the table does not list it.
int format_named(char *buffer, std::size_t size, const char *label, DWORD value,
                 const NameTable &table)
{
    const char *name = name_of(table, value);
    const Value32 v = value32(value);
    if (name == nullptr && table.placeholder_first) {
        return qax_snprintf(buffer, size, "%s???????? 0x%08X(%d)\n", label, v.hex, v.decimal);
    }
    return qax_snprintf(buffer, size, "%s0x%08X(%d) %s\n", label, v.hex, v.decimal,
                        name != nullptr ? name : "????????");
}

// How a member's line shows its value.
enum class Shows : std::uint8_t {
    named,     // 0x%08X(%d) and the symbolic name (table)
    principal, // the principal name's line (principal_name.hpp)
    pointer,   // the pointer's form (pointer.hpp)
    plain,     // %08X(%d)
};

// The member that each line shows, in the order of the lines. Labels are
// padded to 21 characters, so every value starts in column 23.
struct MemberLine {
    const char *label;
    const char *name; // the member's name, as in the header
    std::size_t offset;
    Shows shows;
    const NameTable *names; // named
};

#define QAX_MEMBER(member, label, shows, names)                                                    \
    MemberLine                                                                                     \
    {                                                                                              \
        label, #member, offsetof(COAUTHINFO, member), shows, names                                 \
    }

constexpr MemberLine kMemberLines[kCoauthinfoLines] = {
    QAX_MEMBER(dwAuthnSvc, "dwAuthnSvc           : ", Shows::named, &kAuthnServiceTable),
    QAX_MEMBER(dwAuthzSvc, "dwAuthzSvc           : ", Shows::named, &kAuthzServiceTable),
    QAX_MEMBER(pwszServerPrincName, "pwszServerPrincName  : ", Shows::principal, nullptr),
    QAX_MEMBER(dwAuthnLevel, "dwAuthnLevel         : ", Shows::named, &kAuthnLevelTable),
    QAX_MEMBER(dwImpersonationLevel, "dwImpersonationLevel : ", Shows::named,
               &kImpersonationLevelTable),
    QAX_MEMBER(pAuthIdentityData, "pAuthIdentityData    : ", Shows::pointer, nullptr),
    QAX_MEMBER(dwCapabilities, "dwCapabilities       : ", Shows::plain, nullptr),
};

#undef QAX_MEMBER

static_assert(kMemberLines[kCoauthinfoPrincipalLine].shows == Shows::principal,
              "kCoauthinfoPrincipalLine names the principal name's line");

// Whether the member that line shows is a pointer (else a DWORD).
constexpr bool is_pointer(const MemberLine &line)
{
    return line.shows == Shows::principal || line.shows == Shows::pointer;
}

// The DWORD member that line shows, or the pointer's bits.
std::uintptr_t member_bits(const COAUTHINFO &record, const MemberLine &line)
{
    const auto *at = reinterpret_cast<const unsigned char *>(&record) + line.offset;
    if (!is_pointer(line)) {
        DWORD value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    std::uintptr_t bits = 0;
    std::memcpy(&bits, at, sizeof bits);
    return bits;
}

} // namespace

const char *coauthinfo_label(std::size_t line)
{
    return line < kCoauthinfoLines ? kMemberLines[line].label : "";
}

const char *coauthinfo_member(std::size_t line)
{
    return line < kCoauthinfoLines ? kMemberLines[line].name : "";
}

std::uintptr_t coauthinfo_value(const COAUTHINFO &record, std::size_t line)
{
    return line < kCoauthinfoLines ? member_bits(record, kMemberLines[line]) : 0;
}

void set_coauthinfo_value(COAUTHINFO &record, std::size_t line, std::uintptr_t value)
{
    if (line >= kCoauthinfoLines) {
        return;
    }
    const MemberLine &member = kMemberLines[line];
    auto *at = reinterpret_cast<unsigned char *>(&record) + member.offset;
    if (!is_pointer(member)) {
        const auto dword = static_cast<DWORD>(value);
        std::memcpy(at, &dword, sizeof dword);
    } else {
        // The pointer's bits, not a pointer to follow.
        std::memcpy(at, &value, sizeof value);
    }
}

int format_coauthinfo_line(char *buffer, std::size_t size, std::size_t line, std::uint64_t value,
                           PointerWidth width)
{
    if (line >= kCoauthinfoLines) {
        return -1;
    }
    const MemberLine &member = kMemberLines[line];
    switch (member.shows) {
    case Shows::named:
        return format_named(buffer, size, member.label, static_cast<DWORD>(value), *member.names);
    case Shows::principal:
        return -1;
    case Shows::pointer:
        if (width == PointerWidth::bits32) {
            const Pointer32Value pointer = pointer32_value(value);
            return qax_snprintf(buffer, size, "%s" QAX_POINTER32_FORMAT "\n", member.label,
                                pointer.hex, pointer.decimal);
        } else {
            const Pointer64Value pointer = pointer64_value(value);
            return qax_snprintf(buffer, size, "%s" QAX_POINTER64_FORMAT "\n", member.label,
                                pointer.hex, pointer.decimal);
        }
    case Shows::plain:
        break;
    }
    const Value32 v = value32(static_cast<DWORD>(value));
    return qax_snprintf(buffer, size, "%s%08X(%d)\n", member.label, v.hex, v.decimal);
}

int format_coauthinfo_line(char *buffer, std::size_t size, std::size_t line,
                           const COAUTHINFO &record)
{
    return format_coauthinfo_line(buffer, size, line, coauthinfo_value(record, line),
                                  kPointerWidth);
}

bool coauthinfo_shows_pointer(std::size_t line)
{
    return line < kCoauthinfoLines && is_pointer(kMemberLines[line]);
}

void print_coauthinfo(std::FILE *stream, const COAUTHINFO *record)
{
    if (stream == nullptr || record == nullptr) {
        return;
    }
    // Each line is one write; the longest name with its caption fits easily.
    char line[256];
    for (std::size_t k = 0; k < kCoauthinfoLines; ++k) {
        if (kMemberLines[k].shows == Shows::principal) {
            write_principal_name(stream, kMemberLines[k].label, record->pwszServerPrincName);
        } else if (format_coauthinfo_line(line, sizeof line, k, *record) >= 0) {
            qax_fprintf(stream, "%s", line);
        }
    }
}

} // namespace qax
