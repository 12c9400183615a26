/* The disk's plain flush rate, the anchor of the votes-per-second figures:
 * a loop of 344-byte pwrite (one elect record) and fdatasync on a file in
 * the given directory, over 64 records in turn. Prints the flushes per
 * second.
 *
 *   bench_fdatasync_rate DIR [COUNT]   (default 2000)
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bench_fdatasync_rate DIR [COUNT]\n");
        return 2;
    }
    const long count = argc > 2 ? atol(argv[2]) : 2000;
    if (count <= 0) {
        fprintf(stderr, "bench_fdatasync_rate: COUNT must be positive\n");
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
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long i = 0; i < count; ++i) {
        record[0] = (unsigned char)i;
        if (pwrite(fd, record, sizeof record, (off_t)(i % 64) * 344) != (ssize_t)sizeof record ||
            fdatasync(fd) != 0) {
            perror("pwrite or fdatasync");
            return 1;
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    close(fd);
    unlink(path);
    const double seconds =
        (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    printf("%.1f\n", (double)count / seconds);
    return 0;
}
