/* Times two whole processes in one run, alternating them so that the load of
 * the machine weighs on both alike, and prints the ratio of their median
 * wall-clock times (and of their median processor times). Each command's
 * output (standard output and error) goes to /dev/null; a failing run stops
 * the measurement.
 *
 *   codex-bench-ratio RUNS COMMAND... -- BASELINE...
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

typedef struct {
  double wall;
  double cpu;
} Sample;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static Sample Run(char** argv) {
  Sample s = {0, 0};
  double start = Now();
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    exit(1);
  }
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(argv[0], argv);
    perror(argv[0]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "codex-bench-ratio: '%s' failed\n", argv[0]);
    exit(1);
  }
  s.wall = Now() - start;
  s.cpu = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec * 1e-6 + (double)usage.ru_stime.tv_sec +
          (double)usage.ru_stime.tv_usec * 1e-6;
  return s;
}

static int CompareDoubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y ? 1 : 0;
}

static double Median(double* values, int count) {
  qsort(values, (size_t)count, sizeof *values, CompareDoubles);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  int split = 0;
  for (int i = 2; i < argc; ++i)
    if (strcmp(argv[i], "--") == 0) split = i;
  int runs = argc > 1 ? atoi(argv[1]) : 0;
  if (runs < 1 || split < 3 || split + 1 >= argc) {
    fprintf(stderr, "usage: codex-bench-ratio RUNS COMMAND... -- BASELINE...\n");
    return 2;
  }
  argv[split] = NULL;
  char** measured = argv + 2;
  char** baseline = argv + split + 1;
  double* wall[2];
  double* cpu[2];
  for (int k = 0; k < 2; ++k) {
    wall[k] = calloc((size_t)runs, sizeof(double));
    cpu[k] = calloc((size_t)runs, sizeof(double));
  }
  /* One untimed run of each fills the page cache. */
  Run(measured);
  Run(baseline);
  for (int i = 0; i < runs; ++i) {
    /* Alternate which side goes first as well. */
    for (int k = 0; k < 2; ++k) {
      int side = (i + k) % 2;
      Sample s = Run(side == 0 ? measured : baseline);
      wall[side][i] = s.wall;
      cpu[side][i] = s.cpu;
    }
  }
  double w0 = Median(wall[0], runs), w1 = Median(wall[1], runs);
  double c0 = Median(cpu[0], runs), c1 = Median(cpu[1], runs);
  printf("%s: median %.1f ms wall, %.1f ms processor\n", measured[0], w0 * 1e3, c0 * 1e3);
  printf("%s: median %.1f ms wall, %.1f ms processor\n", baseline[0], w1 * 1e3, c1 * 1e3);
  printf("ratio (wall, medians of %d alternated runs): %.2f   processor: %.2f\n", runs, w0 / w1, c0 / c1);
  for (int k = 0; k < 2; ++k) {
    free(wall[k]);
    free(cpu[k]);
  }
  return 0;
}
