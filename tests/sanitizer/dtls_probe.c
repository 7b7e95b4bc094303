/* Loads dtls_probe_tls, touches its thread-local block from several threads, and exits with
   them still running, the way a program exits with a GL driver's worker threads alive. Under
   ASan the leak check at exit then stops every thread and scans its TLS. With the runtime's
   __tls_get_addr interceptor on, a 16-byte block sits exactly where that interceptor expects
   an old glibc header, and the check dies ("Tracer caught signal 11"). The sanitizer
   environment in scripts/lib.sh turns the interceptor off; this program is how we know. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <unistd.h>

static void *(*touch)(void);

static void *worker(void *arg)
{
    (void)arg;
    touch();
    for (;;)
        pause();
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: dtls_probe LIBRARY\n");
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW);
    if (!lib) {
        fprintf(stderr, "dtls_probe: %s\n", dlerror());
        return 2;
    }
    touch = (void *(*)(void))dlsym(lib, "gr_probe_touch");
    if (!touch) {
        fprintf(stderr, "dtls_probe: %s\n", dlerror());
        return 2;
    }
    touch();
    for (int i = 0; i < 8; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, worker, NULL) != 0) {
            fprintf(stderr, "dtls_probe: cannot start a thread\n");
            return 2;
        }
    }
    usleep(100 * 1000);
    puts("dtls_probe: exiting with 8 threads holding dynamic TLS");
    return 0;
}
