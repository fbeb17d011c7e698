// Many threads at once: printers and dumps sharing one stream, registry walks
// beside threads that create and delete keys and values.
//
// Every line the library writes is one formatted write, so lines of different
// threads may interleave but never tear. The walks take the store's state one
// entry at a time: entries may come and go under a walk, but a name or a
// value seen is always whole, and the entries that no one touches are seen
// every time, each once.
#include "QaxDbg.h"
#ifndef _WIN32
#include "QaxPlatform.h" // the Win32 registry functions on Linux
#endif
#include "support/capture.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 16;

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// One thread's records, filled so that its lines differ from other threads'.
struct ThreadRecords {
    V_SINF sinf{};
    V_READ read{};
    std::vector<unsigned char> dump;
    std::uint32_t dump_address = 0;

    explicit ThreadRecords(int thread)
    {
        const auto t = static_cast<std::uint32_t>(thread);
        sinf.flag = 0x51000000u | t;
        for (int i = 0; i < 64; ++i) {
            sinf.r_scanbuf0[i] = static_cast<std::int16_t>(thread * 64 + i);
            sinf.r_scanbuf1[i] = static_cast<std::int16_t>(-(thread * 64 + i));
            sinf.vtimer[i].t_ack = static_cast<std::int16_t>(thread * 1000 + i);
            sinf.vtimer[i].t_rsp = static_cast<std::int16_t>(thread * 1000 + 500 + i);
        }
        sinf.sif_flag = static_cast<std::uint16_t>(0xF000 | t);
        // Envelopes of every carried kind, by thread: response frame, error,
        // status, time change, and an unknown type.
        constexpr std::int32_t kTypes[] = {1, 3, 4, 7, 5};
        read.data_type = kTypes[thread % 5];
        read.reserved = static_cast<std::int32_t>(0x7E000000u | t);
        std::memset(read.read_data.bytes, 0x10 + thread, sizeof read.read_data.bytes);
        // Seventeen lines and a short one, the last holding all the byte kinds.
        dump.resize(16 * 17 + 9);
        for (std::size_t i = 0; i < dump.size(); ++i) {
            dump[i] = static_cast<unsigned char>(i * 7 + t);
        }
        dump_address = 0xFFFFFF00u + t * 0x1000u;
    }

    void print(FILE *stream, int round) const
    {
        switch (round % 3) {
        case 0:
            fPrint_V_SINF(stream, &sinf);
            break;
        case 1:
            fPrint_V_READ(stream, &read);
            break;
        default:
            fDumpData(stream, dump.data(), dump_address, static_cast<std::int32_t>(dump.size()), 1);
            break;
        }
    }
};

TEST(Concurrency, SixteenThreadsPrintingToOneStreamWriteOnlyWholeLines)
{
    constexpr int kRounds = 12;
    std::vector<ThreadRecords> records;
    records.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        records.emplace_back(t);
    }

    // What every thread writes, printed alone; the lines, all together.
    std::vector<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string alone =
                qaxtest::capture([&](FILE *out) { records[t].print(out, round); });
            ASSERT_FALSE(alone.empty());
            ASSERT_EQ(alone.back(), '\n');
            for (std::string &line : lines_of(alone)) {
                expected.push_back(std::move(line));
            }
        }
    }

    const std::string together = qaxtest::capture([&](FILE *out) {
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                while (!go.load()) {
                    std::this_thread::yield();
                }
                for (int round = 0; round < kRounds; ++round) {
                    records[t].print(out, round + t);
                }
            });
        }
        go.store(true);
        for (std::thread &thread : threads) {
            thread.join();
        }
    });

    // Every line arrived whole, each as often as it was written: the two
    // sorted lists of lines are the same.
    std::vector<std::string> got = lines_of(together);
    ASSERT_EQ(got.size(), expected.size());
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    const auto [first_got, first_expected] =
        std::mismatch(got.begin(), got.end(), expected.begin());
    EXPECT_TRUE(first_got == got.end())
        << "a line that no thread wrote whole: \"" << *first_got << "\"";
}

#ifndef _WIN32
// The Linux stand-in store; the Windows build walks the real registry, which
// this test leaves alone.

constexpr const char *kBase = "Software\\QaxDbgHardening\\Concurrency";
constexpr std::size_t kStable = 8;
constexpr int kWriters = 4;
constexpr int kWalkers = 6;

// Names long enough that a torn copy would show: the tag, then its own
// checksum character repeated, so a name can be checked on its own.
std::string entry_name(const std::string &tag)
{
    unsigned sum = 0;
    for (char c : tag) {
        sum = sum * 31 + static_cast<unsigned char>(c);
    }
    return tag + "#" + std::string(120, static_cast<char>('a' + sum % 26));
}

bool well_formed(const std::string &name)
{
    const std::size_t hash = name.find('#');
    return hash != std::string::npos && entry_name(name.substr(0, hash)) == name;
}

// Stable entries sort and are created before every changing one ("a" before
// "z"), so changes never move them.
std::string stable_name(std::size_t i)
{
    return entry_name("a.stable." + std::to_string(i));
}

std::string changing_name(int writer, int n)
{
    return entry_name("z.changing." + std::to_string(writer) + "." + std::to_string(n));
}

std::string path_below(const std::string &base, const std::string &name)
{
    std::string path = base;
    path += '\\';
    path += name;
    return path;
}

HKEY create_key(const std::string &path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
}

void set_string(HKEY key, const std::string &name)
{
    EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE *>(name.c_str()),
                             static_cast<DWORD>(name.size() + 1)),
              ERROR_SUCCESS);
}

// What one walk saw, per walking thread.
struct Seen {
    std::vector<std::string> names;
    bool torn_data = false;
};
thread_local Seen *t_seen = nullptr;

int32_t QAXDBG_CALL see_key(HKEY, const char *name, int32_t *result)
{
    t_seen->names.emplace_back(name);
    *result = static_cast<int32_t>(t_seen->names.size());
    return 1;
}

int32_t QAXDBG_CALL see_value(HKEY, const char *, const char *name, BYTE *data, int32_t *result)
{
    t_seen->names.emplace_back(name);
    // Every value holds its own name as its string.
    if (std::strcmp(reinterpret_cast<const char *>(data), name) != 0) {
        t_seen->torn_data = true;
    }
    *result = static_cast<int32_t>(t_seen->names.size());
    return 1;
}

// The stable entries, each once and in order, then only whole changing ones.
::testing::AssertionResult consistent(const Seen &seen)
{
    if (seen.torn_data) {
        return ::testing::AssertionFailure() << "a value's data does not belong to its name";
    }
    if (seen.names.size() < kStable) {
        return ::testing::AssertionFailure() << "only " << seen.names.size() << " entries seen";
    }
    for (std::size_t i = 0; i < kStable; ++i) {
        if (seen.names[i] != stable_name(i)) {
            return ::testing::AssertionFailure()
                   << "entry " << i << " is \"" << seen.names[i] << "\"";
        }
    }
    for (std::size_t i = kStable; i < seen.names.size(); ++i) {
        if (!well_formed(seen.names[i]) || seen.names[i].compare(0, 2, "z.") != 0) {
            return ::testing::AssertionFailure() << "torn name \"" << seen.names[i] << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Concurrency, RegistryWalksBesideWritersSeeWholeConsistentEntries)
{
    const std::string base = kBase;
    HKEY root = create_key(base);
    ASSERT_NE(root, nullptr);
    for (std::size_t i = 0; i < kStable; ++i) {
        RegCloseKey(create_key(path_below(base, stable_name(i))));
        set_string(root, stable_name(i));
    }

    std::atomic<int> writers_left{kWriters};
    std::atomic<bool> walk_failed{false};
    std::atomic<int> saw_changing{0};
    std::vector<std::thread> threads;
    threads.reserve(kWriters + kWalkers);
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            HKEY key = nullptr;
            EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, base.c_str(), 0, KEY_ALL_ACCESS, &key),
                      ERROR_SUCCESS);
            for (int n = 0; n < 150; ++n) {
                const std::string name = changing_name(w, n);
                // A subkey with a value of its own, and a value beside it.
                HKEY sub = create_key(path_below(base, name));
                set_string(sub, name);
                RegCloseKey(sub);
                set_string(key, name);
                if (n >= 2) {
                    const std::string old = changing_name(w, n - 2);
                    EXPECT_EQ(RegDeleteKeyA(key, old.c_str()), ERROR_SUCCESS);
                    EXPECT_EQ(RegDeleteValueA(key, old.c_str()), ERROR_SUCCESS);
                }
            }
            RegCloseKey(key);
            writers_left.fetch_sub(1);
        });
    }
    for (int r = 0; r < kWalkers; ++r) {
        threads.emplace_back([&, r] {
            int walks = 0;
            do {
                Seen seen;
                t_seen = &seen;
                const bool values = (walks + r) % 2 != 0;
                const int32_t result =
                    values ? ForEachValue(HKEY_CURRENT_USER, base.c_str(), see_value)
                           : ForEachKey(HKEY_CURRENT_USER, base.c_str(), see_key);
                // A changing subkey's own value, while a writer may delete it.
                if (seen.names.size() > kStable) {
                    saw_changing.fetch_add(1);
                    Seen inner;
                    t_seen = &inner;
                    ForEachValue(HKEY_CURRENT_USER, path_below(base, seen.names.back()).c_str(),
                                 see_value);
                    if (inner.torn_data || inner.names.size() > 1 ||
                        (inner.names.size() == 1 && inner.names[0] != seen.names.back())) {
                        walk_failed.store(true);
                    }
                }
                t_seen = nullptr;
                const ::testing::AssertionResult ok = consistent(seen);
                if (!ok || result != static_cast<int32_t>(seen.names.size())) {
                    ADD_FAILURE() << (values ? "value" : "key") << " walk: " << ok.message();
                    walk_failed.store(true);
                }
                ++walks;
            } while (writers_left.load() > 0 && !walk_failed.load());
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(walk_failed.load());
    EXPECT_GT(saw_changing.load(), 0) << "no walk ran beside the writers";

    // Left behind: the stable entries and each writer's last two.
    Seen keys;
    t_seen = &keys;
    EXPECT_EQ(ForEachKey(HKEY_CURRENT_USER, base.c_str(), see_key),
              static_cast<int32_t>(kStable + std::size_t{2} * kWriters));
    t_seen = nullptr;
    EXPECT_TRUE(consistent(keys));
    RegCloseKey(root);
}
#endif

} // namespace
