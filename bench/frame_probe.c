/* Loaded into the game with LD_PRELOAD by scripts/bench-title: notes the wall clock and the
 * process's CPU time at every presented frame (SDL_GL_SwapWindow) and, at exit, writes one
 * line of figures for the frames after FRAME_PROBE_FROM_MS to FRAME_PROBE_OUT.
 *   FRAME_PROBE_OUT      file the figures go to (nothing is written without it)
 *   FRAME_PROBE_FROM_MS  first moment measured, in ms after the first frame (default 8000)
 *   FRAME_PROBE_START_NS CLOCK_REALTIME in ns when the script started the game, for the time
 *                        to the first presented frame */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

static double *wall, *cpu, firstRealtime;
static unsigned long frames, capacity;

static double Seconds(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void SDL_GL_SwapWindow(SDL_Window* window)
{
    static void (*swap)(SDL_Window*);
    if (!swap)
        swap = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (frames == 0)
        firstRealtime = Seconds(CLOCK_REALTIME);
    swap(window);
    if (frames == capacity) {
        capacity = capacity ? capacity * 2 : 8192;
        wall = realloc(wall, capacity * sizeof *wall);
        cpu = realloc(cpu, capacity * sizeof *cpu);
        if (!wall || !cpu)
            abort();
    }
    wall[frames] = Seconds(CLOCK_MONOTONIC);
    cpu[frames] = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    ++frames;
}

static int Ascending(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

__attribute__((destructor)) static void Report(void)
{
    const char* path = getenv("FRAME_PROBE_OUT");
    if (!path || frames < 2)
        return;
    FILE* out = fopen(path, "w");
    if (!out)
        return;
    const char* fromText = getenv("FRAME_PROBE_FROM_MS");
    const char* startText = getenv("FRAME_PROBE_START_NS");
    double from = wall[0] + (fromText ? atof(fromText) : 8000.0) / 1000.0;
    double firstMs = startText ? (firstRealtime - atof(startText) / 1e9) * 1000.0 : -1.0;
    unsigned long begin = 0;
    while (begin < frames && wall[begin] < from)
        ++begin;
    unsigned long n = frames - begin;
    if (n < 11) {
        fprintf(out, "frames %lu first_frame_ms %.1f too_few_frames\n", frames, firstMs);
        fclose(out);
        return;
    }
    double* interval = malloc((n - 1) * sizeof *interval);
    for (unsigned long i = 0; i + 1 < n; ++i)
        interval[i] = (wall[begin + i + 1] - wall[begin + i]) * 1000.0;
    qsort(interval, n - 1, sizeof *interval, Ascending);
    double span = wall[frames - 1] - wall[begin];
    fprintf(out, "fps %.1f p50_ms %.2f p99_ms %.2f cpu_ms_per_frame %.2f first_frame_ms %.1f frames %lu\n",
        (n - 1) / span, interval[(n - 1) / 2], interval[(n - 1) * 99 / 100],
        (cpu[frames - 1] - cpu[begin]) * 1000.0 / (n - 1), firstMs, n - 1);
    free(interval);
    fclose(out);
}
