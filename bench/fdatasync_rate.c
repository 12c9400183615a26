/* The disk's plain flush rate, the anchor of the votes-per-second figures:
 * a loop of 344-byte pwrite (one elect record) and fdatasync on a file in
 * the given directory, over 64 records in turn. Prints the flushes per
 * second.
 *
 * With PROCESSES above 1, that many processes share the file and each
 * flush is made under one exclusive lock of the file, taken by a blocking
 * fcntl request and let go after the flush: the most any design can reach
 * that flushes once under one lock hold per change. Prints the flushes per
 * second of all together and the 99th percentile of a flush's wait and
 * hold in milliseconds.
 *
 *   bench_fdatasync_rate DIR [COUNT [PROCESSES]]   (default 2000, 1)
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int lockFile(int fd, short type, int command) {
    struct flock request;
    memset(&request, 0, sizeof request);
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0x40000000;
    request.l_len = 1;
    return fcntl(fd, command, &request);
}

/* count flushes of one process, each under the lock when locked; times[i]
 * its i-th flush's wait and hold in seconds. */
static int flushLoop(const char* path, long count, long offset, int locked, float* times) {
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        perror(path);
        return 1;
    }
    unsigned char record[344];
    memset(record, 0x5A, sizeof record);
    for (long i = 0; i < count; ++i) {
        const double start = now();
        if (locked && lockFile(fd, F_WRLCK, F_OFD_SETLKW) != 0) {
            perror("fcntl");
            return 1;
        }
        record[0] = (unsigned char)i;
        if (pwrite(fd, record, sizeof record, (off_t)((offset + i) % 64) * 344) !=
                (ssize_t)sizeof record ||
            fdatasync(fd) != 0) {
            perror("pwrite or fdatasync");
            return 1;
        }
        if (locked && lockFile(fd, F_UNLCK, F_OFD_SETLK) != 0) {
            perror("fcntl");
            return 1;
        }
        if (times != NULL) times[i] = (float)(now() - start);
    }
    close(fd);
    return 0;
}

static int byValue(const void* a, const void* b) {
    const float x = *(const float*)a, y = *(const float*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bench_fdatasync_rate DIR [COUNT [PROCESSES]]\n");
        return 2;
    }
    const long count = argc > 2 ? atol(argv[2]) : 2000;
    const long processes = argc > 3 ? atol(argv[3]) : 1;
    if (count <= 0 || processes <= 0 || processes > 256) {
        fprintf(stderr, "bench_fdatasync_rate: COUNT must be positive, PROCESSES 1 to 256\n");
        return 2;
    }
    char path[4096];
    if (snprintf(path, sizeof path, "%s/fdatasync-rate.dat", argv[1]) >= (int)sizeof path) {
        fprintf(stderr, "bench_fdatasync_rate: directory name too long\n");
        return 2;
    }
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        perror(path);
        return 1;
    }
    unsigned char record[344];
    memset(record, 0x5A, sizeof record);
    /* The 64 records exist before the clock starts, as the elect file's do. */
    for (int r = 0; r < 64; ++r)
        if (pwrite(fd, record, sizeof record, (off_t)r * 344) != (ssize_t)sizeof record) {
            perror("pwrite");
            return 1;
        }
    fdatasync(fd);
    close(fd);

    const long each = processes == 1 ? count : (count + processes - 1) / processes;
    const size_t timesSize = sizeof(float) * (size_t)(each * processes);
    float* times = NULL;
    if (processes > 1) {
        times = mmap(NULL, timesSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (times == MAP_FAILED) {
            perror("mmap");
            return 1;
        }
    }
    const double start = now();
    int failed = 0;
    if (processes == 1) {
        failed = flushLoop(path, count, 0, 0, NULL);
    } else {
        for (long p = 0; p < processes; ++p) {
            const pid_t pid = fork();
            if (pid < 0) {
                perror("fork");
                return 1;
            }
            if (pid == 0) _exit(flushLoop(path, each, p * 8, 1, times + p * each));
        }
        int status = 0;
        while (wait(&status) > 0)
            failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    const double seconds = now() - start;
    unlink(path);
    if (failed) return 1;
    if (processes == 1) {
        printf("%.1f\n", (double)count / seconds);
        return 0;
    }
    const long total = each * processes;
    qsort(times, (size_t)total, sizeof(float), byValue);
    printf("%.1f %.2f\n", (double)total / seconds, times[total * 99 / 100] * 1e3);
    return 0;
}
