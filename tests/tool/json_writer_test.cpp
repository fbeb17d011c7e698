// The direct JSON writer gives the bytes of a nlohmann-json document's
// dump(), on every record type with values at their edges, and on strings
// with every character that needs an escape.
#include "QaxDbg.h"
#include "json_writer.hpp"
#include "record_json.hpp"
#include "support/record_json.hpp"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

std::string direct(const qax::RecordDescriptor &type, std::uint64_t index, std::uint64_t offset,
                   const unsigned char *record)
{
    std::string out = "unchanged:"; // appended to, never replaced
    qaxdbg::RecordJson(type).append(out, index, offset, record);
    // Cuts off the ten characters of "unchanged:", so the two must change together. Had append
    // replaced the text, the cut would remove ten characters of the JSON itself and the comparison
    // would fail.
    return out.substr(10);
}

// Records of type: all zero bits, all one bits, alternating sign bits, and
// random ones.
std::vector<std::vector<unsigned char>> records_of(const qax::RecordDescriptor &type)
{
    std::vector<std::vector<unsigned char>> records;
    records.emplace_back(type.size, 0x00);
    // Read as a four-byte integer, this fill is -1 or 4294967295 depending on the member's
    // signedness; the next two are -2139062144 and 2139062143 when signed.
    records.emplace_back(type.size, 0xFF);
    records.emplace_back(type.size, 0x80);
    records.emplace_back(type.size, 0x7F);
    // The fixed seed gives the same 20 random records for a type on each call, after the four
    // uniform ones.
    std::mt19937 rng(13);
    for (int i = 0; i < 20; ++i) {
        std::vector<unsigned char> record(type.size);
        for (unsigned char &b : record) {
            b = static_cast<unsigned char>(rng());
        }
        records.push_back(std::move(record));
    }
    return records;
}

TEST(ToolJson, EveryTypeGivesTheBytesOfTheDocument)
{
    for (const qax::RecordDescriptor *each : qax::record_types()) {
        const qax::RecordDescriptor &type = *each;
        // One RecordJson serves all records of its type, so state left behind by an earlier append
        // would spoil a later line.
        const qaxdbg::RecordJson json(type);
        for (const std::vector<unsigned char> &record : records_of(type)) {
            for (const std::uint64_t index : {std::uint64_t{0}, std::uint64_t{12345}, UINT64_MAX}) {
                // The product wraps modulo 2^64: for index UINT64_MAX it is 2^64 minus the record
                // size. Both writers get the same value, so this only serves to print a very large
                // offset.
                const std::uint64_t offset = index * type.size;
                std::string out;
                json.append(out, index, offset, record.data());
                ASSERT_EQ(out, qaxdbg::record_json(type, index, offset, record.data()).dump())
                    << type.name << " record " << index;
            }
        }
    }
}

TEST(ToolJson, EnvelopesGiveTheirCaptionAndCarriedRecord)
{
    const qax::RecordDescriptor &read = *qax::find_record_type("V_READ");
    std::mt19937 rng(5);
    // Small values, a negative one and both limits of the type. The test does not assume which of
    // them carry a record; it asks carried_by below.
    for (const std::int32_t data_type : {1, 2, 3, 4, 7, 0, 5, 6, 8, -1, INT32_MIN, INT32_MAX}) {
        std::vector<unsigned char> record(read.size);
        for (unsigned char &b : record) {
            b = static_cast<unsigned char>(rng());
        }
        // Set after the random fill, so the chosen type stands while the rest of the record, what
        // it carries included, stays random.
        std::memcpy(record.data() + offsetof(V_READ, data_type), &data_type, sizeof data_type);
        const std::uint64_t offset = std::uint64_t{3} * read.size;
        const std::string out = direct(read, 3, offset, record.data());
        EXPECT_EQ(out, qaxdbg::record_json(read, 3, offset, record.data()).dump())
            << "data type " << data_type;
        qax::Carried carried{};
        // This must hold for each data type in the list, known or not; a type with no record to
        // carry shows as a null carried.type instead.
        ASSERT_TRUE(qax::carried_by(read, record.data(), carried));
        // Compares two truths: the line ends its envelope with a null record exactly when there is
        // no carried type. Quotes inside a JSON string are escaped, so a caption cannot produce
        // this match.
        EXPECT_EQ(out.find(",\"record\":null}") != std::string::npos, carried.type == nullptr)
            << out;
    }
}

TEST(ToolJson, FieldsAreAMemberOfTheOpenObject)
{
    const qax::RecordDescriptor &sinf = *qax::find_record_type("V_SINF");
    const std::vector<unsigned char> record = records_of(sinf).back();
    std::string out;
    qaxdbg::JsonWriter json(out);
    json.begin_object().key("first").number(1);
    // Adds the member "fields" with its own key and leaves the object open. The members before and
    // after it show that the commas on both sides are right.
    qaxdbg::RecordJson(sinf).write_fields(json, record.data());
    json.key("last").null().end_object();
    // The ordered document keeps its members in the order given here, so the comparison covers
    // their order as well as their values.
    const qaxdbg::Json expected = {
        {"first", 1}, {"fields", qaxdbg::fields_json(sinf, record.data())}, {"last", nullptr}};
    EXPECT_EQ(out, expected.dump());
}

// The writer places every comma, colon and bracket itself: nested and empty
// containers, values in arrays, keys that need escapes, byte strings.
TEST(ToolJson, WriterPlacesItsOwnPunctuation)
{
    struct Case {
        const char *name;
        void (*write)(qaxdbg::JsonWriter &json);
        const char *expected;
    };
    static const unsigned char kBytes[] = {0x00, 0x0A, 0xAB, 0xFF};
    const Case cases[] = {
        {"empty object", [](qaxdbg::JsonWriter &j) { j.begin_object().end_object(); }, "{}"},
        {"empty array", [](qaxdbg::JsonWriter &j) { j.begin_array().end_array(); }, "[]"},
        {"members",
         [](qaxdbg::JsonWriter &j) {
             j.begin_object().key("a").number(-1).key("b").number(std::uint64_t{UINT64_MAX});
             j.key("c").boolean(true).key("d").null().end_object();
         },
         R"({"a":-1,"b":18446744073709551615,"c":true,"d":null})"},
        {"nesting",
         [](qaxdbg::JsonWriter &j) {
             j.begin_object().key("x").begin_array().number(1).begin_object().end_object();
             j.begin_array().end_array().string("s").end_array();
             j.key("y").begin_object().key("z").begin_array().end_array().end_object();
             j.end_object();
         },
         R"({"x":[1,{},[],"s"],"y":{"z":[]}})"},
        {"escaped key",
         [](qaxdbg::JsonWriter &j) { j.begin_object().key("q\"\n").number(0).end_object(); },
         R"({"q\"\n":0})"},
        {"hex, lower case",
         [](qaxdbg::JsonWriter &j) { j.begin_array().hex(kBytes).hex({}).end_array(); },
         R"(["000aabff",""])"},
        {"replacing", [](qaxdbg::JsonWriter &j) { j.string_replacing("a\xFF"); },
         "\"a\xEF\xBF\xBD\""},
        {"values and keys that end in commas",
         [](qaxdbg::JsonWriter &j) {
             j.begin_array().string(",").begin_object().key(",").string(",,").end_object();
             j.string_replacing(",").end_array();
         },
         R"([",",{",":",,"},","])"},
        {"escaped ahead: short, filling the room, longer, with escapes",
         [](qaxdbg::JsonWriter &j) {
             static const qaxdbg::EscapedKey kShort("a");
             static const qaxdbg::EscapedKey kFull("twenty-nine characters long.."); // 32 written
             static const qaxdbg::EscapedKey kLong("a key of thirty-one characters!");
             static const qaxdbg::EscapedKey kEscaped("tab\there");
             static const qaxdbg::EscapedString kText("\"quoted\"");
             static const qaxdbg::EscapedString kLongText(std::string(40, 'x'));
             j.begin_object().member(kShort, -7).member(kFull, std::uint64_t{UINT64_MAX});
             j.key(kLong).string(kText).member(kEscaped, std::int64_t{INT64_MIN});
             j.key(kShort).begin_array().string(kLongText).string(kText).end_array();
             j.end_object();
         },
         "{\"a\":-7,\"twenty-nine characters long..\":18446744073709551615,"
         "\"a key of thirty-one characters!\":\"\\\"quoted\\\"\","
         "\"tab\\there\":-9223372036854775808,"
         "\"a\":[\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\",\"\\\"quoted\\\"\"]}"},
    };
    for (const Case &c : cases) {
        std::string out = "kept:";
        qaxdbg::JsonWriter json(out);
        c.write(json);
        EXPECT_EQ(out, std::string("kept:") + c.expected) << c.name;
    }
}

// Text of many kilobytes: every character that needs an escape, and
// characters of one to four bytes, in turns that fall across every offset.
std::string long_text()
{
    std::string text;
    for (int i = 0; text.size() < 20000; ++i) {
        text += static_cast<char>(i % 0x20);
        text += "\"\\\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80";
        text.append(static_cast<std::size_t>(i % 7), 'x');
    }
    return text;
}

TEST(ToolJson, StringsEscapeAsTheDocumentDoes)
{
    std::string every_ascii;
    for (int c = 1; c < 0x80; ++c) {
        every_ascii += static_cast<char>(c);
    }
    const std::string texts[] = {"",
                                 "plain",
                                 std::string("nul\0inside", 10),
                                 "quote \" and backslash \\ and slash /",
                                 "\b\f\n\r\t\x01\x1f\x7f",
                                 every_ascii,
                                 "リードデータタイプ不明",
                                 "バス,STN状態変化情報\n",
                                 long_text()};
    for (const std::string &text : texts) {
        std::string out;
        qaxdbg::append_json_string(out, text);
        EXPECT_EQ(out, qaxdbg::Json(text).dump()) << text;
    }
}

// Ill-formed UTF-8 of every kind: stray continuations, leads that begin
// nothing, overlong forms, surrogates, code points past U+10FFFF, sequences
// broken by another byte or by the end, each beside well-formed text.
TEST(ToolJson, IllFormedUtf8IsReplacedAsTheDocumentReplacesIt)
{
    const std::string texts[] = {"plain",
                                 "\xe3\x81\x82 \xf0\x9f\x98\x80 \xc3\xa9 \xf4\x8f\xbf\xbf",
                                 "\x80",
                                 "a\xbf\xbf.",
                                 "\xc0\xaf \xc1\xbf \xe0\x80\xaf \xf0\x80\x80\xaf",
                                 "\xed\xa0\x80 \xed\x9f\xbf",
                                 "\xf4\x90\x80\x80 \xf5\x80 \xff\xfe",
                                 "\xe3\x81\"\xc3\n\xf0\x9f\x98\\",
                                 "\xe3\x81",
                                 "\xf0\x9f\x98",
                                 "\xc3",
                                 long_text() + "\xe3\x81",
                                 long_text() + "\xed\xa0\x80" + long_text()};
    for (const std::string &text : texts) {
        bool well_formed = true;
        try {
            (void)qaxdbg::Json(text).dump();
        } catch (const qaxdbg::Json::type_error &) {
            well_formed = false;
        }
        EXPECT_EQ(qaxdbg::is_utf8(text), well_formed) << text;
        std::string out;
        qaxdbg::append_json_string_replacing(out, text);
        EXPECT_EQ(out,
                  qaxdbg::Json(text).dump(-1, ' ', false, qaxdbg::Json::error_handler_t::replace))
            << text;
    }
}

TEST(ToolJson, NumbersAtTheirEdges)
{
    // The casts give the list one element type, which its deduction requires. UINT64_MAX does not
    // fit that type and is checked separately below.
    for (const std::int64_t value : {INT64_MIN, std::int64_t{-1}, std::int64_t{0}, INT64_MAX}) {
        std::string out;
        qaxdbg::append_json_number(out, value);
        EXPECT_EQ(out, qaxdbg::Json(value).dump());
    }
    std::string out;
    qaxdbg::append_json_number(out, UINT64_MAX);
    EXPECT_EQ(out, qaxdbg::Json(UINT64_MAX).dump());
}

} // namespace
