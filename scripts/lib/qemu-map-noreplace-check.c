// Run under qemu-i386 with scripts/lib/qemu-map-noreplace.c preloaded (i386_map_shim_check in
// scripts/lib/i386-root.sh): whether the emulated loader gets the kernel's MAP_FIXED_NOREPLACE.
// It calls mmap through the loader's C library, as Wine does, so that the preloaded one answers.
// Exit status: 0 the kernel's meaning; 20 and up, the way it differs.
//
// Built with the host compiler for i386 (-m32) against the unpacked root's C library, without
// start files: the dynamic loader runs the libraries' initialisers before it jumps here.

#define PROT_NONE 0
#define MAP_PRIVATE 0x02
#define MAP_ANONYMOUS 0x20
#define MAP_FIXED_NOREPLACE 0x100000
#define MAP_FAILED ((void*)-1)
#define EEXIST 17
#define LENGTH 0x10000

extern void* mmap(void* address, unsigned long length, int protection, int flags, int fd, long offset);
extern int munmap(void* address, unsigned long length);
extern int* __errno_location(void);
extern void _exit(int status) __attribute__((noreturn));

static int Check(void) {
  char* const taken = mmap(0, LENGTH, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (taken == MAP_FAILED) return 20;
  // A range that is taken: no map, EEXIST (the emulator alone maps it elsewhere).
  char* const again = mmap(taken, LENGTH, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (again != MAP_FAILED) return 21;
  if (*__errno_location() != EEXIST) return 22;
  // A free range: mapped right there.
  if (munmap(taken, LENGTH) != 0) return 20;
  char* const freed = mmap(taken, LENGTH, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (freed != taken) return 23;
  return 0;
}

__attribute__((used)) void _start(void) { _exit(Check()); }
