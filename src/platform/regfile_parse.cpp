/*
 * Turns the bytes of a .reg file into calls on a RegSink, or into a line, a column and a text
 * saying what was expected there. parse_reg picks the encoding from the byte-order mark, Reader
 * hands out decoded characters one at a time, and Parser decides from the current character what
 * comes next. An entry goes to the sink only once all of it has been accepted, but the entries
 * before a faulty one have been sent by then. Names and data passed to the sink lie in buffers
 * that later entries overwrite, so a sink must copy what it keeps.
 */
#include "regfile_parse.hpp"

#include "ascii_case.hpp"
#include "byte_order_mark.hpp"
#include "hex_digits.hpp"
#include "registry_store.hpp"
#include "registry_text.hpp"
#include "root_keys.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qaxreg {
namespace {

constexpr std::string_view header_v4 = "REGEDIT4";
constexpr std::string_view header_v5 = "Windows Registry Editor Version 5.00";
using qax::registry::kRootKeys;

// The longest name a root can have, in characters.
constexpr std::size_t longest_root_name = [] {
    std::size_t longest = 0;
    for (const qax::registry::RootKey &root : kRootKeys) {
        // Short names count too, as the limit must not shut out any name in the table.
        longest = std::max({longest, std::string_view(root.name).size(),
                            std::string_view(root.short_name).size()});
    }
    return longest;
}();

// "expected HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or
// HKEY_USERS", zero-terminated.
constexpr auto expected_root = [] {
    // The zeros left over end the text. The message takes 79 characters; should a longer table
    // need more than 96, at() would throw, which in a constant expression stops the build.
    std::array<char, 96> text{};
    std::size_t at = 0;
    const auto put = [&](std::string_view part) {
        for (const char c : part) {
            text.at(at++) = c;
        }
    };
    put("expected ");
    for (std::size_t i = 0; i < kRootKeys.size(); ++i) {
        // Nothing before the first name, " or " before the last, a comma between the others.
        put(i == 0 ? "" : i + 1 == kRootKeys.size() ? " or " : ", ");
        put(kRootKeys[i].name);
    }
    return text;
}();

// How Reader turns bytes into characters. A file without a mark starts as bytes and may change to
// utf8 after its header; the two agree on ASCII, so the header reads the same in both.
enum class Encoding { bytes, utf8, utf16le };

// Characters of a file one at a time, with their line and column. Line
// ends (CR LF, LF or CR alone) read as one end_of_line character.
class Reader {
  public:
    // The three marker values lie above 0x10FFFF, the last Unicode character, so no decoded
    // character can be mistaken for one.
    static constexpr char32_t end_of_file = 0xFFFFFFFF;
    static constexpr char32_t end_of_line = 0xFFFFFFFE;
    // A UTF-16 file with an odd byte at its end.
    static constexpr char32_t broken = 0xFFFFFFFD;

    Reader(const unsigned char *bytes, std::size_t size, std::size_t start, Encoding encoding)
        : bytes_(bytes), size_(size), at_(start), encoding_(encoding)
    {
        decode();
    }

    char32_t peek() const
    {
        return current_;
    }
    std::size_t line() const
    {
        return line_;
    }
    std::size_t column() const
    {
        return column_;
    }
    Encoding encoding() const
    {
        return encoding_;
    }
    // Decodes the current character again in the new encoding, while position, line and column
    // stay. What was already read is not revisited, so the switch is right only while that was
    // plain ASCII, as after the header.
    void set_encoding(Encoding encoding)
    {
        encoding_ = encoding;
        decode();
    }

    // Moving on at the end of the file does nothing, so callers may step over a line end without
    // asking whether it was the last one. Columns count characters: a surrogate pair or a
    // multi-byte UTF-8 character moves the column by one.
    void next()
    {
        if (current_ == end_of_file) {
            return;
        }
        if (current_ == end_of_line) {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        at_ += current_size_;
        decode();
    }

  private:
    // Little-endian: the bytes 41 00 give 0x0041. The caller makes sure that two bytes are left at
    // this place.
    char32_t unit(std::size_t at) const
    {
        return static_cast<char32_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }

    void decode()
    {
        const std::size_t left = size_ - at_;
        if (left == 0) {
            current_ = end_of_file;
            current_size_ = 0;
            return;
        }
        if (encoding_ == Encoding::utf16le) {
            decode_utf16(left);
            return;
        }
        const unsigned char byte = bytes_[at_];
        if (byte == '\r' || byte == '\n') {
            current_ = end_of_line;
            // CR LF is taken as one character of two bytes; otherwise each Windows line would
            // count as two.
            current_size_ = byte == '\r' && left > 1 && bytes_[at_ + 1] == '\n' ? 2 : 1;
        } else if (encoding_ == Encoding::bytes || byte < 0x80) {
            // A single-byte file's bytes stand for themselves.
            current_ = byte < 0x80 ? byte : escaped_byte_first - 0x80 + byte;
            current_size_ = 1;
        } else {
            const Decoded decoded = decode_utf8(bytes_ + at_, left);
            current_ = decoded.character;
            current_size_ = decoded.size;
        }
    }

    void decode_utf16(std::size_t left)
    {
        if (left < 2) {
            // Takes the single byte left, so that a next() from here reaches the end of the file.
            current_ = broken;
            current_size_ = left;
            return;
        }
        const char32_t first = unit(at_);
        current_size_ = 2;
        if (first == u'\r' || first == u'\n') {
            current_ = end_of_line;
            if (first == u'\r' && left >= 4 && unit(at_ + 2) == u'\n') {
                current_size_ = 4;
            }
        } else if (qax::utf16::is_high_surrogate(first) && left >= 4 &&
                   qax::utf16::is_low_surrogate(unit(at_ + 2))) {
            // For example D83D and DE00 join to U+1F600, one character of four bytes.
            current_ = qax::utf16::join_surrogates(first, unit(at_ + 2));
            current_size_ = 4;
        } else {
            current_ = first; // a lone surrogate is the parser's to judge
        }
    }

    const unsigned char *bytes_;
    std::size_t size_;
    std::size_t at_;
    Encoding encoding_;
    // current_ is always the character at at_ and current_size_ its length in bytes, 0 at the end
    // of the file. Whoever changes at_ or encoding_ must call decode to keep this true.
    char32_t current_ = end_of_file;
    std::size_t current_size_ = 0;
    std::size_t line_ = 1;
    std::size_t column_ = 1;
};

bool is_blank(char32_t c)
{
    return c == ' ' || c == '\t';
}

bool ends_line(char32_t c)
{
    return c == Reader::end_of_line || c == Reader::end_of_file;
}

// The length limits for names count UTF-16 units, not characters or UTF-8 bytes: U+1F600 counts as
// 2, a letter such as U+00E9 as 1.
std::size_t units_of(char32_t c)
{
    return c >= 0x10000 ? 2 : 1;
}

// A fault that is found but not yet reported: key_line may have to drop it when the path turns out
// to end earlier.
struct Fault {
    std::size_t line;
    std::size_t column;
    const char *expected;
};

// One method for each kind of line or part of one. Each returns false after filling in error_, and
// the callers pass that false up without another message, so the first fault is the one reported.
class Parser {
  public:
    Parser(Reader &in, RegSink &sink, ParseError &error) : in_(in), sink_(sink), error_(error)
    {
    }

    // Each round starts at the beginning of a line, as the line methods take their own line end
    // with them. Blank lines and leading blanks are passed over here.
    bool run()
    {
        if (!header()) {
            return false;
        }
        for (;;) {
            skip_blanks();
            const char32_t c = in_.peek();
            if (c == Reader::end_of_file) {
                return true;
            }
            bool ok = true;
            if (c == Reader::end_of_line) {
                in_.next();
            } else if (c == ';') {
                ok = skip_comment();
            } else if (c == '[') {
                ok = key_line();
            } else if (c == '"' || c == '@') {
                ok = value_line();
            } else {
                // refuse gives its own message for a character no text may hold; if it returns
                // true, the general message is set instead. The result is false either way.
                ok = refuse(c) && fail_here("expected a [key] line, a value line or a comment");
            }
            if (!ok) {
                return false;
            }
        }
    }

  private:
    // Returns false so that callers can write "return fail(...)". Only the pointer is kept, so
    // expected must outlive the parse: a literal or expected_root.
    bool fail(std::size_t line, std::size_t column, const char *expected)
    {
        error_.line = line;
        error_.column = column;
        error_.expected = expected;
        return false;
    }
    bool fail(const Fault &fault)
    {
        return fail(fault.line, fault.column, fault.expected);
    }
    bool fail_here(const char *expected)
    {
        return fail(in_.line(), in_.column(), expected);
    }

    // A character that no text may hold: the broken end of a UTF-16 file, a
    // NUL, or a lone surrogate (other than an escaped byte).
    bool refuse(char32_t c)
    {
        // True means that the character may stand, false that the error has been set.
        if (c == Reader::broken) {
            return fail_here("expected UTF-16 text of an even number of bytes");
        }
        if (c == 0) {
            return fail_here("expected a character other than NUL");
        }
        if (is_surrogate(c) && !is_escaped_byte(c)) {
            return fail_here("expected valid UTF-16 text, not a lone surrogate");
        }
        return true;
    }

    void skip_blanks()
    {
        while (is_blank(in_.peek())) {
            in_.next();
        }
    }

    bool skip_comment()
    {
        while (!ends_line(in_.peek())) {
            // Without this test the odd last byte of a UTF-16 file would be passed over as part of
            // the comment, and the file accepted.
            if (in_.peek() == Reader::broken) {
                return refuse(Reader::broken);
            }
            in_.next();
        }
        in_.next();
        return true;
    }

    // The rest of an entry's line: blanks and a comment at most.
    bool end_of_entry()
    {
        skip_blanks();
        if (in_.peek() == ';') {
            return skip_comment();
        }
        if (!ends_line(in_.peek())) {
            return fail_here("expected the end of the line");
        }
        in_.next();
        return true;
    }

    bool header()
    {
        std::string text;
        // Stops after 37 characters, one more than the longer header has, so a file that is no
        // .reg file at all is not collected into text. The marker values are above 0x80 and end
        // the loop too.
        while (!ends_line(in_.peek()) && in_.peek() < 0x80 && text.size() <= header_v5.size()) {
            text.push_back(static_cast<char>(in_.peek()));
            in_.next();
        }
        // Blanks after the header are allowed; blanks before it are not.
        while (!text.empty() && is_blank(static_cast<unsigned char>(text.back()))) {
            text.pop_back();
        }
        if (!ends_line(in_.peek()) || (text != header_v4 && text != header_v5)) {
            return fail(1, 1,
                        "expected \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" on "
                        "the first line");
        }
        // Follows the header, not the encoding: a REGEDIT4 file stored as UTF-16 still has the
        // bytes of its hex text values taken as they are.
        unicode_ = text == header_v5;
        if (unicode_ && in_.encoding() == Encoding::bytes) {
            in_.set_encoding(Encoding::utf8); // version 5.00 without a byte-order mark
        }
        in_.next();
        return true;
    }

    // ---- [key] and [-key] ----

    struct Part {
        std::size_t index = 0;  // 0 for the root
        std::size_t column = 0; // where it starts
        std::size_t start = 0;  // where it starts in text_
        std::size_t units = 0;
    };

    // What is wrong with a finished part of a key path, if anything.
    std::optional<Fault> check_part(const Part &part) const
    {
        // Called while the reader stands on the separator that ends the part. A key path never
        // crosses a line, so the reader's line is also the part's.
        const std::size_t line = in_.line();
        if (part.index == 0) {
            if (part.units == 0 || part.units > longest_root_name ||
                root_by_name(std::string_view(text_).substr(part.start)) < 0) {
                return Fault{line, part.column, expected_root.data()};
            }
        } else if (part.units == 0) {
            return Fault{line, part.column, "expected a key name between \"\\\"s"};
        } else if (part.units > max_key_name) {
            return Fault{line, part.column, "expected a key name of at most 255 characters"};
        }
        return std::nullopt;
    }

    bool key_line()
    {
        in_.next(); // [
        const bool remove = in_.peek() == '-';
        if (remove) {
            in_.next();
        }
        // The path ends at the last "]" of the line (a key name may hold
        // "]"); each part is judged when it ends, and the judgement kept
        // for the "]" that turns out to be the last.
        struct Close {
            std::size_t length;
            std::size_t column;
            std::optional<Fault> fault;
        };
        // index 0 is the root name; each backslash starts the next part. For [HKEY_USERS\a] the
        // part "a" has index 1, start 11 and units 1.
        text_.clear();
        Part part{0, in_.column(), 0, 0};
        std::optional<Fault> fault;
        std::optional<Close> close;
        std::size_t junk_column = 0;
        for (char32_t c = in_.peek(); !ends_line(c); c = in_.peek()) {
            if (!refuse(c)) {
                return false;
            }
            const std::size_t column = in_.column();
            if (c == ']') {
                // In [HKEY_USERS\a]b] the first "]" records the path with "a" last, and the second
                // replaces it with "a]b" last. The length is taken before the "]" itself is added
                // to text_, so the closing one is cut off by the resize below.
                std::optional<Fault> last = fault ? fault : check_part(part);
                close = Close{text_.size(), column, last};
                // What looked like junk after an earlier "]" now belongs to the name. Columns
                // start at 1, so 0 can mean that there is none.
                junk_column = 0;
            } else if (close && junk_column == 0 && !is_blank(c)) {
                junk_column = column;
            }
            if (c == '\\') {
                // The first fault is kept, as it is the leftmost one; later parts are not judged
                // any more.
                if (!fault) {
                    fault = check_part(part);
                }
                text_.push_back('\\');
                part = Part{part.index + 1, column + 1, text_.size(), 0};
            } else {
                append_utf8(text_, c);
                part.units += units_of(c);
            }
            in_.next();
        }
        if (!close) {
            return fail_here("expected \"]\" at the end of the key");
        }
        if (junk_column != 0) {
            return fail(in_.line(), junk_column, "expected the end of the line after \"]\"");
        }
        // Reported only now, from the last "]": the faults of parts that end after it do not
        // count.
        if (close->fault) {
            return fail(*close->fault);
        }
        text_.resize(close->length);
        // HKEY_USERS\a\b splits at index 10 into the root and the path "a\b". Without a backslash
        // the whole text is the root and the path is empty. check_part has accepted the root name,
        // so root is not negative.
        const std::size_t slash = text_.find('\\');
        const int root = root_by_name(std::string_view(text_).substr(0, slash));
        const std::string_view path = slash == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(text_).substr(slash + 1);
        if (remove && path.empty()) {
            return fail(in_.line(), close->column, "expected a key below the root to delete");
        }
        // Takes the line end. path still points into text_, which stays unchanged until the sink
        // returns.
        in_.next();
        if (remove) {
            sink_.delete_key(root, path);
        } else {
            sink_.open_key(root, path);
        }
        // After a [-key] line there is no key to put values in, so value lines are refused until
        // the next [key].
        have_key_ = !remove;
        return true;
    }

    // ---- values ----

    // A string in double quotes into out, with its length in UTF-16 units.
    bool quoted(std::string &out, std::size_t &units)
    {
        out.clear();
        units = 0;
        in_.next(); // "
        for (;;) {
            char32_t c = in_.peek();
            if (ends_line(c)) {
                return fail_here("expected a closing \" of the string");
            }
            if (!refuse(c)) {
                return false;
            }
            if (c == '"') {
                in_.next();
                return true;
            }
            if (c == '\\') {
                // The backslash's own position is kept for the message, since the reader has moved
                // on when the next character is judged.
                const std::size_t line = in_.line();
                const std::size_t column = in_.column();
                in_.next();
                c = in_.peek();
                // Only these two escapes exist: "a\\b" reads as a\b, three units. The escaped
                // quote is appended below and so does not end the string.
                if (c != '\\' && c != '"') {
                    return fail(line, column, "expected \\\\ or \\\" after a backslash");
                }
            }
            append_utf8(out, c);
            units += units_of(c);
            in_.next();
        }
    }

    bool value_line()
    {
        // Kept for the length check, which comes only after the name has been read.
        const std::size_t name_line = in_.line();
        const std::size_t name_column = in_.column();
        if (!have_key_) {
            return fail_here("expected a [key] line before the first value");
        }
        if (in_.peek() == '@') {
            in_.next();
            // "@" is the key's default value, whose name is empty.
            name_.clear();
        } else {
            std::size_t units = 0;
            if (!quoted(name_, units)) {
                return false;
            }
            if (units > max_value_name) {
                return fail(name_line, name_column,
                            "expected a value name of at most 16383 characters");
            }
        }
        skip_blanks();
        if (in_.peek() != '=') {
            return fail_here("expected \"=\" after the value name");
        }
        in_.next();
        skip_blanks();
        const char32_t c = in_.peek();
        if (c == '-') {
            in_.next();
            // The rest of the line is checked before the sink is called, so a line with something
            // left over has no effect.
            if (!end_of_entry()) {
                return false;
            }
            sink_.delete_value(name_);
            return true;
        }
        if (c == '"') {
            std::size_t units = 0;
            if (!quoted(text_, units) || !end_of_entry()) {
                return false;
            }
            // The size includes the terminating zero that c_str() supplies: "ab" is stored as 3
            // bytes, "" as 1.
            sink_.set_value(name_, REG_SZ, reinterpret_cast<const BYTE *>(text_.c_str()),
                            text_.size() + 1);
            return true;
        }
        DWORD type = 0;
        // One letter chooses the form; word then checks all of it from that same letter, which has
        // not been taken yet.
        if (qax::ascii::to_lower(c) == 'd') {
            if (!word("dword:") || !dword()) {
                return false;
            }
            type = REG_DWORD;
        } else if (qax::ascii::to_lower(c) == 'h') {
            if (!word("hex") || !hex_type(type) || !hex_bytes(type)) {
                return false;
            }
        } else {
            return fail_here("expected a string in quotes, dword:, hex:, hex(N): or -");
        }
        if (!end_of_entry()) {
            return false;
        }
        // "hex:" with nothing after it is valid and gives size 0; the data pointer may then be
        // null.
        sink_.set_value(name_, type, data_.data(), data_.size());
        return true;
    }

    // The letters of text, in either case.
    bool word(std::string_view text)
    {
        // text must be in lower case, as only the file's letter is converted. A mismatch is
        // reported at the start of the word, not at the wrong letter.
        const std::size_t column = in_.column();
        for (const char letter : text) {
            if (qax::ascii::to_lower(in_.peek()) != static_cast<char32_t>(letter)) {
                return fail(in_.line(), column,
                            "expected a string in quotes, dword:, hex:, hex(N): or -");
            }
            in_.next();
        }
        return true;
    }

    // Up to max_digits hexadecimal digits; at least one.
    bool hex_number(std::size_t max_digits, DWORD &number, const char *expected)
    {
        const std::size_t line = in_.line();
        const std::size_t column = in_.column();
        number = 0;
        std::size_t digits = 0;
        for (int digit = qax::hex::digit_value(in_.peek()); digit >= 0;
             digit = qax::hex::digit_value(in_.peek())) {
            // The limit keeps number from overflowing: both callers pass 8, and eight digits of
            // four bits just fill a DWORD. A ninth digit is an error rather than cut off.
            if (++digits > max_digits) {
                return fail(line, column, expected);
            }
            number = (number << 4) | static_cast<DWORD>(digit);
            in_.next();
        }
        return digits > 0 || fail(line, column, expected);
    }

    bool dword()
    {
        DWORD number = 0;
        if (!hex_number(8, number, "expected 1 to 8 hexadecimal digits after \"dword:\"")) {
            return false;
        }
        // Low byte first, whatever the machine: "dword:12" is 0x12 and gives 12 00 00 00.
        data_.assign({static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                      static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)});
        return true;
    }

    // After "hex": ":" for REG_BINARY or "(N):" for the type N.
    bool hex_type(DWORD &type)
    {
        // The default for plain "hex:". A number in brackets replaces it and is hexadecimal too:
        // hex(b) is type 11.
        type = REG_BINARY;
        if (in_.peek() == '(') {
            in_.next();
            if (!hex_number(8, type, "expected the type in 1 to 8 hexadecimal digits")) {
                return false;
            }
            if (in_.peek() != ')') {
                return fail_here("expected \")\" after the type");
            }
            in_.next();
        }
        if (in_.peek() != ':') {
            return fail_here("expected \":\" before the bytes");
        }
        in_.next();
        return true;
    }

    // Bytes of two hexadecimal digits (or one) separated by commas; a line
    // that ends in "\" after a comma goes on on the next line.
    bool hex_bytes(DWORD type)
    {
        // Where the bytes start. The UTF-16 check at the end can fail only for the value as a
        // whole, perhaps several lines further on, and reports this place.
        const std::size_t line = in_.line();
        const std::size_t column = in_.column();
        data_.clear();
        bool after_separator = true; // at the start or after a comma
        for (;;) {
            skip_blanks();
            char32_t c = in_.peek();
            // Only at the start or after a comma: "01,\" goes on, "01\" is refused below.
            // after_separator stays true, so the next line may begin with a byte or with another
            // backslash.
            if (c == '\\' && after_separator) {
                in_.next();
                skip_blanks();
                if (in_.peek() == Reader::end_of_file) {
                    return fail_here("expected a line to go on after \"\\\"");
                }
                if (in_.peek() != Reader::end_of_line) {
                    return fail_here("expected the end of the line after \"\\\"");
                }
                in_.next();
                continue;
            }
            // Also reached after a comma, so a trailing one as in "01,02," is accepted and adds no
            // byte.
            if (ends_line(c) || c == ';') {
                break;
            }
            if (!after_separator) {
                return fail_here("expected \",\" or the end of the line");
            }
            int high = qax::hex::digit_value(c);
            if (high < 0) {
                return fail_here("expected a hexadecimal byte");
            }
            in_.next();
            // A single digit is a whole byte: "1,ab" gives 01 and AB. A third digit finds no comma
            // before it and is refused in the next round.
            if (const int low = qax::hex::digit_value(in_.peek()); low >= 0) {
                high = (high << 4) | low;
                in_.next();
            }
            data_.push_back(static_cast<BYTE>(high));
            skip_blanks();
            after_separator = in_.peek() == ',';
            if (after_separator) {
                in_.next();
            }
        }
        if (unicode_ && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
            // Text types hold UTF-16 in version 5.00 files.
            text_.clear();
            if (!utf16le_to_narrow(text_, data_.data(), data_.size())) {
                return fail(line, column,
                            "expected UTF-16 text: an even number of bytes, no lone surrogate");
            }
            // The narrow text replaces the bytes as read, so the size given to the sink is that of
            // the converted text.
            data_.assign(text_.begin(), text_.end());
        }
        return true;
    }

    Reader &in_;
    RegSink &sink_;
    ParseError &error_;
    // True for version 5.00, false for REGEDIT4; it decides how the bytes of hex text values are
    // read.
    bool unicode_ = false;
    bool have_key_ = false;
    // Shared working buffer for key paths, string data and the conversion of hex text; nothing in
    // it lasts beyond one entry. The value name has its own buffer because it must survive the
    // reading of its data.
    std::string text_;
    std::string name_;
    std::vector<BYTE> data_;
};

} // namespace

bool parse_reg(const unsigned char *bytes, std::size_t size, RegSink &sink, ParseError &error)
{
    // A version 5.00 file without a mark is UTF-8 too: the parser tells the
    // reader once it has read the header.
    Encoding encoding = Encoding::bytes;
    const qax::bom::Found mark = qax::bom::classify(bytes, size);
    switch (mark.mark) {
    case qax::bom::Mark::utf16le:
        encoding = Encoding::utf16le;
        break;
    case qax::bom::Mark::utf16be:
        // Refused here with a message of its own; read as another encoding it would only fail as a
        // bad header.
        error = ParseError{1, 1, "expected UTF-16LE, UTF-8 or single-byte text, not UTF-16BE"};
        return false;
    case qax::bom::Mark::utf8:
        encoding = Encoding::utf8;
        break;
    case qax::bom::Mark::none:
        break;
    }
    const std::size_t start = mark.size;
    Reader in(bytes, size, start, encoding);
    Parser parser(in, sink, error);
    return parser.run();
}

} // namespace qaxreg
