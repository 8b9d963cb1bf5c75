// The speed tricks a build can turn off, to measure what each one gains:
// asking for memory ahead (MAROVEL_PREFETCH), the second core
// (MAROVEL_THREADS), joining twin groups only when a twin is asked for
// (MAROVEL_DEFER_JOINS), backing the programs' large blocks with huge
// pages (MAROVEL_HUGE_PAGES), the parse's core looking up edge ends
// while the model's builder is behind (MAROVEL_SHARED_LOOKUPS) and an
// output file's text handed to the disk as it is written rather than all at
// its end (MAROVEL_EARLY_WRITEBACK). Each is on unless the build sets it to
// 0.
#ifndef MAROVEL_BASE_SWITCHES_H_
#define MAROVEL_BASE_SWITCHES_H_

#ifndef MAROVEL_PREFETCH
#define MAROVEL_PREFETCH 1
#endif
#ifndef MAROVEL_THREADS
#define MAROVEL_THREADS 1
#endif
#ifndef MAROVEL_DEFER_JOINS
#define MAROVEL_DEFER_JOINS 1
#endif
#ifndef MAROVEL_HUGE_PAGES
#define MAROVEL_HUGE_PAGES 1
#endif
#ifndef MAROVEL_SHARED_LOOKUPS
#define MAROVEL_SHARED_LOOKUPS 1
#endif

#ifndef MAROVEL_EARLY_WRITEBACK
#define MAROVEL_EARLY_WRITEBACK 1
#endif

#endif  // MAROVEL_BASE_SWITCHES_H_
