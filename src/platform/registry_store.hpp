// The registry store of the Linux stand-in: one tree of keys per process,
// in memory, under four predefined roots, and the table of open handles.
//
// Keys hold their subkeys in a map ordered by folded name (the order in
// which Windows enumerates them) and their values in a list in the order of
// creation, with a hash index by folded name. Handles are not pointers:
// each names a slot of the handle table and that slot's generation, so a
// closed, forged or null handle is recognised and refused.
//
// Locking: tree_mutex() guards every key (shared for reading, exclusive for
// changes; no call takes it twice); the handle table has a lock of its own,
// always taken after the tree's lock, never before it.
#ifndef QAXPLATFORM_REGISTRY_STORE_HPP
#define QAXPLATFORM_REGISTRY_STORE_HPP

#include "QaxPlatform.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qaxreg {

// Windows' limits on names, in UTF-16 code units.
inline constexpr std::size_t max_key_name = 255;
inline constexpr std::size_t max_value_name = 16383;

struct Value {
    std::string name; // as created; empty for the default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key : std::enable_shared_from_this<Key> {
    using Children = std::map<std::u16string, std::shared_ptr<Key>>;
    using Values = std::list<Value>;

    std::string name;      // as created
    Key *parent = nullptr; // null for a root and once deleted
    Children children;     // by folded name
    Values values;         // in the order of creation
    std::unordered_map<std::u16string, Values::iterator> value_index;
    // Change whenever an entry is added or removed, so that a remembered
    // enumeration position is known to be stale.
    std::uint64_t children_version = 0;
    std::uint64_t values_version = 0;
    FILETIME last_write{};
    bool deleted = false;
};

enum class Root : int { classes_root, current_user, local_machine, users };
inline constexpr int root_count = 4;

// The names that .reg files use for the roots (full and short), or -1.
int root_by_name(std::string_view name);
const char *root_name(int root);

// ---- Tree operations; the caller holds tree_mutex() as noted ----

// The key at path below from (shared lock), or null. The path is split on
// "\"; empty parts are skipped.
Key *find_path(Key &from, std::string_view path);

// Opens or creates the key at path below from (exclusive lock). Returns
// ERROR_SUCCESS, ERROR_INVALID_PARAMETER for a name over 255 characters.
LONG create_path(Key &from, std::string_view path, Key *&key, bool &created);

// Removes the subkey child of parent and everything below it (exclusive
// lock). Keys still open elsewhere stay valid objects marked deleted.
void delete_subkey(Key &parent, Key &child);

Value *find_value(Key &key, std::string_view name);
void set_value(Key &key, std::string_view name, DWORD type, const BYTE *data, std::size_t size);
bool delete_value(Key &key, std::string_view name);

// "HKEY_CURRENT_USER\Software\..." of a key that is not deleted (shared lock).
std::string key_path(const Key &key);

// A remembered position of an enumeration, so that walking entry 0, 1, 2 ...
// costs one step each.
template <class Iterator> struct Cursor {
    bool valid = false;
    std::uint64_t version = 0;
    DWORD index = 0;
    Iterator at{};
};
struct Cursors {
    Cursor<Key::Children::iterator> children;
    Cursor<Key::Values::iterator> values;
};

// A readers-writer lock that lets a waiting writer in before new readers:
// threads that keep walking a key (each call a short shared hold, but held
// by one or another of them all the time) would otherwise keep a writer out
// for as long as they walk (std::shared_mutex prefers readers on glibc;
// writers waited seconds behind six walkers on two cores). Not recursive:
// a thread never takes it while holding it.
class TreeMutex {
  public:
    TreeMutex()
    {
        pthread_rwlockattr_t attributes;
        pthread_rwlockattr_init(&attributes);
        pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        pthread_rwlock_init(&lock_, &attributes);
        pthread_rwlockattr_destroy(&attributes);
    }
    ~TreeMutex()
    {
        pthread_rwlock_destroy(&lock_);
    }
    TreeMutex(const TreeMutex &) = delete;
    TreeMutex &operator=(const TreeMutex &) = delete;

    void lock()
    {
        pthread_rwlock_wrlock(&lock_);
    }
    void unlock()
    {
        pthread_rwlock_unlock(&lock_);
    }
    void lock_shared()
    {
        pthread_rwlock_rdlock(&lock_);
    }
    void unlock_shared()
    {
        pthread_rwlock_unlock(&lock_);
    }

  private:
    pthread_rwlock_t lock_;
};

// What a handle stands for.
struct Ref {
    std::shared_ptr<Key> key;
    REGSAM access = 0;
    int root = -1; // the root for a predefined handle, else -1
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
};

class Store {
  public:
    static Store &instance();

    TreeMutex &tree_mutex()
    {
        return tree_mutex_;
    }
    Key &root(int index)
    {
        return *roots_[static_cast<std::size_t>(index)];
    }

    // ERROR_SUCCESS and ref, or ERROR_INVALID_HANDLE.
    LONG resolve(HKEY handle, Ref &ref);
    // A new handle to key with the access rights given.
    LONG open_handle(Key &key, REGSAM access, HKEY *handle);
    LONG close_handle(HKEY handle);

    // The entry number index of key's children or values, through the
    // cursor that the handle of ref remembers (tree lock held, shared at
    // least; index below the entry count).
    Key::Children::iterator nth_child(const Ref &ref, DWORD index);
    Key::Values::iterator nth_value(const Ref &ref, DWORD index);

  private:
    Store();

    struct Slot {
        std::shared_ptr<Key> key; // null while free
        REGSAM access = 0;
        std::uint32_t generation = 1;
        Cursors cursors;
    };

    // The cursors of ref's handle (table lock held), or null once closed.
    Cursors *cursors_of(const Ref &ref);
    template <class Container, class Iterator>
    Iterator nth(const Ref &ref, Cursor<Iterator> Cursors::*which, Container &entries,
                 std::uint64_t version, DWORD index);

    TreeMutex tree_mutex_;
    std::array<std::shared_ptr<Key>, root_count> roots_;

    std::mutex table_mutex_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::array<Cursors, root_count> root_cursors_;
};

// Stamps key as written now.
void touch(Key &key);

} // namespace qaxreg

#endif // QAXPLATFORM_REGISTRY_STORE_HPP
