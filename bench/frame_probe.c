/* Loaded into the game with LD_PRELOAD by scripts/bench-title: notes the wall clock and the
 * process's CPU time at every presented frame (SDL_GL_SwapWindow) and, at exit, writes one
 * line of figures for the frames after FRAME_PROBE_FROM_MS to FRAME_PROBE_OUT.
 *   FRAME_PROBE_OUT      file the figures go to (nothing is written without it)
 *   FRAME_PROBE_FROM_MS  first moment measured, in ms after the first frame (default 8000)
 *   FRAME_PROBE_START_NS CLOCK_REALTIME in ns when the script started the game, for the time
 *                        to the first presented frame
 *   FRAME_PROBE_TRACE    file for one line a measured frame: the interval since the last one,
 *                        the time in the swap, the CPU time and the time spent waiting for a
 *                        processor (run queue) of the presenting thread, of the rasteriser's
 *                        threads (llvmpipe-*) and of all other threads, and the page faults
 *                        (all in ms, from /proc/self/task/ * /schedstat)
 * The figures include the process's peak resident memory (peak_rss_mb). */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

static double *wall, *cpu, firstRealtime;
static unsigned long frames, capacity;

static double Seconds(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* The trace: per frame, the threads' cumulative run and wait times by kind. */
enum { kPresenting, kRasteriser, kOther, kKinds };
typedef struct {
    double swapMs;
    double run[kKinds], wait[kKinds];
    long faults;
} Sample;
static Sample* samples;
static unsigned long sampleCapacity;
static int tracing = -1;
static pid_t presenting;

static void ReadThreads(Sample* s)
{
    memset(s->run, 0, sizeof s->run);
    memset(s->wait, 0, sizeof s->wait);
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return;
    struct dirent* e;
    char path[96], text[96];
    while ((e = readdir(dir)) != NULL) {
        if (e->d_name[0] == '.')
            continue;
        int kind = atoi(e->d_name) == presenting ? kPresenting : kOther;
        snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
        FILE* f = fopen(path, "r");
        if (f) {
            if (fgets(text, sizeof text, f) && strncmp(text, "llvmpipe-", 9) == 0)
                kind = kRasteriser;
            fclose(f);
        }
        snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", e->d_name);
        f = fopen(path, "r");
        unsigned long long run = 0, wait = 0;
        if (f) {
            if (fscanf(f, "%llu %llu", &run, &wait) == 2) {
                s->run[kind] += run / 1e6;
                s->wait[kind] += wait / 1e6;
            }
            fclose(f);
        }
    }
    closedir(dir);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    s->faults = usage.ru_minflt + usage.ru_majflt;
}

void SDL_GL_SwapWindow(SDL_Window* window)
{
    static void (*swap)(SDL_Window*);
    if (!swap)
        swap = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (tracing < 0) {
        tracing = getenv("FRAME_PROBE_TRACE") != NULL;
        presenting = gettid();
    }
    if (frames == 0)
        firstRealtime = Seconds(CLOCK_REALTIME);
    double before = Seconds(CLOCK_MONOTONIC);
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
    if (tracing) {
        if (frames == sampleCapacity) {
            sampleCapacity = sampleCapacity ? sampleCapacity * 2 : 8192;
            samples = realloc(samples, sampleCapacity * sizeof *samples);
            if (!samples)
                abort();
        }
        samples[frames].swapMs = (wall[frames] - before) * 1000.0;
        ReadThreads(&samples[frames]);
    }
    ++frames;
}

static int Ascending(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static void WriteTrace(unsigned long begin)
{
    const char* path = getenv("FRAME_PROBE_TRACE");
    FILE* out = path ? fopen(path, "w") : NULL;
    if (!out)
        return;
    fprintf(out,
        "frame at_ms interval_ms swap_ms main_cpu main_wait rast_cpu rast_wait other_cpu "
        "other_wait faults\n");
    for (unsigned long i = begin ? begin : 1; i < frames; ++i) {
        const Sample *a = &samples[i - 1], *b = &samples[i];
        fprintf(out, "%lu %.1f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %ld\n", i,
            (wall[i] - wall[0]) * 1000.0, (wall[i] - wall[i - 1]) * 1000.0, b->swapMs,
            b->run[kPresenting] - a->run[kPresenting], b->wait[kPresenting] - a->wait[kPresenting],
            b->run[kRasteriser] - a->run[kRasteriser], b->wait[kRasteriser] - a->wait[kRasteriser],
            b->run[kOther] - a->run[kOther], b->wait[kOther] - a->wait[kOther], b->faults - a->faults);
    }
    fclose(out);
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
    if (tracing > 0)
        WriteTrace(begin);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double peakMb = usage.ru_maxrss / 1024.0;
    unsigned long n = frames - begin;
    if (n < 11) {
        fprintf(
            out, "frames %lu first_frame_ms %.1f peak_rss_mb %.1f too_few_frames\n", frames, firstMs, peakMb);
        fclose(out);
        return;
    }
    double* interval = malloc((n - 1) * sizeof *interval);
    for (unsigned long i = 0; i + 1 < n; ++i)
        interval[i] = (wall[begin + i + 1] - wall[begin + i]) * 1000.0;
    qsort(interval, n - 1, sizeof *interval, Ascending);
    double span = wall[frames - 1] - wall[begin];
    fprintf(out,
        "fps %.1f p50_ms %.2f p99_ms %.2f cpu_ms_per_frame %.2f first_frame_ms %.1f frames %lu peak_rss_mb "
        "%.1f\n",
        (n - 1) / span, interval[(n - 1) / 2], interval[(n - 1) * 99 / 100],
        (cpu[frames - 1] - cpu[begin]) * 1000.0 / (n - 1), firstMs, n - 1, peakMb);
    free(interval);
    fclose(out);
}
