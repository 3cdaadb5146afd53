// Preloaded into the program by edit-session (LD_PRELOAD): every FW_TICK_SECONDS (default 60) a
// thread of its own appends one line to the file FW_TICK_FILE: seconds since the start, the resident
// set, the heap's bytes in use (what the allocator handed out and has not had back), the bytes the
// allocator keeps free in its arenas, and the bytes in mmapped blocks, all in MB. A growth of the
// resident set that the heap in use does not share is the allocator's keeping, not ours. Nothing of
// the program's own is touched.
#define _GNU_SOURCE
#include <malloc.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double Mb(size_t bytes) { return (double)bytes / (1024.0 * 1024.0); }

static double ResidentMb(void) {
    FILE* statm = fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (statm == NULL) {
        return 0.0;
    }
    if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
        resident = 0;
    }
    fclose(statm);
    return (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

static void* Tick(void* arg) {
    const char* path = (const char*)arg;
    const char* every = getenv("FW_TICK_SECONDS");
    const int seconds = every != NULL && atoi(every) > 0 ? atoi(every) : 60;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const struct mallinfo2 info = mallinfo2();
        FILE* out = fopen(path, "a");
        if (out != NULL) {
            fprintf(out, "%ld %.1f %.1f %.1f %.1f\n", (long)(now.tv_sec - start.tv_sec), ResidentMb(),
                    Mb(info.uordblks + info.hblkhd), Mb(info.fordblks), Mb(info.hblkhd));
            fclose(out);
        }
        sleep((unsigned)seconds);
    }
    return NULL;
}

__attribute__((constructor)) static void StartTicker(void) {
    const char* path = getenv("FW_TICK_FILE");
    if (path == NULL || *path == '\0') {
        return;
    }
    // Only the program itself: the children it starts (ffmpeg, probes) inherit the environment.
    unsetenv("LD_PRELOAD");
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_create(&thread, &attributes, Tick, (void*)path);
    pthread_attr_destroy(&attributes);
}
