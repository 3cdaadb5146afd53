#pragma once
// What the processor's pixel loops are built with: plain loops that the compiler vectorises, and,
// where FW_LOOP_AVX2_PATHS is 1, versions built for AVX2 that a loop picks at run time by
// yuvrgba::hasAvx2().

#if defined(__GNUC__) && !defined(__clang__)
#define FW_LOOP_VECTORIZE __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#define FW_LOOP_AVX2 __attribute__((target("avx2"), optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define FW_LOOP_VECTORIZE
#define FW_LOOP_AVX2
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FW_LOOP_AVX2_PATHS 1
#else
#define FW_LOOP_AVX2_PATHS 0
#endif
