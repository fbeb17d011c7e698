/*
 * Keeps a tree of keys and their values in memory, plus a table of numbered handles onto those
 * keys. A handle enters through Store::resolve, which turns it into a Ref that shares ownership of
 * the key; the free functions then look up, create or delete below that key while the caller holds
 * the tree lock. Names are matched through fold_name, so every map lookup goes by the folded form
 * while the key or value keeps the spelling it was created with. Adding or removing an entry bumps
 * a version counter, which is how the enumeration cursors kept per handle notice that their
 * iterators may no longer be used.
 */
#include "registry_store.hpp"

#include "registry_text.hpp"
#include "root_keys.hpp"

#include <ctime>
#include <iterator>
#include <string_view>
#include <utility>

namespace qaxreg {
namespace {

using qax::registry::kRootKeys;
// Roots are passed around as indexes into kRootKeys, and the arrays of root_count entries use the
// same index, so both sizes must agree.
static_assert(kRootKeys.size() == root_count);

// QaxPlatform.h spells the root handles' values once more, as its callers
// cannot include root_keys.hpp; each must be the value of the root of its
// name there. With QAX_ROOT_KEY left out, an HKEY_* macro is its number.
constexpr std::uint32_t root_value(std::string_view name)
{
    for (const qax::registry::RootKey &root : kRootKeys) {
        if (name == root.name) {
            return root.value;
        }
    }
    // An unknown name yields 0, which no root handle has, so a misspelt or missing root fails the
    // assertion below at compile time.
    return 0;
}
#pragma push_macro("QAX_ROOT_KEY")
#undef QAX_ROOT_KEY
#define QAX_ROOT_KEY(value) (value)
// The # operator takes its argument unexpanded, so #root is the macro's name for the lookup while
// (root) expands to its number.
#define QAX_CHECK_ROOT(root)                                                                       \
    static_assert((root) == root_value(#root), #root " differs from root_keys.hpp")
QAX_CHECK_ROOT(HKEY_CLASSES_ROOT);
QAX_CHECK_ROOT(HKEY_CURRENT_USER);
QAX_CHECK_ROOT(HKEY_LOCAL_MACHINE);
QAX_CHECK_ROOT(HKEY_USERS);
#undef QAX_CHECK_ROOT
#pragma pop_macro("QAX_ROOT_KEY")

// Handle values. A handle names slot s with generation g as
// tag | g << slot_bits | (s + 1): never null, never one of the root values
// (zero- or sign-extended), and a stale generation gives it away.
constexpr bool wide = sizeof(std::uintptr_t) == 8;
// On 64 bits the handle splits into 8 tag bits, 32 generation bits and 24 slot bits. On 32 bits it
// is 16 slot bits and 15 generation bits, which leaves the top bit clear; the root values have
// that bit set, so the two cannot collide.
constexpr unsigned slot_bits = wide ? 24 : 16;
constexpr std::uintptr_t slot_mask = (std::uintptr_t{1} << slot_bits) - 1;
constexpr std::uint32_t generation_mask = wide ? 0xFFFFFFFFu : 0x7FFFu;
constexpr std::uintptr_t handle_tag =
    static_cast<std::uintptr_t>(wide ? std::uint64_t{0x51} << 56 : 0);
// The slot field stores s + 1, so the last usable slot is slot_mask - 1 and the table can hold
// slot_mask entries.
constexpr std::uint32_t max_slots = static_cast<std::uint32_t>(slot_mask);

// Slot 0 with generation 1 becomes 0x5100000001000001 on 64 bits and 0x00010001 on 32 bits. The +
// 1 keeps slot 0 from producing an empty slot field, which resolve refuses.
HKEY encode(std::uint32_t slot, std::uint32_t generation)
{
    const std::uintptr_t value =
        handle_tag | (static_cast<std::uintptr_t>(generation & generation_mask) << slot_bits) |
        (slot + 1);
    // Handles are numbers, never dereferenced.
    return reinterpret_cast<HKEY>(value); // NOLINT(performance-no-int-to-ptr)
}

// Returns the root's index, or -1 for any other handle. On 64 bits, 0x80000001 is accepted both as
// 0x0000000080000001 and as 0xFFFFFFFF80000001, since callers may widen the 32-bit number either
// way.
int root_of_handle(HKEY handle)
{
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    for (int i = 0; i < root_count; ++i) {
        const std::uint32_t root = kRootKeys[static_cast<std::size_t>(i)].value;
        const auto zero_extended = static_cast<std::uintptr_t>(root);
        const auto sign_extended = static_cast<std::uintptr_t>(
            static_cast<std::intptr_t>(static_cast<std::int32_t>(root)));
        if (value == zero_extended || value == sign_extended) {
            return i;
        }
    }
    return -1;
}

// Generic rights map to the key rights, as Windows maps them for keys.
REGSAM effective_access(REGSAM desired)
{
    constexpr REGSAM generic_read = 0x80000000u;
    constexpr REGSAM generic_write = 0x40000000u;
    constexpr REGSAM generic_execute = 0x20000000u;
    constexpr REGSAM generic_all = 0x10000000u;
    constexpr REGSAM maximum_allowed = 0x02000000u;
    // Bits outside KEY_ALL_ACCESS are dropped, so the stored rights never contain a generic bit. A
    // request of 0xC0000000, generic read and write, ends up as KEY_READ | KEY_WRITE.
    REGSAM access = desired & KEY_ALL_ACCESS;
    if ((desired & (generic_all | maximum_allowed)) != 0) {
        access |= KEY_ALL_ACCESS;
    }
    if ((desired & generic_read) != 0) {
        access |= KEY_READ;
    }
    if ((desired & generic_write) != 0) {
        access |= KEY_WRITE;
    }
    if ((desired & generic_execute) != 0) {
        access |= KEY_EXECUTE;
    }
    return access;
}

// Calls visit(part) for each non-empty part of path between "\"s; stops
// and returns false as soon as visit does.
template <class Visit> bool for_each_part(std::string_view path, Visit visit)
{
    // Leading, doubled and trailing separators give empty parts and no visit: "\A\\B\" visits "A"
    // and then "B". An empty path visits nothing and returns true.
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('\\', at);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > at && !visit(path.substr(at, end - at))) {
            return false;
        }
        at = end + 1;
    }
    return true;
}

// Marks a removed tree deleted and frees it one key at a time, so that no
// depth of nesting can exhaust the stack.
void release_tree(std::shared_ptr<Key> top)
{
    std::vector<std::shared_ptr<Key>> pending;
    pending.push_back(std::move(top));
    while (!pending.empty()) {
        std::shared_ptr<Key> key = std::move(pending.back());
        pending.pop_back();
        key->deleted = true;
        // The parent link is a plain pointer and would dangle if a handle kept this key alive
        // longer than its parent.
        key->parent = nullptr;
        for (auto &entry : key->children) {
            // Moving the children out first means that each key is destroyed with an empty map, so
            // destructors do not recurse down the tree.
            pending.push_back(std::move(entry.second));
        }
        key->children.clear();
        key->value_index.clear();
        key->values.clear();
        // A handle still open on this key may remember iterators into the containers just cleared;
        // the new versions stop advance_to from using them.
        ++key->children_version;
        ++key->values_version;
    }
}

// Walks forward from the remembered position if it is still current and not past index, otherwise
// from the beginning. With the cursor at 4, entry 5 takes one step, while entry 3 restarts and
// takes three. The caller must ensure that index is below the entry count, as the walk does not
// check for the end.
template <class Container, class Iterator>
Iterator advance_to(Container &entries, std::uint64_t version, DWORD index,
                    Cursor<Iterator> &cursor)
{
    Iterator at = entries.begin();
    DWORD from = 0;
    if (cursor.valid && cursor.version == version && cursor.index <= index) {
        at = cursor.at;
        from = cursor.index;
    }
    std::advance(at, index - from);
    cursor.valid = true;
    cursor.version = version;
    cursor.index = index;
    cursor.at = at;
    return at;
}

} // namespace

// Both spellings are folded before comparing, so case does not matter; the result is an index for
// root_name and Store::root, or -1.
int root_by_name(std::string_view name)
{
    const std::u16string folded = fold_name(name);
    for (int i = 0; i < root_count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (folded == fold_name(kRootKeys[index].name) ||
            folded == fold_name(kRootKeys[index].short_name)) {
            return i;
        }
    }
    return -1;
}

// The index is not checked, so a -1 from root_by_name must be handled before calling this.
const char *root_name(int root)
{
    return kRootKeys[static_cast<std::size_t>(root)].name;
}

void touch(Key &key)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // 100-nanosecond intervals since 1601-01-01.
    const std::uint64_t ticks = static_cast<std::uint64_t>(now.tv_sec) * 10000000u +
                                static_cast<std::uint64_t>(now.tv_nsec) / 100u +
                                116444736000000000u;
    // FILETIME holds the count as two 32-bit halves. The Unix epoch itself, 0x019DB1DED53E8000
    // ticks, is stored as high 0x019DB1DE and low 0xD53E8000.
    key.last_write.dwLowDateTime = static_cast<DWORD>(ticks);
    key.last_write.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// Descends one part at a time and stops at the first missing one, leaving key null. A path without
// parts yields from itself.
Key *find_path(Key &from, std::string_view path)
{
    Key *key = &from;
    for_each_part(path, [&key](std::string_view part) {
        const auto found = key->children.find(fold_name(part));
        key = found == key->children.end() ? nullptr : found->second.get();
        return key != nullptr;
    });
    return key;
}

LONG create_path(Key &from, std::string_view path, Key *&key, bool &created)
{
    // All parts are checked before anything is created, so a name that is too long near the end of
    // the path leaves no half-built chain behind.
    if (!for_each_part(path,
                       [](std::string_view part) { return name_length(part) <= max_key_name; })) {
        return ERROR_INVALID_PARAMETER;
    }
    key = &from;
    created = false;
    // created is overwritten for each part and ends up describing the last one. For "A\B\C" with
    // only A present it goes false, true, true; for an empty path it stays false.
    for_each_part(path, [&key, &created](std::string_view part) {
        std::u16string folded = fold_name(part);
        auto found = key->children.find(folded);
        if (found == key->children.end()) {
            auto child = std::make_shared<Key>();
            child->name = part;
            child->parent = key;
            touch(*child);
            found = key->children.emplace(std::move(folded), std::move(child)).first;
            ++key->children_version;
            touch(*key);
            created = true;
        } else {
            created = false;
        }
        key = found->second.get();
        return true;
    });
    return ERROR_SUCCESS;
}

void delete_subkey(Key &parent, Key &child)
{
    const auto found = parent.children.find(fold_name(child.name));
    // The name alone is not enough: child may have been removed already and another key created
    // under the same name. Only the very same object is deleted.
    if (found == parent.children.end() || found->second.get() != &child) {
        return;
    }
    // The tree is taken out of the map before it is released, so the parent never lists a key
    // marked deleted. Unless the caller or a handle shares ownership of child, it is gone on
    // return.
    std::shared_ptr<Key> removed = std::move(found->second);
    parent.children.erase(found);
    ++parent.children_version;
    touch(parent);
    release_tree(std::move(removed));
}

// The pointer refers to a list node, so adding or removing other values leaves it valid; it ends
// when this value is deleted or its key is released.
Value *find_value(Key &key, std::string_view name)
{
    const auto found = key.value_index.find(fold_name(name));
    return found == key.value_index.end() ? nullptr : &*found->second;
}

void set_value(Key &key, std::string_view name, DWORD type, const BYTE *data, std::size_t size)
{
    std::u16string folded = fold_name(name);
    // The bytes are copied before anything changes, so data may point into the value being
    // replaced, and a failed allocation leaves the key as it was.
    std::vector<BYTE> bytes(data, data + size);
    const auto found = key.value_index.find(folded);
    if (found != key.value_index.end()) {
        // An existing value keeps its name as first written and its place.
        found->second->type = type;
        found->second->data = std::move(bytes);
    } else {
        key.values.push_back(Value{std::string(name), type, std::move(bytes)});
        try {
            // The list and the index must hold the same values. If the index cannot take the
            // entry, the list entry is removed again, since it would be enumerated but never found
            // by name.
            key.value_index.emplace(std::move(folded), std::prev(key.values.end()));
        } catch (...) {
            key.values.pop_back();
            throw;
        }
        // Only a new entry changes the version; overwriting keeps the list node in place, so
        // remembered positions stay good.
        ++key.values_version;
    }
    touch(key);
}

bool delete_value(Key &key, std::string_view name)
{
    const auto found = key.value_index.find(fold_name(name));
    if (found == key.value_index.end()) {
        return false;
    }
    // The list entry goes first, because the iterator that locates it is stored in the index entry
    // erased next.
    key.values.erase(found->second);
    key.value_index.erase(found);
    ++key.values_version;
    touch(key);
    return true;
}

std::string key_path(const Key &key)
{
    std::vector<const Key *> chain;
    // The walk runs from the key up to its root, so the chain is joined in reverse. A deleted key
    // has no parent and would give only its own name.
    for (const Key *at = &key; at != nullptr; at = at->parent) {
        chain.push_back(at);
    }
    std::string path;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (!path.empty()) {
            path += '\\';
        }
        path += (*at)->name;
    }
    return path;
}

Store &Store::instance()
{
    // Never destroyed: other threads may still use the registry while the
    // process exits.
    static Store *store = new Store();
    return *store;
}

Store::Store()
{
    for (int i = 0; i < root_count; ++i) {
        auto root = std::make_shared<Key>();
        // The root carries its full name because key_path starts with it.
        root->name = root_name(i);
        touch(*root);
        roots_[static_cast<std::size_t>(i)] = std::move(root);
    }
}

LONG Store::resolve(HKEY handle, Ref &ref)
{
    const int root = root_of_handle(handle);
    if (root >= 0) {
        // The roots are set once in the constructor and not replaced afterwards, so they are read
        // without the table lock.
        ref.key = roots_[static_cast<std::size_t>(root)];
        ref.access = KEY_ALL_ACCESS;
        ref.root = root;
        return ERROR_SUCCESS;
    }
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    // Masking out the slot and generation fields leaves the remaining bits, which must equal the
    // tag exactly.
    if (value == 0 ||
        (value & ~slot_mask & ~(std::uintptr_t{generation_mask} << slot_bits)) != handle_tag) {
        return ERROR_INVALID_HANDLE;
    }
    const auto slot = static_cast<std::uint32_t>((value & slot_mask) - 1);
    const auto generation = static_cast<std::uint32_t>((value >> slot_bits) & generation_mask);
    const std::lock_guard lock(table_mutex_);
    // An empty slot field made slot wrap around above, so it is refused here before the table is
    // indexed. The generation comparison catches a handle whose slot has since been reused.
    if ((value & slot_mask) == 0 || slot >= slots_.size() || !slots_[slot].key ||
        slots_[slot].generation != generation) {
        return ERROR_INVALID_HANDLE;
    }
    // Ref takes a share in the key, so the key outlives a close_handle from another thread while
    // the caller works with it.
    ref.key = slots_[slot].key;
    ref.access = slots_[slot].access;
    ref.root = -1;
    ref.slot = slot;
    ref.generation = generation;
    return ERROR_SUCCESS;
}

LONG Store::open_handle(Key &key, REGSAM access, HKEY *handle)
{
    // This needs a key owned by a shared_ptr, as those made by create_path and the constructor
    // are.
    std::shared_ptr<Key> shared = key.shared_from_this();
    const std::lock_guard lock(table_mutex_);
    std::uint32_t slot = 0;
    // A reused slot keeps the generation that close_handle advanced, so the new handle differs
    // from the one last issued for it.
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else if (slots_.size() < max_slots) {
        slots_.emplace_back();
        slot = static_cast<std::uint32_t>(slots_.size() - 1);
    } else {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    Slot &entry = slots_[slot];
    entry.key = std::move(shared);
    entry.access = effective_access(access);
    entry.cursors = Cursors{};
    *handle = encode(slot, entry.generation);
    return ERROR_SUCCESS;
}

LONG Store::close_handle(HKEY handle)
{
    Ref ref;
    const LONG status = resolve(handle, ref);
    // Closing a predefined root succeeds and changes nothing.
    if (status != ERROR_SUCCESS || ref.root >= 0) {
        return status;
    }
    std::shared_ptr<Key> released;
    {
        const std::lock_guard lock(table_mutex_);
        Slot &entry = slots_[ref.slot];
        // resolve has let go of the table lock, so another thread may have closed the handle in
        // between; without this second check the slot could be put on the free list twice.
        if (!entry.key || entry.generation != ref.generation) {
            return ERROR_INVALID_HANDLE;
        }
        released = std::move(entry.key);
        entry.key.reset();
        // The mask keeps the stored generation within the bits a handle can carry, so it still
        // equals what resolve extracts after wrapping round.
        entry.generation = (entry.generation + 1) & generation_mask;
        entry.cursors = Cursors{};
        free_slots_.push_back(ref.slot);
    }
    // The last reference to a deleted key may go here, outside the table
    // lock; such a key has no children left, so this frees little.
    ref.key.reset();
    released.reset();
    return ERROR_SUCCESS;
}

Cursors *Store::cursors_of(const Ref &ref)
{
    // All users of a predefined root share one cursor pair, as those handles have no slot.
    if (ref.root >= 0) {
        return &root_cursors_[static_cast<std::size_t>(ref.root)];
    }
    Slot &entry = slots_[ref.slot];
    return entry.key && entry.generation == ref.generation ? &entry.cursors : nullptr;
}

template <class Container, class Iterator>
Iterator Store::nth(const Ref &ref, Cursor<Iterator> Cursors::*which, Container &entries,
                    std::uint64_t version, DWORD index)
{
    Cursor<Iterator> cursor;
    {
        // The cursor is copied out so that the walk runs without the table lock. Threads sharing a
        // handle may overwrite each other's position, but each stored cursor is consistent in
        // itself, so at worst a later walk is longer. If the handle was closed meanwhile, nothing
        // is written back.
        const std::lock_guard lock(table_mutex_);
        if (const Cursors *cursors = cursors_of(ref)) {
            cursor = cursors->*which;
        }
    }
    const Iterator at = advance_to(entries, version, index, cursor);
    const std::lock_guard lock(table_mutex_);
    if (Cursors *cursors = cursors_of(ref)) {
        cursors->*which = cursor;
    }
    return at;
}

Key::Children::iterator Store::nth_child(const Ref &ref, DWORD index)
{
    return nth(ref, &Cursors::children, ref.key->children, ref.key->children_version, index);
}

Key::Values::iterator Store::nth_value(const Ref &ref, DWORD index)
{
    return nth(ref, &Cursors::values, ref.key->values, ref.key->values_version, index);
}

} // namespace qaxreg
