/*
 * Turns a pattern into a small state machine and runs it over the start of a text to find the
 * longest match. A recursive parser reads the pattern into a tree of nodes, a compiler lays the
 * tree out as a linear program of byte, split, jump and match instructions, and the matcher steps
 * through that program with all reachable states at once, so it never backtracks. Parser and
 * compiler share one error record, in which the first failure stays, with its column counted from
 * 1. The tree is needed only while compiling; matching uses just the program and its byte sets.
 */
#include "input/prefix_regex.hpp"

#include <array>
#include <utility>

namespace qax {

namespace {

// A parsed pattern: a tree whose depth the parser bounds.
struct Node {
    // The kind decides which fields count: bytes uses the set, concat and alt use kids, and repeat
    // uses its one kid with min, max and bounded.
    enum class Kind : std::uint8_t { bytes, concat, alt, repeat };
    Kind kind = Kind::concat;
    // The byte values this node accepts for one byte of text. A literal is a set with one member,
    // so literals, classes and '.' compile alike.
    std::bitset<256> bytes;
    std::vector<Node> kids;
    unsigned min = 0;
    unsigned max = 0; // with bounded
    // False for "*", "+" and "{m,}"; max then has no meaning and is not read.
    bool bounded = true;
    // Where the node stands in the pattern, from 1, kept so that the compiler can still name a
    // place when the program grows too large.
    std::size_t column = 0;
};

// A class name as written between "[:" and ":]", and its test, which takes a byte value from 0 to
// 255 and gives nonzero for a member.
struct NamedClass {
    std::string_view name;
    int (*test)(int);
};

// Covers ASCII alone, so bytes from 0x80 on are neither letters nor digits here, and a backslash
// may stand before them.
bool is_alnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The classes of the C locale, by byte, without <cctype>'s locale.
const std::array<NamedClass, 12> kClasses = {{
    {"alnum", [](int c) { return is_alnum(c) ? 1 : 0; }},
    {"alpha", [](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? 1 : 0; }},
    {"blank", [](int c) { return c == ' ' || c == '\t' ? 1 : 0; }},
    {"cntrl", [](int c) { return c < 0x20 || c == 0x7f ? 1 : 0; }},
    {"digit", [](int c) { return c >= '0' && c <= '9' ? 1 : 0; }},
    {"graph", [](int c) { return c > 0x20 && c < 0x7f ? 1 : 0; }},
    {"lower", [](int c) { return c >= 'a' && c <= 'z' ? 1 : 0; }},
    {"print", [](int c) { return c >= 0x20 && c < 0x7f ? 1 : 0; }},
    {"punct", [](int c) { return c > 0x20 && c < 0x7f && !is_alnum(c) ? 1 : 0; }},
    {"space", [](int c) { return c == ' ' || (c >= '\t' && c <= '\r') ? 1 : 0; }},
    {"upper", [](int c) { return c >= 'A' && c <= 'Z' ? 1 : 0; }},
    {"xdigit",
     [](int c) {
         return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ? 1 : 0;
     }},
}};

// Recursive descent over the pattern, one method per level: alternation calls concatenation, which
// calls atom, which calls alternation again for a group. All share pos_, the next unread byte, and
// leave it just past what they read. An empty result means that an error has been recorded, so
// callers just pass it on.
class Parser {
  public:
    Parser(std::string_view pattern, PrefixRegex::Error &error) : p_(pattern), error_(error)
    {
    }

    std::optional<Node> parse()
    {
        if (p_.empty()) {
            return fail(1, "the pattern is empty");
        }
        if (p_.size() > PrefixRegex::kMaxPatternBytes) {
            return fail(PrefixRegex::kMaxPatternBytes + 1, "the pattern has more than 1024 bytes");
        }
        if (p_[0] == '^') {
            pos_ = 1; // the match is at the line's start anyway
        }
        // Depth 0 is the pattern outside any group. The call stops at the end or at a ')' it did
        // not open, so anything left over in the next test is a stray ')'.
        std::optional<Node> node = alternation(0);
        if (node && pos_ < p_.size()) {
            return fail(pos_ + 1, "')' without its '('");
        }
        return node;
    }

  private:
    // Keeps the first error only, column 0 meaning none yet. So when a count of 300 fails in
    // count(), the "'{' without a count" its caller then reports does not replace the more exact
    // message.
    std::nullopt_t fail(std::size_t column, std::string what)
    {
        if (error_.column == 0) {
            error_.column = column;
            error_.what = std::move(what);
        }
        return std::nullopt;
    }

    // The same as fail for the methods that return bool, so that they can return it directly.
    bool refuse(std::size_t column, std::string what)
    {
        fail(column, std::move(what));
        return false;
    }

    // Reads branches separated by '|'. A branch may be empty: "a|" gives the branches "a" and
    // nothing, and then matches the empty text too.
    std::optional<Node> alternation(unsigned depth)
    {
        Node alt;
        alt.kind = Node::Kind::alt;
        alt.column = pos_ + 1;
        for (;;) {
            std::optional<Node> branch = concatenation(depth);
            if (!branch) {
                return std::nullopt;
            }
            alt.kids.push_back(std::move(*branch));
            if (pos_ >= p_.size() || p_[pos_] != '|') {
                break;
            }
            ++pos_;
        }
        // A lone branch is returned without the alt node around it. The move goes through a local
        // because the branch lives inside alt, which is destroyed on return.
        if (alt.kids.size() == 1) {
            Node only = std::move(alt.kids.front());
            return only;
        }
        return alt;
    }

    // Reads items up to a '|', a ')' or the end, and leaves that byte for the caller. With no
    // items the node has no kids, compiles to nothing and matches the empty text.
    std::optional<Node> concatenation(unsigned depth)
    {
        Node concat;
        concat.kind = Node::Kind::concat;
        concat.column = pos_ + 1;
        while (pos_ < p_.size() && p_[pos_] != '|' && p_[pos_] != ')') {
            std::optional<Node> item = atom(depth);
            // A repetition replaces the item in place, so what is appended below is either the
            // bare atom or the repeat node around it.
            if (!item || !repeats(*item)) {
                return std::nullopt;
            }
            concat.kids.push_back(std::move(*item));
        }
        return concat;
    }

    // Reads one unit that a repetition can apply to. The caller has checked that a byte is left,
    // so the first read needs no test of its own.
    std::optional<Node> atom(unsigned depth)
    {
        const std::size_t column = pos_ + 1;
        Node node;
        node.kind = Node::Kind::bytes;
        node.column = column;
        const char c = p_[pos_++];
        switch (c) {
        case '(': {
            // Groups nest at most kMaxDepth deep, which bounds the recursion here and also that of
            // the compiler over the finished tree.
            if (depth + 1 > PrefixRegex::kMaxDepth) {
                return fail(column, "more than 64 groups inside each other");
            }
            std::optional<Node> inner = alternation(depth + 1);
            if (!inner) {
                return std::nullopt;
            }
            if (pos_ >= p_.size()) {
                return fail(column, "'(' without its ')'");
            }
            ++pos_;
            // A group adds no node of its own: its content is returned as one item, so in "(ab)+"
            // the repetition wraps the whole of "ab".
            return inner;
        }
        case '[':
            return bracket(column);
        case '.':
            // Accepts all 256 byte values. Matching goes by bytes, so a character of two bytes in
            // UTF-8 takes two dots.
            node.bytes.set();
            return node;
        case '\\':
            if (pos_ >= p_.size()) {
                return fail(column, "'\\' at the end");
            }
            // The cast keeps a byte above 0x7f from becoming a negative value where char is
            // signed.
            if (is_alnum(static_cast<unsigned char>(p_[pos_]))) {
                return fail(pos_ + 1, "no such escape: '\\' stands only before a character that is "
                                      "not a letter or digit");
            }
            node.bytes.set(static_cast<unsigned char>(p_[pos_++]));
            return node;
        case '*':
        case '+':
        case '?':
        case '{':
            return fail(column, "nothing to repeat");
        case '$':
            return fail(column, "'$' has no place: a prefix ends where the line's text begins");
        case '^':
            return fail(column, "'^' only at the start: a prefix is matched at the line's start");
        // A ']' or '}' with nothing open before it comes here and stands for itself, while '|' and
        // ')' end the concatenation before they reach this method.
        default:
            node.bytes.set(static_cast<unsigned char>(c));
            return node;
        }
    }

    // A bracket class from after its "[".
    std::optional<Node> bracket(std::size_t column)
    {
        Node node;
        node.kind = Node::Kind::bytes;
        node.column = column;
        bool negate = false;
        // This '^' is taken before first is set, so a ']' right after it is still a member:
        // "[^]a]" is any byte but ']' and 'a'.
        if (pos_ < p_.size() && p_[pos_] == '^') {
            negate = true;
            ++pos_;
        }
        bool first = true;
        for (;;) {
            if (pos_ >= p_.size()) {
                return fail(column, "'[' without its ']'");
            }
            const std::size_t at = pos_;
            unsigned char c = static_cast<unsigned char>(p_[pos_]);
            // A ']' closes the class except as its first member: "[]a]" holds ']' and 'a'. A
            // backslash has no special meaning in here.
            if (c == ']' && !first) {
                ++pos_;
                break;
            }
            first = false;
            if (c == '[' && pos_ + 1 < p_.size() && p_[pos_ + 1] == ':') {
                const std::size_t end = p_.find(":]", pos_ + 2);
                if (end == std::string_view::npos) {
                    return fail(at + 1, "'[:' without its ':]'");
                }
                const std::string_view name = p_.substr(pos_ + 2, end - pos_ - 2);
                const NamedClass *named = nullptr;
                for (const NamedClass &k : kClasses) {
                    if (k.name == name) {
                        named = &k;
                    }
                }
                if (named == nullptr) {
                    return fail(at + 1, "no such class: alnum alpha blank cntrl digit graph lower "
                                        "print punct space upper xdigit");
                }
                // Adds the class to what is there already, so "[[:digit:]_]" holds the ten digits
                // and the underscore.
                for (int b = 0; b < 256; ++b) {
                    if (named->test(b) != 0) {
                        node.bytes.set(static_cast<std::size_t>(b));
                    }
                }
                pos_ = end + 2;
                continue;
            }
            ++pos_;
            unsigned char last = c;
            // A '-' makes a range only with an end after it that is not the closing ']'. In "[a-]"
            // the '-' is therefore a member, read on the next turn.
            if (pos_ + 1 < p_.size() && p_[pos_] == '-' && p_[pos_ + 1] != ']') {
                last = static_cast<unsigned char>(p_[pos_ + 1]);
                if (last < c) {
                    return fail(at + 1, "a range whose end comes before its start");
                }
                pos_ += 2;
            }
            // The counter is wider than a byte on purpose: for a range up to 0xff an unsigned char
            // would wrap to 0 and the loop would not end.
            for (unsigned b = c; b <= last; ++b) {
                node.bytes.set(b);
            }
        }
        // Done last, on the whole set, since ranges and named classes only ever add bytes.
        if (negate) {
            node.bytes.flip();
        }
        return node;
    }

    // The repetitions after an atom, which wrap it.
    bool repeats(Node &item)
    {
        if (pos_ >= p_.size()) {
            return true;
        }
        const std::size_t column = pos_ + 1;
        unsigned min = 0;
        unsigned max = 0;
        bool bounded = true;
        switch (p_[pos_]) {
        case '*':
            bounded = false;
            ++pos_;
            break;
        case '+':
            min = 1;
            bounded = false;
            ++pos_;
            break;
        case '?':
            max = 1;
            ++pos_;
            break;
        case '{': {
            ++pos_;
            const std::optional<unsigned> m = count();
            if (!m) {
                return refuse(pos_ + 1, "'{' without a count");
            }
            // "{3}" leaves both at 3. "{2,}" keeps min at 2 and drops the bound, "{2,5}" then sets
            // max to 5, and "{,5}" was refused above for want of a first count.
            min = max = *m;
            if (pos_ < p_.size() && p_[pos_] == ',') {
                ++pos_;
                if (pos_ < p_.size() && p_[pos_] == '}') {
                    bounded = false;
                } else {
                    const std::optional<unsigned> n = count();
                    if (!n) {
                        return refuse(pos_ + 1, "',' without a count or '}' after it");
                    }
                    max = *n;
                }
            }
            if (pos_ >= p_.size() || p_[pos_] != '}') {
                return refuse(pos_ + 1, "'{' without its '}'");
            }
            ++pos_;
            if (bounded && max < min) {
                return refuse(column, "{m,n} with m greater than n");
            }
            break;
        }
        default:
            // Nothing that repeats follows: the item stays as it is and the byte is left for the
            // next atom.
            return true;
        }
        // Refuses forms such as "a+?" or "a**", which other regex dialects read in ways of their
        // own. "(a+)?" is accepted, as the group makes one item of it.
        if (pos_ < p_.size() &&
            (p_[pos_] == '*' || p_[pos_] == '+' || p_[pos_] == '?' || p_[pos_] == '{')) {
            return refuse(pos_ + 1, "a repetition repeated: put a group around what repeats");
        }
        Node repeat;
        repeat.kind = Node::Kind::repeat;
        repeat.column = column;
        repeat.min = min;
        repeat.max = max;
        repeat.bounded = bounded;
        // The old item must be moved into the new node before the item is overwritten with that
        // node.
        repeat.kids.push_back(std::move(item));
        item = std::move(repeat);
        return true;
    }

    // Reads a decimal count. None means either no digit at pos_, where the caller writes the
    // message, or a count over the limit, where the message is already recorded.
    std::optional<unsigned> count()
    {
        const std::size_t start = pos_;
        unsigned n = 0;
        while (pos_ < p_.size() && p_[pos_] >= '0' && p_[pos_] <= '9') {
            n = n * 10 + static_cast<unsigned>(p_[pos_] - '0');
            // Tested after each digit, so n cannot overflow however many digits follow: it was at
            // most 255 before the step and is at most 2559 after it.
            if (n > PrefixRegex::kMaxRepeat) {
                fail(start + 1, "a count over 255");
                return std::nullopt;
            }
            ++pos_;
        }
        if (pos_ == start) {
            return std::nullopt;
        }
        return n;
    }

    std::string_view p_;
    std::size_t pos_ = 0;
    PrefixRegex::Error &error_;
};

} // namespace

// Emits the program of a parsed pattern, a Thompson construction.
class PrefixRegexCompiler {
  public:
    PrefixRegexCompiler(PrefixRegex &regex, PrefixRegex::Error &error)
        : regex_(regex), error_(error)
    {
    }

    // Appends the code of a node so that a match of it runs on into whatever is emitted next. That
    // is how a concatenation needs no instructions of its own. False means that the program is
    // full and the error is set.
    bool emit(const Node &node)
    {
        using Op = PrefixRegex::Inst::Op;
        switch (node.kind) {
        case Node::Kind::bytes: {
            // A byte instruction holds an index into the sets, not the set itself. A kid emitted
            // several times by a repetition adds its set again for each copy.
            const auto set = static_cast<std::uint32_t>(regex_.sets_.size());
            regex_.sets_.push_back(node.bytes);
            return push({Op::byte, 0, 0, set}, node.column).has_value();
        }
        case Node::Kind::concat:
            for (const Node &kid : node.kids) {
                if (!emit(kid)) {
                    return false;
                }
            }
            return true;
        case Node::Kind::alt: {
            // split L1 L2; L1: a; jump end; L2: split ...; last
            std::vector<std::size_t> jumps;
            // For "a|b": 0 split to 1 or 3, 1 byte a, 2 jump to 4, 3 byte b, and 4 is whatever
            // comes next. The last branch needs neither split nor jump.
            for (std::size_t i = 0; i < node.kids.size(); ++i) {
                std::optional<std::size_t> split;
                if (i + 1 < node.kids.size()) {
                    split = push({Op::split, 0, 0, 0}, node.column);
                    if (!split) {
                        return false;
                    }
                    // Instructions are patched by index, since a later push may move the vector
                    // and leave a reference to one dangling.
                    at(*split).x = here();
                }
                if (!emit(node.kids[i])) {
                    return false;
                }
                if (split) {
                    const std::optional<std::size_t> jump = push({Op::jump, 0, 0, 0}, node.column);
                    if (!jump) {
                        return false;
                    }
                    jumps.push_back(*jump);
                    at(*split).y = here();
                }
            }
            // The end is known only once the last branch is out, so the jumps of the earlier
            // branches get their target here.
            for (const std::size_t j : jumps) {
                at(j).x = here();
            }
            return true;
        }
        case Node::Kind::repeat:
            return emit_repeat(node);
        }
        return false;
    }

    // Closes the program with its one match state; call it once, after the whole tree is emitted.
    // As it comes last, each byte instruction has an instruction after it to go on to.
    bool finish()
    {
        return push({PrefixRegex::Inst::Op::match, 0, 0, 0}, 1).has_value();
    }

  private:
    // The states the outermost repetition makes are blamed on it.
    bool emit_repeat(const Node &node)
    {
        // Columns start at 1, so 0 means outside any repetition. In "(a{200}){200}" it takes 40000
        // byte states to spell out the counts; the error names column 9, the outer '{', and not
        // the inner one.
        const bool outermost = repeat_column_ == 0;
        if (outermost) {
            repeat_column_ = node.column;
        }
        const bool done = emit_copies(node);
        if (outermost) {
            repeat_column_ = 0;
        }
        return done;
    }

    // Counts are spelled out as copies of the kid, so the program needs no counters. "a{2,4}"
    // gives 0 byte, 1 byte, 2 split to 3 or 6, 3 byte, 4 split to 5 or 6, 5 byte. "a{0}" gives
    // nothing.
    bool emit_copies(const Node &node)
    {
        using Op = PrefixRegex::Inst::Op;
        const Node &kid = node.kids.front();
        for (unsigned i = 0; i < node.min; ++i) {
            if (!emit(kid)) {
                return false;
            }
        }
        if (!node.bounded) {
            // L1: split L2 end; L2: kid; jump L1; end:
            const std::optional<std::size_t> split = push({Op::split, 0, 0, 0}, node.column);
            if (!split) {
                return false;
            }
            at(*split).x = here();
            if (!emit(kid)) {
                return false;
            }
            // Back to the split, which decides anew whether to go round again. A kid that can
            // match nothing makes a loop that reads no byte; the matcher's seen marks end it.
            if (!push({Op::jump, static_cast<std::uint32_t>(*split), 0, 0}, node.column)) {
                return false;
            }
            at(*split).y = here();
            return true;
        }
        // Each optional copy: split next end; kid.
        std::vector<std::size_t> splits;
        for (unsigned i = node.min; i < node.max; ++i) {
            const std::optional<std::size_t> split = push({Op::split, 0, 0, 0}, node.column);
            if (!split) {
                return false;
            }
            splits.push_back(*split);
            at(*split).x = here();
            if (!emit(kid)) {
                return false;
            }
        }
        // Leaving out one optional copy leaves out all after it, so the splits share one exit
        // behind the last copy.
        for (const std::size_t s : splits) {
            at(s).y = here();
        }
        return true;
    }

    // The index the next instruction will get, used as a jump target before that instruction
    // exists.
    std::uint32_t here() const
    {
        return static_cast<std::uint32_t>(regex_.program_.size());
    }
    PrefixRegex::Inst &at(std::size_t i)
    {
        return regex_.program_[i];
    }
    std::optional<std::size_t> push(PrefixRegex::Inst inst, std::size_t column)
    {
        if (regex_.program_.size() >= PrefixRegex::kMaxStates) {
            if (error_.column == 0) {
                // Inside a repetition the blame goes to its column, since it is the copies that
                // usually fill the program.
                error_.column = repeat_column_ != 0 ? repeat_column_ : column;
                error_.what = "the pattern makes more than 4096 states here";
            }
            return std::nullopt;
        }
        regex_.program_.push_back(inst);
        return regex_.program_.size() - 1;
    }

    PrefixRegex &regex_;
    PrefixRegex::Error &error_;
    std::size_t repeat_column_ = 0;
};

// Gives the compiled pattern, or none with the first error's column and text in error. On failure
// the partly built program is dropped with the local regex.
std::optional<PrefixRegex> PrefixRegex::compile(std::string_view pattern, Error &error)
{
    // Parser and compiler record an error only while the column is 0, so one left from an earlier
    // call would hide the new one.
    error = Error{};
    const std::optional<Node> tree = Parser(pattern, error).parse();
    if (!tree) {
        return std::nullopt;
    }
    PrefixRegex regex;
    PrefixRegexCompiler compiler(regex, error);
    if (!compiler.emit(*tree) || !compiler.finish()) {
        return std::nullopt;
    }
    return regex;
}

// Gives the length in bytes of the longest match at the start of text. None and 0 differ: on "b",
// "a+" gives none, while "a*" matches the empty text and gives 0. The work grows with the text's
// length times the number of states, whatever the pattern.
std::optional<std::size_t> PrefixRegex::longest_prefix(std::string_view text) const
{
    // This call's lists, each as long as it can grow (a state is listed once
    // a step; the stack holds at most two entries a state), and the step each
    // state was last added at. Not thread_local: thread-local vectors
    // crashed the Windows tool's scan threads.
    const std::size_t n = program_.size();
    std::vector<std::uint32_t> now;
    std::vector<std::uint32_t> next;
    std::vector<std::uint32_t> stack;
    now.reserve(n);
    next.reserve(n);
    stack.reserve(2 * n + 1);
    std::vector<std::uint32_t> seen(n, 0);
    std::uint32_t step = 0;
    const auto begin_step = [&] {
        // Raising the step number clears all marks at once. When it wraps to 0, old marks could
        // equal new step numbers, so they are really cleared and counting restarts at 1, as 0
        // stands for not yet added.
        if (++step == 0) {
            std::fill(seen.begin(), seen.end(), 0);
            step = 1;
        }
    };
    // The byte and match states reached from state s without reading.
    const auto add = [&](std::vector<std::uint32_t> &list, std::uint32_t s) {
        stack.push_back(s);
        while (!stack.empty()) {
            const std::uint32_t p = stack.back();
            stack.pop_back();
            // Lists a state once a step, though several paths lead to it, and stops loops of
            // splits and jumps that read nothing.
            if (seen[p] == step) {
                continue;
            }
            seen[p] = step;
            const Inst &inst = program_[p];
            switch (inst.op) {
            case Inst::Op::byte:
            case Inst::Op::match:
                list.push_back(p);
                break;
            case Inst::Op::split:
                // The order of the two pushes affects only the order within the list, not the
                // result, because the longest match is taken over all states.
                stack.push_back(inst.y);
                stack.push_back(inst.x);
                break;
            case Inst::Op::jump:
                stack.push_back(inst.x);
                break;
            }
        }
    };
    now.clear();
    // Must come before the first add: the marks start at 0, and at step 0 all states would count
    // as added already.
    begin_step();
    add(now, 0);
    std::optional<std::size_t> longest;
    for (std::size_t pos = 0;; ++pos) {
        for (const std::uint32_t p : now) {
            if (program_[p].op == Inst::Op::match) {
                // Positions only grow, so a later match replaces a shorter one.
                longest = pos;
            }
        }
        // Tested after the look for a match, so that one ending exactly at the end of the text
        // still counts.
        if (now.empty() || pos == text.size()) {
            break;
        }
        const auto c = static_cast<unsigned char>(text[pos]);
        next.clear();
        begin_step();
        for (const std::uint32_t p : now) {
            const Inst &inst = program_[p];
            if (inst.op == Inst::Op::byte && sets_[inst.set].test(c)) {
                // Only byte states that accept c move on, to the instruction after them; match
                // states read nothing and drop out.
                add(next, p + 1);
            }
        }
        // Swapping keeps the reserved storage of both lists in use from step to step.
        std::swap(now, next);
    }
    return longest;
}

} // namespace qax
