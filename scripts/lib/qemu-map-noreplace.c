// Preloaded into Wine's 32-bit loader under qemu-i386 (scripts/lib/i386-root.sh): the
// emulator of Debian 12 takes MAP_FIXED_NOREPLACE as a mere hint and maps elsewhere when the
// address is taken. Wine then unmaps and halves the range, down to 64 KB pieces, for each of the
// 2 GB it reserves at start: about 65,000 maps, a minute per process. Here a map that did not
// land where it was asked fails with EEXIST, as the kernel's does, and Wine moves on at once.
//
// Built with the host compiler for i386 (-m32), without a C library: it makes the system calls
// itself and takes errno and unsetenv from the loader's C library when it is loaded.

#define MAP_FIXED_NOREPLACE 0x100000
#define EEXIST 17
#define EINVAL 22
#define SYS_MUNMAP 91
#define SYS_MMAP2 192

extern int* __errno_location(void);
extern int unsetenv(const char* name);

static long Syscall6(long number, long a, long b, long c, long d, long e, long f) {
  // The sixth argument goes in ebp, through which the compiler may address the operands: both
  // the number and it are read through eax.
  long in[2] = {number, f};
  long result;
  __asm__ volatile("push %%ebp\n\tmov 4(%%eax), %%ebp\n\tmov (%%eax), %%eax\n\tint $0x80\n\tpop %%ebp"
                   : "=a"(result)
                   : "a"(in), "b"(a), "c"(b), "d"(c), "S"(d), "D"(e)
                   : "memory");
  return result;
}

static void* Map(void* address, unsigned long length, int protection, int flags, int fd, unsigned long long offset) {
  if (offset & 0xFFF) {
    *__errno_location() = EINVAL;
    return (void*)-1;
  }
  const long result = Syscall6(SYS_MMAP2, (long)address, (long)length, protection, flags, fd, (long)(offset >> 12));
  if ((unsigned long)result > -4096UL) {
    *__errno_location() = (int)-result;
    return (void*)-1;
  }
  if ((flags & MAP_FIXED_NOREPLACE) && address && (void*)result != address) {
    Syscall6(SYS_MUNMAP, result, (long)length, 0, 0, 0, 0);
    *__errno_location() = EEXIST;
    return (void*)-1;
  }
  return (void*)result;
}

__attribute__((visibility("default"))) void* mmap(void* address, unsigned long length, int protection, int flags, int fd,
                                                  long offset) {
  return Map(address, length, protection, flags, fd, (unsigned long)offset);
}

__attribute__((visibility("default"))) void* mmap64(void* address, unsigned long length, int protection, int flags,
                                                    int fd, long long offset) {
  return Map(address, length, protection, flags, fd, (unsigned long long)offset);
}

// A 64-bit program that this one starts runs on the host, whose loader would complain about
// a 32-bit library to preload.
__attribute__((constructor)) static void ForgetPreload(void) { unsetenv("LD_PRELOAD"); }
