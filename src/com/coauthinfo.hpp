// The COM authentication information, described as a record: the seven
// members of a COAUTHINFO, one line each, in the order of the record.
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
// Values print as eight upper-case hexadecimal digits and a signed decimal;
// the enumerated members add the symbolic name of the RPC constant their
// value stands for (the captions are code-page-932 bytes, written as they
// stand), or a placeholder, after the value or, for authentication levels,
// before it. A pointer prints in the form of its build: a 32-bit build
// "%08X(%d)", a 64-bit build all its digits and its decimal as a signed
// 64-bit value (so a null or a small pointer prints the same on both).
//
// The record described is CoauthinfoImage, which holds a COAUTHINFO's
// members with its pointers as 64 bits on either build: the printer fills it
// from the caller's record, a reader of a log from the lines, whichever
// build printed them. Only the printer's image is live: the principal name
// is read through its pointer by write_principal_name alone.
#ifndef QAXDBG_COAUTHINFO_HPP
#define QAXDBG_COAUTHINFO_HPP

#include "QaxDbg.h"
#include "output/fields.hpp"
#include "principal_name.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace qax {

struct CoauthinfoImage {
    DWORD dwAuthnSvc;
    DWORD dwAuthzSvc;
    std::uint64_t pwszServerPrincName;
    DWORD dwAuthnLevel;
    DWORD dwImpersonationLevel;
    std::uint64_t pAuthIdentityData;
    DWORD dwCapabilities;
    PointerForm form; // live for a caller's record; else the form a log showed
    // The principal name as a log showed it between its quotes (in the
    // printing program's narrow encoding); a view into the text read.
    std::string_view principal_name;
};

// The image of a caller's record, to print.
CoauthinfoImage coauthinfo_image(const COAUTHINFO &record);

// Writes the seven lines; nothing when stream or record is null.
void print_coauthinfo(std::FILE *stream, const COAUTHINFO *record);

namespace coauthinfo {

#define QAX_POINTER32_FORMAT "%08X(%d)"
#define QAX_POINTER64_FORMAT "%08llX(%lld)"

// Captions in code page 932 (Shift_JIS), two bytes a Japanese character.
inline constexpr ValueName kAuthnServices[] = {
    {0, "RPC_C_AUTHN_NONE"},       {1, "RPC_C_AUTHN_DCE_PRIVATE"},
    {2, "RPC_C_AUTHN_DCE_PUBLIC"}, {4, "RPC_C_AUTHN_DEC_PUBLIC"},
    {10, "RPC_C_AUTHN_WINNT"},     {0xFFFFFFFFu, "RPC_C_AUTHN_DEFAULT"},
};

inline constexpr ValueName kAuthzServices[] = {
    {0, "RPC_C_AUTHZ_NONE"},
    {1, "RPC_C_AUTHZ_NAME"},
    {2, "RPC_C_AUTHZ_DCE"},
};

inline constexpr ValueName kAuthnLevels[] = {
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

inline constexpr ValueName kImpersonationLevels[] = {
    // 匿名 (anonymous)
    {1, "RPC_C_IMP_LEVEL_ANONYMOUS/\x93\xBD\x96\xBC"},
    // 識別する (identify)
    {2, "RPC_C_IMP_LEVEL_IDENTIFY/\x8E\xAF\x95\xCA\x82\xB7\x82\xE9"},
    // 偽装する (impersonate)
    {3, "RPC_C_IMP_LEVEL_IMPERSONATE/\x8B\x55\x91\x95\x82\xB7\x82\xE9"},
    // 委任する (delegate)
    {4, "RPC_C_IMP_LEVEL_DELEGATE/\x88\xCF\x94\x43\x82\xB7\x82\xE9"},
};

// An enumerated member's line: its value and name; a value the table does
// not list shows "????????" after it (before it for authentication levels).
#define QAX_NAMED(label) label "0x%08X(%d) %s\n"
#define QAX_UNLISTED_AFTER(label) label "0x%08X(%d) ????????\n"
#define QAX_UNLISTED_BEFORE(label) label "???????? 0x%08X(%d)\n"

inline constexpr RowForms kAuthnService{.unlisted = QAX_UNLISTED_AFTER("dwAuthnSvc           : "),
                                        .names = kAuthnServices};
inline constexpr RowForms kAuthzService{.unlisted = QAX_UNLISTED_AFTER("dwAuthzSvc           : "),
                                        .names = kAuthzServices};
inline constexpr RowForms kAuthnLevel{.unlisted = QAX_UNLISTED_BEFORE("dwAuthnLevel         : "),
                                      .names = kAuthnLevels};
inline constexpr RowForms kImpersonationLevel{
    .unlisted = QAX_UNLISTED_AFTER("dwImpersonationLevel : "), .names = kImpersonationLevels};

// The principal name: "0x" and the pointer, then NULL or the name between
// double quotes.
inline constexpr RowForms kPrincipalName{
    .format64 = "pwszServerPrincName  : 0x" QAX_POINTER64_FORMAT "%s",
    .form_at = offsetof(CoauthinfoImage, form),
    .null_text = " NULL\n",
    .text_open = " \"",
    .text_close = "\"\n",
    .text_at = offsetof(CoauthinfoImage, principal_name),
    .text_name = "principal_name",
    .write_text = &write_principal_name,
};

// The identity pointer is only a number.
inline constexpr RowForms kIdentity{
    .format64 = "pAuthIdentityData    : " QAX_POINTER64_FORMAT "\n",
    .form_at = offsetof(CoauthinfoImage, form),
};

inline constexpr FieldRow kRows[] = {
    QAX_NAMED_ROW(CoauthinfoImage, dwAuthnSvc, QAX_NAMED("dwAuthnSvc           : "), kAuthnService),
    QAX_NAMED_ROW(CoauthinfoImage, dwAuthzSvc, QAX_NAMED("dwAuthzSvc           : "), kAuthzService),
    QAX_POINTER_ROW(CoauthinfoImage, pwszServerPrincName,
                    "pwszServerPrincName  : 0x" QAX_POINTER32_FORMAT "%s", kPrincipalName),
    QAX_NAMED_ROW(CoauthinfoImage, dwAuthnLevel, QAX_NAMED("dwAuthnLevel         : "), kAuthnLevel),
    QAX_NAMED_ROW(CoauthinfoImage, dwImpersonationLevel, QAX_NAMED("dwImpersonationLevel : "),
                  kImpersonationLevel),
    QAX_POINTER_ROW(CoauthinfoImage, pAuthIdentityData,
                    "pAuthIdentityData    : " QAX_POINTER32_FORMAT "\n", kIdentity),
    QAX_ROW(CoauthinfoImage, dwCapabilities, "dwCapabilities       : %08X(%d)\n", Layout::bare),
};

#undef QAX_NAMED
#undef QAX_UNLISTED_AFTER
#undef QAX_UNLISTED_BEFORE
#undef QAX_POINTER32_FORMAT
#undef QAX_POINTER64_FORMAT

} // namespace coauthinfo

// Read back by its labels; no record type of the catalog.
inline constexpr RecordDescriptor coauthinfo_descriptor =
    describe<CoauthinfoImage>("COAUTHINFO", coauthinfo::kRows, {}, ReadBy::label);

} // namespace qax

#endif // QAXDBG_COAUTHINFO_HPP
