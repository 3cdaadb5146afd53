// Defaults of the address sanitizer, compiled into every program of a sanitized build (the options in
// ASAN_OPTIONS still win, key by key).
//
// intercept_tls_get_addr=0: the sanitizer runtime of GCC up to 13 takes a thread's dynamic TLS block
// for one with a header of glibc before 2.25 whenever the block happens to start 16 bytes past a page
// boundary, reads the two words before it as that block's bounds, and the leak check's tracer then
// crashes at exit on the bogus range. Whether a process meets it depends only on where malloc places
// the blocks of the libraries it loads with TLS (the GL driver's, for one), so a given test on a given
// machine hits it every time or never. Left alone, the leak check still scans static TLS, stacks,
// globals and the heap.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
