/* A library with a small thread-local block. Loaded with dlopen, its block is dynamic TLS:
   glibc allocates it per thread, through the sanitizer's malloc, on first use. */
__thread char gr_probe_block[16];

void *gr_probe_touch(void)
{
    gr_probe_block[0] = 1;
    return gr_probe_block;
}
