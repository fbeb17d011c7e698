// operator new and delete of the Windows tool: a block of up to 1 KiB, once
// deleted, is kept by the thread that deleted it for its next block of that
// size; larger blocks, and those beyond what a thread keeps, go to msvcrt's
// malloc and free. Wine's heap takes one lock for every block, and the
// threads of print and scan, which make and drop small blocks at every chunk
// (a scanner's lines, its tables), spent most of their time waiting there: a
// scan on 13 threads took twice the time of one. A thread's kept blocks are
// bounded (kKeptBytes a size) and stay with it until the process ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kGrain = 16;  // sizes kept: multiples of kGrain
constexpr std::size_t kSizes = 64;  // up to kSizes * kGrain bytes
constexpr std::size_t kHeader = 16; // a block's size class, keeping 16-byte alignment
constexpr std::size_t kKeptBytes = std::size_t{256} << 10; // kept a size, a thread

struct Kept {
    void *first[kSizes]; // each free block's first bytes point to the next
    std::uint32_t count[kSizes];
};

// Constant-initialised and without a destructor: reached before main, and
// on a thread as it ends.
thread_local Kept kept{};

void *allocate(std::size_t size)
{
    const std::size_t bytes = size == 0 ? 1 : size;
    std::size_t size_class = 0; // 0: not kept
    if (bytes <= kSizes * kGrain) {
        size_class = (bytes + kGrain - 1) / kGrain;
        Kept &own = kept;
        if (void *block = own.first[size_class - 1]; block != nullptr) {
            own.first[size_class - 1] = *static_cast<void **>(block);
            --own.count[size_class - 1];
            return block;
        }
    }
    const std::size_t room = kHeader + (size_class != 0 ? size_class * kGrain : bytes);
    for (;;) {
        if (void *base = std::malloc(room); base != nullptr) {
            *static_cast<std::size_t *>(base) = size_class;
            return static_cast<unsigned char *>(base) + kHeader;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            return nullptr;
        }
        handler();
    }
}

void release(void *block) noexcept
{
    if (block == nullptr) {
        return;
    }
    void *base = static_cast<unsigned char *>(block) - kHeader;
    const std::size_t size_class = *static_cast<std::size_t *>(base);
    if (size_class != 0) {
        Kept &own = kept;
        if (own.count[size_class - 1] < kKeptBytes / (size_class * kGrain)) {
            *static_cast<void **>(block) = own.first[size_class - 1];
            own.first[size_class - 1] = block;
            ++own.count[size_class - 1];
            return;
        }
    }
    std::free(base);
}

} // namespace

void *operator new(std::size_t size)
{
    if (void *block = allocate(size); block != nullptr) {
        return block;
    }
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void operator delete(void *block) noexcept
{
    release(block);
}

void operator delete[](void *block) noexcept
{
    release(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    release(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    release(block);
}

void operator delete(void *block, const std::nothrow_t &) noexcept
{
    release(block);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    release(block);
}
