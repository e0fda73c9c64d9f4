// The program's global operator new and delete (replacing them is the
// standard's own provision). The library's versions throw std::bad_alloc,
// and any reference to them links the whole C++ exception run-time into a
// program built without exceptions. Running out of memory ends the program,
// as the uncaught exception would have; the nothrow forms return null as
// they must. Linked into the program only: the tests keep the library's.
#include <cstdlib>
#include <new>

namespace {

void* AllocateOrEnd(std::size_t size) {
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) std::abort();
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return AllocateOrEnd(size);
}

void* operator new[](std::size_t size) {
    return AllocateOrEnd(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
