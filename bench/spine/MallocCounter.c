/* Counts the heap allocations the process's main thread makes, for benchmarks that run
 * another program (LD_PRELOAD this library). At exit the file named by
 * KITE_MALLOC_COUNT_FILE gets two numbers: all of them, and those not made by the GL
 * driver (Mesa's, which allocates for its own command stream). Other threads (the driver's
 * rasterisers, the script engine's platform threads) are left out: the frame being
 * measured runs on the main thread. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* memory, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static pthread_t mainThread;
static int started;
static unsigned long long allocations;
static unsigned long long outsideDriver;
static __thread int looking;

__attribute__((constructor)) static void startCounting(void) {
    mainThread = pthread_self();
    started = 1;
}

static int isDriver(const char* path) {
    return path != NULL && (strstr(path, "/dri/") != NULL || strstr(path, "libgallium") != NULL ||
                            strstr(path, "libLLVM") != NULL || strstr(path, "libglapi") != NULL);
}

static void note(void* caller) {
    if (!started || looking || !pthread_equal(pthread_self(), mainThread)) return;
    ++allocations;
    looking = 1;
    Dl_info info;
    if (!(dladdr(caller, &info) != 0 && isDriver(info.dli_fname))) ++outsideDriver;
    looking = 0;
}

#define count() note(__builtin_return_address(0))

void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}

void* calloc(size_t items, size_t size) {
    count();
    return __libc_calloc(items, size);
}

void* realloc(void* memory, size_t size) {
    count();
    return __libc_realloc(memory, size);
}

void* memalign(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    count();
    void* memory = __libc_memalign(alignment, size);
    if (memory == NULL) return ENOMEM;
    *out = memory;
    return 0;
}

__attribute__((destructor)) static void writeCount(void) {
    const char* path = getenv("KITE_MALLOC_COUNT_FILE");
    if (path == NULL) return;
    const unsigned long long total = allocations, ours = outsideDriver;
    FILE* file = fopen(path, "w");
    if (file == NULL) return;
    fprintf(file, "%llu %llu\n", total, ours);
    fclose(file);
}
