/*
 * Keeps build and game facts in static storage, so the getters only load atomics or copy bytes.
 * captureBuildFacts fills the build part once, taking the build id from the ELF notes of the
 * loaded executable; before that call buildFacts returns empty fields. The setters publish each
 * game value on its own, so a reader may pair a new scene with the previous frame number.
 */
#include "platform/crash/CrashFacts.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#ifndef HEIST_BUILD_TYPE
#define HEIST_BUILD_TYPE ""
#endif

namespace heist::crash {

namespace {
BuildFacts gBuild;
std::atomic<bool> gBuildCaptured{false};

// The scene name is double-buffered: the writer fills the slot not in use, then flips.
char gScene[2][128] = {"", ""};
std::atomic<int> gSceneSlot{0};
std::atomic<double> gGameTime{0};
std::atomic<std::int64_t> gFrame{0};

// Cuts text that does not fit and always terminates it: a capacity of 128 keeps at most 127 bytes.
// Zero capacity writes nothing, which also keeps capacity - 1 from wrapping around.
void copyText(char* out, std::size_t capacity, std::string_view text) {
    if (capacity == 0) return;
    std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

struct BuildIdSearch {
    char* out;
    std::size_t capacity;
};

int findBuildId(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<BuildIdSearch*>(data);
    // The first object reported is the executable itself.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        // The loader reports where the notes are mapped as a number.
        auto* p = reinterpret_cast<const unsigned char*>(  // NOLINT(performance-no-int-to-ptr)
            info->dlpi_addr + ph.p_vaddr);
        const unsigned char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            const unsigned char* name = p + sizeof note;
            // Name and descriptor are each padded to 4 bytes, so a size of 5 advances 8.
            const unsigned char* desc = name + ((note.n_namesz + 3u) & ~3u);
            const unsigned char* next = desc + ((note.n_descsz + 3u) & ~3u);
            if (next > end) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0) {
                std::size_t w = 0;
                // Each byte needs two digits plus snprintf's terminator, hence w + 3. A 20-byte id
                // gives 40 digits; an 80-byte buffer has room for 39 bytes, and a longer id is cut
                // there.
                for (std::uint32_t k = 0; k < note.n_descsz && w + 3 <= search->capacity; ++k)
                    w += static_cast<std::size_t>(
                        std::snprintf(search->out + w, search->capacity - w, "%02x", desc[k]));
                return 1;
            }
            p = next;
        }
    }
    // Nonzero stops dl_iterate_phdr, so a library's id is never taken when the executable has
    // none.
    return 1;
}
}  // namespace

void readExecutableBuildId(char* out, std::size_t capacity) {
    if (capacity == 0) return;
    out[0] = '\0';
    BuildIdSearch search{out, capacity};
    dl_iterate_phdr(findBuildId, &search);
}

void captureBuildFacts() {
    if (gBuildCaptured.exchange(true)) return;
    copyText(gBuild.type, sizeof gBuild.type, HEIST_BUILD_TYPE);
#if defined(__clang__)
    copyText(gBuild.compiler, sizeof gBuild.compiler, "clang " __clang_version__);
#elif defined(__GNUC__)
    copyText(gBuild.compiler, sizeof gBuild.compiler, "GCC " __VERSION__);
#endif
#ifdef HEIST_SANITIZED
    gBuild.sanitized = true;
#endif
    readExecutableBuildId(gBuild.buildId, sizeof gBuild.buildId);
    // readlink adds no terminator, so one byte is held back for it; a failure returns -1 and
    // leaves the path empty.
    ssize_t n = ::readlink("/proc/self/exe", gBuild.executable, sizeof gBuild.executable - 1);
    gBuild.executable[n > 0 ? n : 0] = '\0';
}

const BuildFacts& buildFacts() {
    return gBuild;
}

void setScene(std::string_view name) {
    // A signal handler that interrupts the copy still finds the old, complete name, because the
    // slot number changes only afterwards. The release store pairs with the acquire load in
    // copyScene.
    int next = 1 - gSceneSlot.load(std::memory_order_relaxed);
    copyText(gScene[next], sizeof gScene[next], name);
    gSceneSlot.store(next, std::memory_order_release);
}

void setGameTime(double seconds) {
    gGameTime.store(seconds, std::memory_order_relaxed);
}

void setFrame(std::int64_t frame) {
    gFrame.store(frame, std::memory_order_relaxed);
}

void copyScene(char* out, std::size_t capacity) {
    const char* s = gScene[gSceneSlot.load(std::memory_order_acquire)];
    copyText(out, capacity, std::string_view(s, ::strnlen(s, sizeof gScene[0])));
}

double gameTime() {
    return gGameTime.load(std::memory_order_relaxed);
}

std::int64_t frame() {
    return gFrame.load(std::memory_order_relaxed);
}

}  // namespace heist::crash
