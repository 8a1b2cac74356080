/* frameshim.c -- the benchmark's frame logger, preloaded into the game and the floor program:
 * one log line per presented frame (scripts/bench.sh reads it).
 * Wraps glXSwapBuffers (GL games) and Allegro 4 blit(src, screen, ...) (Allegro 4 software games),
 * rest() (to see where a frame's work starts and whether the loop sleeps), glDrawArrays (draw calls per frame),
 * and malloc/calloc/realloc/free/posix_memalign/aligned_alloc/memalign (allocation counts; through glibc's __libc_*
 * entry points). Env: FRAMESHIM_LOG=path (required to log). Lines (flushed every 60 frames with write(2), no stdio):
 *   kind t_start_ns t_end_ns rest_end_ns rests draws thr_cpu_ns proc_cpu_ns mallocs_main mallocs_all frees_all
 * kind: S = glXSwapBuffers, B = blit to screen. Times are CLOCK_MONOTONIC ns; t_start/t_end bracket the real call.
 * Counters are cumulative since start (diff consecutive lines for per-frame values).
 * With FRAMESHIM_FRAGMENTS=1 (GL only) each frame is wrapped in an occlusion query and an S line gets a twelfth
 * field: the fragments drawn in that frame (pixels written, a pixel drawn twice counting twice; -1 for the first
 * frame). Reading the query waits for the frame to be drawn, so such a run's times are not the game's.
 * build: gcc -O2 -shared -fPIC -o frameshim.so frameshim.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

extern void *__libc_malloc(size_t);
extern void *__libc_calloc(size_t, size_t);
extern void *__libc_realloc(void *, size_t);
extern void __libc_free(void *);
extern void *__libc_memalign(size_t, size_t);

static _Atomic unsigned long n_malloc_all, n_free_all;
static unsigned long n_malloc_main; /* only the main thread writes it */
static pid_t main_pid;
static __thread int is_main = -1;
static inline void count_alloc(void) {
    atomic_fetch_add_explicit(&n_malloc_all, 1, memory_order_relaxed);
    if (is_main < 0)
        is_main = (syscall(SYS_gettid) == getpid());
    if (is_main)
        n_malloc_main++;
}
void *malloc(size_t n) {
    count_alloc();
    return __libc_malloc(n);
}
void *calloc(size_t a, size_t b) {
    count_alloc();
    return __libc_calloc(a, b);
}
void *realloc(void *p, size_t n) {
    count_alloc();
    return __libc_realloc(p, n);
}
void free(void *p) {
    if (p)
        atomic_fetch_add_explicit(&n_free_all, 1, memory_order_relaxed);
    __libc_free(p);
}
void *memalign(size_t a, size_t n) {
    count_alloc();
    return __libc_memalign(a, n);
}
void *aligned_alloc(size_t a, size_t n) {
    count_alloc();
    return __libc_memalign(a, n);
}
int posix_memalign(void **out, size_t a, size_t n) {
    count_alloc();
    void *p = __libc_memalign(a, n);
    if (!p)
        return 12;
    *out = p;
    return 0;
}

static int log_fd = -1;
static char buf[65536];
static size_t buf_len;
static unsigned frames;
static long long rest_end_ns;
static unsigned rests, draws;
static int count_fragments = -1; /* -1 not yet decided, 0 off, 1 on (FRAMESHIM_FRAGMENTS) */
static long long last_fragments = -1;

static long long now_ns(clockid_t c) {
    struct timespec ts;
    clock_gettime(c, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void flush_log(void) {
    if (log_fd >= 0 && buf_len) {
        ssize_t w = write(log_fd, buf, buf_len);
        (void)w;
    }
    buf_len = 0;
}

__attribute__((constructor)) static void init(void) {
    main_pid = getpid();
    const char *p = getenv("FRAMESHIM_LOG");
    if (p && *p)
        log_fd = open(p, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}
__attribute__((destructor)) static void fini(void) { flush_log(); }

static void log_frame(char kind, long long t0, long long t1) {
    if (log_fd < 0)
        return;
    if (buf_len + 256 > sizeof buf)
        flush_log();
    buf_len += (size_t)snprintf(buf + buf_len, sizeof buf - buf_len, "%c %lld %lld %lld %u %u %lld %lld %lu %lu %lu",
                                kind, t0, t1, rest_end_ns, rests, draws, now_ns(CLOCK_THREAD_CPUTIME_ID),
                                now_ns(CLOCK_PROCESS_CPUTIME_ID), n_malloc_main, (unsigned long)n_malloc_all,
                                (unsigned long)n_free_all);
    if (kind == 'S' && count_fragments == 1)
        buf_len += (size_t)snprintf(buf + buf_len, sizeof buf - buf_len, " %lld", last_fragments);
    buf[buf_len++] = '\n';
    rests = draws = 0;
    if (++frames % 60 == 0)
        flush_log();
}

/* ---- GLX ---- */
typedef struct _XDisplay Display;
typedef unsigned long GLXDrawable;

/* Fragments a frame: one GL_SAMPLES_PASSED query from one swap to the next. */
enum { SAMPLES_PASSED = 0x8914, QUERY_RESULT = 0x8866 };
static unsigned fragment_query;
static void (*begin_query)(unsigned, unsigned);
static void (*end_query)(unsigned);
static void (*query_result)(unsigned, unsigned, unsigned *);

static void start_counting(void) {
    const char *on = getenv("FRAMESHIM_FRAGMENTS");
    void *(*proc)(const unsigned char *) = (void *(*)(const unsigned char *))dlsym(RTLD_DEFAULT, "glXGetProcAddressARB");
    count_fragments = 0;
    if (!on || strcmp(on, "1") != 0 || !proc)
        return;
    void (*gen_queries)(int, unsigned *) = (void (*)(int, unsigned *))proc((const unsigned char *)"glGenQueries");
    begin_query = (void (*)(unsigned, unsigned))proc((const unsigned char *)"glBeginQuery");
    end_query = (void (*)(unsigned))proc((const unsigned char *)"glEndQuery");
    query_result = (void (*)(unsigned, unsigned, unsigned *))proc((const unsigned char *)"glGetQueryObjectuiv");
    if (!gen_queries || !begin_query || !end_query || !query_result)
        return;
    gen_queries(1, &fragment_query);
    count_fragments = 1;
}

void glXSwapBuffers(Display *d, GLXDrawable w) {
    static void (*real)(Display *, GLXDrawable);
    static int query_open;
    if (!real)
        real = (void (*)(Display *, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (count_fragments < 0)
        start_counting();
    if (query_open) {
        unsigned n = 0;
        end_query(SAMPLES_PASSED);
        query_result(fragment_query, QUERY_RESULT, &n);
        last_fragments = n;
    }
    long long t0 = now_ns(CLOCK_MONOTONIC);
    real(d, w);
    log_frame('S', t0, now_ns(CLOCK_MONOTONIC));
    if (count_fragments == 1) {
        begin_query(SAMPLES_PASSED, fragment_query);
        query_open = 1;
    }
}
void glDrawArrays(unsigned mode, int first, int count) {
    static void (*real)(unsigned, int, int);
    if (!real)
        real = (void (*)(unsigned, int, int))dlsym(RTLD_NEXT, "glDrawArrays");
    draws++;
    real(mode, first, count);
}

/* ---- Allegro 4 ---- */
void rest(unsigned int ms) {
    static void (*real)(unsigned int);
    if (!real)
        real = (void (*)(unsigned int))dlsym(RTLD_NEXT, "rest");
    rests++;
    real(ms);
    rest_end_ns = now_ns(CLOCK_MONOTONIC);
}
struct BITMAP;
void blit(struct BITMAP *s, struct BITMAP *d, int a, int b, int c, int e, int f, int g) {
    static void (*real)(struct BITMAP *, struct BITMAP *, int, int, int, int, int, int);
    static struct BITMAP **scr;
    if (!real) {
        real = (void (*)(struct BITMAP *, struct BITMAP *, int, int, int, int, int, int))dlsym(RTLD_NEXT, "blit");
        scr = (struct BITMAP **)dlsym(RTLD_DEFAULT, "screen");
    }
    if (scr && d == *scr) {
        long long t0 = now_ns(CLOCK_MONOTONIC);
        real(s, d, a, b, c, e, f, g);
        log_frame('B', t0, now_ns(CLOCK_MONOTONIC));
    } else {
        draws++;
        real(s, d, a, b, c, e, f, g);
    }
}
