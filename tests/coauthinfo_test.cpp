// fPrint_COAUTHINFO: the seven lines as exact bytes, every listed value of
// each table and the values around them, pointers, principal names.
#include "QaxDbg.h"
#include "support/capture.hpp"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Goes through the exported function and returns all the text of one call. The tests compare that
// whole text, so a change in any line fails them, not only in the line under test.
std::string print(const COAUTHINFO &record)
{
    return qaxtest::capture([&](FILE *out) { fPrint_COAUTHINFO(out, &record); });
}

// The lines of a record of zero bytes. Captions are code-page-932 bytes.
const char *const kZeroLines[] = {
    "dwAuthnSvc           : 0x00000000(0) RPC_C_AUTHN_NONE\n",
    "dwAuthzSvc           : 0x00000000(0) RPC_C_AUTHZ_NONE\n",
    "pwszServerPrincName  : 0x00000000(0) NULL\n",
    // 既定
    "dwAuthnLevel         : 0x00000000(0) RPC_C_AUTHN_LEVEL_DEFAULT/\x8A\xF9\x92\xE8\n",
    "dwImpersonationLevel : 0x00000000(0) ????????\n",
    "pAuthIdentityData    : 00000000(0)\n",
    "dwCapabilities       : 00000000(0)\n",
};
// Zero-based positions in kZeroLines of the two pointer lines. They have to follow the table if
// its order changes, as do the line numbers in the Member objects below.
constexpr std::size_t kPrincipalLine = 2;
constexpr std::size_t kIdentityLine = 5;

// The zero record's lines with one of them replaced.
std::string zero_lines_but(std::size_t index, const std::string &line)
{
    std::string out;
    for (std::size_t i = 0; i < std::size(kZeroLines); ++i) {
        out += i == index ? line : kZeroLines[i];
    }
    return out;
}

TEST(CoAuthInfo, ZeroRecord)
{
    const COAUTHINFO zero{};
    // The index is the table's size, 7, which the loop in zero_lines_but never reaches, so nothing
    // is replaced and the empty string is not used.
    EXPECT_EQ(print(zero), zero_lines_but(std::size(kZeroLines), ""));
}

TEST(CoAuthInfo, NullStreamOrRecordWritesNothing)
{
    const COAUTHINFO zero{};
    // The captured stream goes unused here: the call itself gets null, and has to return without a
    // crash and leave the capture empty.
    EXPECT_EQ(qaxtest::capture([&](FILE *) { fPrint_COAUTHINFO(nullptr, &zero); }), "");
    EXPECT_EQ(qaxtest::capture([](FILE *out) { fPrint_COAUTHINFO(out, nullptr); }), "");
}

// --- The 32-bit members ------------------------------------------------

struct Member {
    // First half of the generated test name. googletest accepts letters, digits and underscores
    // there, so a space or a dash would not do.
    const char *name;
    // A pointer to member lets one test body set any of these fields. It fits because all five are
    // DWORDs; the two pointer members need tests of their own.
    DWORD COAUTHINFO::*field;
    // Position in kZeroLines of the line that this field changes.
    std::size_t line;
};
// The cases below keep the addresses of these objects, and googletest keeps copies of the cases
// until the tests run, so the objects need static storage.
const Member kAuthnSvc{"AuthnSvc", &COAUTHINFO::dwAuthnSvc, 0};
const Member kAuthzSvc{"AuthzSvc", &COAUTHINFO::dwAuthzSvc, 1};
const Member kAuthnLevel{"AuthnLevel", &COAUTHINFO::dwAuthnLevel, 3};
const Member kImpersonation{"Impersonation", &COAUTHINFO::dwImpersonationLevel, 4};
const Member kCapabilities{"Capabilities", &COAUTHINFO::dwCapabilities, 6};

// One value for one field, with the full line it must give, line end included. It holds only a
// number and pointers to static data, so a copy stays valid.
struct MemberCase {
    const Member *member;
    DWORD value;
    const char *line;
};

// For the fields with names, the values are the listed ones, unlisted neighbours and the ends of
// the range: 9 and 11 stand around the listed 10. From 0x80000000 up the decimal turns negative
// while the hexadecimal stays unsigned. 0xFFFFFFFF has a name as dwAuthnSvc but gives the
// placeholder as dwAuthzSvc, so the tables cannot be shared. Zero is missing here because
// ZeroRecord covers it for every field.
const MemberCase kMemberCases[] = {
    {&kAuthnSvc, 1, "dwAuthnSvc           : 0x00000001(1) RPC_C_AUTHN_DCE_PRIVATE\n"},
    {&kAuthnSvc, 2, "dwAuthnSvc           : 0x00000002(2) RPC_C_AUTHN_DCE_PUBLIC\n"},
    {&kAuthnSvc, 3, "dwAuthnSvc           : 0x00000003(3) ????????\n"},
    {&kAuthnSvc, 4, "dwAuthnSvc           : 0x00000004(4) RPC_C_AUTHN_DEC_PUBLIC\n"},
    {&kAuthnSvc, 5, "dwAuthnSvc           : 0x00000005(5) ????????\n"},
    {&kAuthnSvc, 9, "dwAuthnSvc           : 0x00000009(9) ????????\n"},
    {&kAuthnSvc, 10, "dwAuthnSvc           : 0x0000000A(10) RPC_C_AUTHN_WINNT\n"},
    {&kAuthnSvc, 11, "dwAuthnSvc           : 0x0000000B(11) ????????\n"},
    {&kAuthnSvc, 0x80000000u, "dwAuthnSvc           : 0x80000000(-2147483648) ????????\n"},
    {&kAuthnSvc, 0xFFFFFFFEu, "dwAuthnSvc           : 0xFFFFFFFE(-2) ????????\n"},
    {&kAuthnSvc, 0xFFFFFFFFu, "dwAuthnSvc           : 0xFFFFFFFF(-1) RPC_C_AUTHN_DEFAULT\n"},

    {&kAuthzSvc, 1, "dwAuthzSvc           : 0x00000001(1) RPC_C_AUTHZ_NAME\n"},
    {&kAuthzSvc, 2, "dwAuthzSvc           : 0x00000002(2) RPC_C_AUTHZ_DCE\n"},
    {&kAuthzSvc, 3, "dwAuthzSvc           : 0x00000003(3) ????????\n"},
    {&kAuthzSvc, 0x80000000u, "dwAuthzSvc           : 0x80000000(-2147483648) ????????\n"},
    {&kAuthzSvc, 0xFFFFFFFFu, "dwAuthzSvc           : 0xFFFFFFFF(-1) ????????\n"},

    // (なし)
    {&kAuthnLevel, 1,
     "dwAuthnLevel         : 0x00000001(1) RPC_C_AUTHN_LEVEL_NONE/(\x82\xC8\x82\xB5)\n"},
    // 接続
    {&kAuthnLevel, 2,
     "dwAuthnLevel         : 0x00000002(2) RPC_C_AUTHN_LEVEL_CONNECT/\x90\xDA\x91\xB1\n"},
    // 呼び出し
    {&kAuthnLevel, 3,
     "dwAuthnLevel         : 0x00000003(3) RPC_C_AUTHN_LEVEL_CALL/"
     "\x8C\xC4\x82\xD1\x8F\x6F\x82\xB5\n"},
    // パケット
    {&kAuthnLevel, 4,
     "dwAuthnLevel         : 0x00000004(4) RPC_C_AUTHN_LEVEL_PKT/"
     "\x83\x70\x83\x50\x83\x62\x83\x67\n"},
    // パケットの整合性
    {&kAuthnLevel, 5,
     "dwAuthnLevel         : 0x00000005(5) RPC_C_AUTHN_LEVEL_PKT_INTEGRITY/"
     "\x83\x70\x83\x50\x83\x62\x83\x67\x82\xCC\x90\xAE\x8D\x87\x90\xAB\n"},
    // パケットのプライバシ
    {&kAuthnLevel, 6,
     "dwAuthnLevel         : 0x00000006(6) RPC_C_AUTHN_LEVEL_PKT_PRIVACY/"
     "\x83\x70\x83\x50\x83\x62\x83\x67\x82\xCC\x83\x76\x83\x89\x83\x43\x83\x6F\x83\x56\n"},
    // An unlisted level puts its placeholder first.
    {&kAuthnLevel, 7, "dwAuthnLevel         : ???????? 0x00000007(7)\n"},
    {&kAuthnLevel, 0x80000000u, "dwAuthnLevel         : ???????? 0x80000000(-2147483648)\n"},
    {&kAuthnLevel, 0xFFFFFFFFu, "dwAuthnLevel         : ???????? 0xFFFFFFFF(-1)\n"},

    // 匿名
    {&kImpersonation, 1,
     "dwImpersonationLevel : 0x00000001(1) RPC_C_IMP_LEVEL_ANONYMOUS/\x93\xBD\x96\xBC\n"},
    // 識別する
    {&kImpersonation, 2,
     "dwImpersonationLevel : 0x00000002(2) RPC_C_IMP_LEVEL_IDENTIFY/"
     "\x8E\xAF\x95\xCA\x82\xB7\x82\xE9\n"},
    // 偽装する
    {&kImpersonation, 3,
     "dwImpersonationLevel : 0x00000003(3) RPC_C_IMP_LEVEL_IMPERSONATE/"
     "\x8B\x55\x91\x95\x82\xB7\x82\xE9\n"},
    // 委任する
    {&kImpersonation, 4,
     "dwImpersonationLevel : 0x00000004(4) RPC_C_IMP_LEVEL_DELEGATE/"
     "\x88\xCF\x94\x43\x82\xB7\x82\xE9\n"},
    {&kImpersonation, 5, "dwImpersonationLevel : 0x00000005(5) ????????\n"},
    {&kImpersonation, 0x80000000u, "dwImpersonationLevel : 0x80000000(-2147483648) ????????\n"},
    {&kImpersonation, 0xFFFFFFFFu, "dwImpersonationLevel : 0xFFFFFFFF(-1) ????????\n"},

    // No "0x" before the digits.
    {&kCapabilities, 1, "dwCapabilities       : 00000001(1)\n"},
    {&kCapabilities, 0x7FFFFFFFu, "dwCapabilities       : 7FFFFFFF(2147483647)\n"},
    {&kCapabilities, 0x80000000u, "dwCapabilities       : 80000000(-2147483648)\n"},
    {&kCapabilities, 0xFFFFFFFFu, "dwCapabilities       : FFFFFFFF(-1)\n"},
};

// googletest finds this by argument-dependent lookup when it shows a parameter, so it must stay in
// the namespace of MemberCase. Without it the parameter would appear as raw bytes, mostly
// addresses.
void PrintTo(const MemberCase &c, std::ostream *out)
{
    *out << c.line;
}

class MemberLines : public ::testing::TestWithParam<MemberCase> {};

TEST_P(MemberLines, PrintsTheValueWithItsName)
{
    const MemberCase &c = GetParam();
    COAUTHINFO record{};
    // Only this field differs from the zero record, so the other six lines must come out
    // unchanged. A value that leaked into another line would fail the comparison too.
    record.*(c.member->field) = c.value;
    EXPECT_EQ(print(record), zero_lines_but(c.member->line, c.line));
}

INSTANTIATE_TEST_SUITE_P(CoAuthInfo, MemberLines, ::testing::ValuesIn(kMemberCases),
                         [](const auto &info) {
                             // Joins field and value, as in "AuthnLevel_FFFFFFFF". Test names must
                             // be unique within the suite, so the table may hold each pair of
                             // field and value only once.
                             std::ostringstream name;
                             name << info.param.member->name << "_" << std::hex << std::uppercase
                                  << info.param.value;
                             return name.str();
                         });

// --- Pointers ----------------------------------------------------------

// A pointer as the printer shows it: at least eight upper-case hexadecimal
// digits, then the signed decimal of the pointer's width.
std::string pointer_text(const void *pointer)
{
    // The width of 8 is a minimum and holds for the next output only, so longer addresses keep all
    // their digits and the decimal gets no padding. std::dec must come before the second number,
    // which would otherwise print in hexadecimal too. 0x1234 gives "00001234(4660)".
    std::ostringstream text;
    text << std::uppercase << std::hex << std::setfill('0') << std::setw(8)
         << reinterpret_cast<std::uintptr_t>(pointer) << std::dec << '('
         << reinterpret_cast<std::intptr_t>(pointer) << ')';
    return text.str();
}

TEST(CoAuthInfo, IdentityPointerIsOnlyANumber)
{
    // Never read, so any bit pattern will do.
    const auto identity_line = [](std::uintptr_t bits) {
        COAUTHINFO record{};
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a bit pattern, never dereferenced
        record.pAuthIdentityData = reinterpret_cast<COAUTHIDENTITY *>(bits);
        return print(record);
    };
    // This line has no "0x" before its digits, unlike the line of the principal name.
    const auto expect = [](const char *digits) {
        return zero_lines_but(kIdentityLine,
                              std::string("pAuthIdentityData    : ") + digits + "\n");
    };
    EXPECT_EQ(identity_line(0x1234), expect("00001234(4660)"));
#if UINTPTR_MAX > 0xFFFFFFFFu
    // All the digits of a 64-bit pointer, and its signed 64-bit decimal.
    EXPECT_EQ(identity_line(0x80000000u), expect("80000000(2147483648)"));
    // Twelve digits come out whole, which shows that eight is the least width and not a limit.
    EXPECT_EQ(identity_line(0x123456789ABCu), expect("123456789ABC(20015998343868)"));
    EXPECT_EQ(identity_line(UINTPTR_MAX), expect("FFFFFFFFFFFFFFFF(-1)"));
#else
    // Bit 31 is the sign bit of a 32-bit pointer, so the pattern that is positive in the 64-bit
    // branch is negative here.
    EXPECT_EQ(identity_line(0x80000000u), expect("80000000(-2147483648)"));
    EXPECT_EQ(identity_line(UINTPTR_MAX), expect("FFFFFFFF(-1)"));
#endif
}

std::string print_name(const char16_t *name)
{
    COAUTHINFO record{};
    // The casts only reinterpret the units and convert nothing, so WCHAR must be as wide as
    // char16_t. The record stores the pointer itself, so the name has to live until the call
    // returns.
    record.pwszServerPrincName = const_cast<WCHAR *>(reinterpret_cast<const WCHAR *>(name));
    return print(record);
}

std::string name_line(const void *pointer, const std::string &text)
{
    // pointer_text gives no prefix, so the "0x" is added here. The address is part of the expected
    // line: callers must pass the very pointer they gave to print_name, not one to an equal
    // string. The text must already be in the encoding of the current locale.
    return "pwszServerPrincName  : 0x" + pointer_text(pointer) + " \"" + text + "\"\n";
}

TEST(CoAuthInfo, PrincipalNameStandsBetweenQuotesAfterThePointer)
{
    // The empty name matters: it must print as a pair of quotes, where a null pointer prints NULL
    // without quotes.
    for (const char16_t *name : {u"", u"abc", u"host/server.example"}) {
        std::string narrow;
        for (const char16_t *p = name; *p != 0; ++p) {
            // Cutting a unit to one byte is right only for ASCII, which is all these names hold.
            // Other characters depend on the locale and are tested further down.
            narrow += static_cast<char>(*p);
        }
        EXPECT_EQ(print_name(name), zero_lines_but(kPrincipalLine, name_line(name, narrow)));
    }
}

TEST(CoAuthInfo, LongPrincipalNameIsWrittenWhole)
{
    std::u16string name;
    std::string narrow;
    // The letters run from a to z and start again, so a piece that is lost or out of place shows
    // in the text itself and not only in its length.
    for (int i = 0; i < 3000; ++i) {
        name += static_cast<char16_t>(u'a' + i % 26);
        narrow += static_cast<char>('a' + i % 26);
    }
    // name no longer grows at this point, so both c_str() calls give the same address, as the
    // expected line needs.
    EXPECT_EQ(print_name(name.c_str()),
              zero_lines_but(kPrincipalLine, name_line(name.c_str(), narrow)));
}

TEST(CoAuthInfo, LinesOfConcurrentCallsStayWhole)
{
    // A long name takes the longest line; every line that arrives must be
    // one of the seven, whole.
    const std::u16string name(1500, u'n');
    // All the threads read this one record and none writes to it, so it needs no lock; the stream
    // is the only thing they change together.
    COAUTHINFO record{};
    record.pwszServerPrincName = const_cast<WCHAR *>(reinterpret_cast<const WCHAR *>(name.c_str()));
    constexpr int kThreads = 4;
    constexpr int kCalls = 25;
    const std::string out = qaxtest::capture([&](FILE *f) {
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kCalls; ++i) {
                    fPrint_COAUTHINFO(f, &record);
                }
            });
        }
        // Joined before the callback returns: the captured text is then complete, and no thread
        // still uses the stream or the callback's own variables.
        for (std::thread &t : threads) {
            t.join();
        }
    });
    std::vector<std::string> allowed(std::begin(kZeroLines), std::end(kZeroLines));
    // The only line that differs from the zero record, as the name is the only member set.
    allowed[kPrincipalLine] = name_line(name.c_str(), std::string(1500, 'n'));
    std::size_t lines = 0;
    for (std::size_t start = 0; start < out.size(); ++lines) {
        const std::size_t end = out.find('\n', start);
        // This has to stop the test, not just note a failure: with npos, end + 1 wraps round to 0
        // and the loop would start again at the beginning without end.
        ASSERT_NE(end, std::string::npos);
        const std::string line = out.substr(start, end + 1 - start);
        // Lines of different calls may come in any order, so each is only looked up among the
        // seven. A line broken into by another thread matches none of them.
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), line), allowed.end())
            << line.substr(0, 80);
        start = end + 1;
    }
    // 7 lines times 4 threads times 25 calls make 700. The lookup above cannot notice a line that
    // never arrived; this count does.
    EXPECT_EQ(lines, std::size(kZeroLines) * kThreads * kCalls);
}

#ifndef _WIN32
// Non-ASCII names go through the current locale's conversion, which only
// the Linux build implements itself (Windows uses the runtime's code page).

class PrincipalNameLocale : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // With a null locale, setlocale only reports the current one. The text it returns may be
        // overwritten by the next call, so a copy is kept.
        saved_ = std::setlocale(LC_ALL, nullptr);
    }
    void TearDown() override
    {
        // The locale belongs to the whole process, so a test that left its own behind would change
        // what later tests print.
        std::setlocale(LC_ALL, saved_.c_str());
    }
    void use(const char *locale)
    {
        if (std::setlocale(LC_ALL, locale) == nullptr) {
            GTEST_SKIP() << "locale " << locale << " is not installed";
        }
    }

  private:
    std::string saved_;
};

struct NameCase {
    // Passed on through c_str(), which adds the closing zero; a zero among the units would end the
    // name early.
    std::u16string units;
    std::string utf8;  // in C.UTF-8
    std::string ascii; // in "C"
};

// In the second name each unpaired surrogate gives one "?" in both locales, while the pair D83D
// DE00 is a real character: four bytes in UTF-8, one "?" in "C". That is why "c" is followed by
// one "?" in the first text and by two in the other. The UTF-8 literal is split before "d" because
// a hexadecimal escape takes in every hexadecimal digit after it, and "d" is one.
const NameCase kNameCases[] = {
    // é, 日本, and U+1F600 as a surrogate pair.
    {u"caf\u00E9 \u65E5\u672C \U0001F600", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
     "caf? ?? ?"},
    // Unpaired surrogates: a low one alone, a high one before a non-low,
    // a high one before another high that starts a pair, a high one last.
    {std::u16string{u'a', 0xDC00, u'b', 0xD800, u'c', 0xD800, 0xD83D, 0xDE00, u'd', 0xDBFF},
     "a?b?c?\xF0\x9F\x98\x80"
     "d?",
     "a?b?c??d?"},
    // The highest character of the BMP and of the code space.
    {std::u16string{0xFFFD, 0xDBFF, 0xDFFF}, "\xEF\xBF\xBD\xF4\x8F\xBF\xBF", "??"},
};

TEST_F(PrincipalNameLocale, Utf8LocaleGetsUtf8)
{
    // Must come before print_name, since the name is converted by the locale in force during the
    // call.
    use("C.UTF-8");
    for (const NameCase &c : kNameCases) {
        EXPECT_EQ(print_name(c.units.c_str()),
                  zero_lines_but(kPrincipalLine, name_line(c.units.c_str(), c.utf8)));
    }
}

TEST_F(PrincipalNameLocale, CLocaleGetsAQuestionMarkPerCharacter)
{
    use("C");
    for (const NameCase &c : kNameCases) {
        // A surrogate pair counts as one character, not two: the first name ends in a single "?"
        // for U+1F600.
        EXPECT_EQ(print_name(c.units.c_str()),
                  zero_lines_but(kPrincipalLine, name_line(c.units.c_str(), c.ascii)));
    }
}

TEST_F(PrincipalNameLocale, LongNonAsciiNameIsWrittenWhole)
{
    use("C.UTF-8");
    std::u16string name;
    std::string utf8;
    for (int i = 0; i < 1000; ++i) {
        // Each round adds three units, which become two and four bytes: 3000 units and 6000 bytes
        // in the end. With such a mix, output cut at a fixed size could split a pair or a byte
        // sequence, and the damaged character would show in the comparison.
        name += u"\u00E9\U0001F600";
        utf8 += "\xC3\xA9\xF0\x9F\x98\x80";
    }
    EXPECT_EQ(print_name(name.c_str()),
              zero_lines_but(kPrincipalLine, name_line(name.c_str(), utf8)));
}
#endif

} // namespace
