/* The keep-in-memory peer: a minimal libcurl program that keeps the body in memory, as
 * the request routines must, through a write callback into a growing buffer (the way
 * libcurl's documentation shows it, curl's defaults otherwise). A C program, like curl.
 *
 * usage: tavelloq_bench_curl_keep fetch URL SIZE
 *        tavelloq_bench_curl_keep many URL COUNT
 * Prints the seconds of the transfer alone as soon as the body is in hand, then checks
 * it against the bench's pattern and exits 0 only when it is intact. A SIZE of "-"
 * leaves the check out, for timing the process to its exit with another harness. */

#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bench/pattern_check.h"

struct Memory {
    char* bytes;
    size_t size;
};

static size_t Keep(char* data, size_t size, size_t count, void* user) {
    struct Memory* memory = user;
    const size_t bytes = size * count;
    char* grown = realloc(memory->bytes, memory->size + bytes + 1);
    if (grown == NULL) {
        return 0;
    }
    memory->bytes = grown;
    memcpy(memory->bytes + memory->size, data, bytes);
    memory->size += bytes;
    memory->bytes[memory->size] = 0;
    return bytes;
}

static double Now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int Fetch(const char* url, struct Memory* memory) {
    CURL* curl = curl_easy_init();
    if (curl == NULL) {
        return 0;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, memory);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[1], "fetch") != 0 && strcmp(argv[1], "many") != 0)) {
        fprintf(stderr, "usage: tavelloq_bench_curl_keep fetch URL SIZE | many URL COUNT\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int many = strcmp(argv[1], "many") == 0;
    const long count = many ? atol(argv[3]) : 1;
    const size_t size = many ? 10240 : strtoull(argv[3], NULL, 10);
    int intact = 1;
    const double started = Now();
    for (long i = 0; i < count; ++i) {
        struct Memory memory = {NULL, 0};
        intact = Fetch(argv[2], &memory) && (many ? memory.size == size : 1) && intact;
        if (!many) {
            printf("%f\n", Now() - started);
            fflush(stdout);
            intact = intact &&
                     (strcmp(argv[3], "-") == 0 || IsBenchPattern(memory.bytes, memory.size, size));
        }
        free(memory.bytes);
    }
    if (many) {
        printf("%f\n", Now() - started);
    }
    curl_global_cleanup();
    return intact ? 0 : 1;
}
