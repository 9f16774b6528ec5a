// Preloaded into User-mode Linux (linux.uml) by the desktop stage.
//
// Debian 12's UML kernel moves a guest thread's floating-point and vector
// registers in and out of its host process with PTRACE_GETREGSET and
// PTRACE_SETREGSET (NT_X86_XSTATE) in a buffer of a fixed size (2696 bytes:
// up to AVX-512 and PKRU). The host kernel takes a set only in a buffer of
// its whole XSAVE size, which is larger where the processor has AMX, and
// answers EFAULT; UML then kills the guest's first program.
//
// This library stands in for ptrace() there: a get reads the whole state
// and hands UML its part; a set sends UML's part with every component beyond
// it in its initial state. Those components are AMX's tiles, which a guest
// program cannot use (it would need a permission the UML kernel does not
// grant). Every other call goes through unchanged, as do these two where
// UML's buffer holds the whole state.
#include <errno.h>
#include <cpuid.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr long kGetRegset = 0x4204;
constexpr long kSetRegset = 0x4205;
constexpr uintptr_t kXstate = 0x202;  // NT_X86_XSTATE
constexpr size_t kHeader = 512;       // the XSAVE header follows the legacy area
constexpr size_t kLargest = 64 * 1024;

long RawPtrace(long request, long pid, void* addr, void* data) {
  return ::syscall(SYS_ptrace, request, pid, addr, data);
}

size_t hostSize = 0;                 // the host's XSAVE size for ptrace, 0 until known
unsigned char* scratch = nullptr;    // one whole state; UML calls ptrace from one thread

// Components of the standard XSAVE layout that end within `size` bytes.
uint64_t ComponentsWithin(size_t size) {
  uint64_t mask = 3;  // x87 and SSE live in the legacy area
  for (unsigned i = 2; i < 63; ++i) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(0xd, i, &eax, &ebx, &ecx, &edx) || eax == 0) continue;
    if (static_cast<size_t>(ebx) + eax <= size) mask |= uint64_t{1} << i;
  }
  return mask;
}

// Learns the host's size from a first whole read. False where UML's buffer
// needs no help.
bool Needed(long pid, size_t umlSize) {
  if (hostSize == 0) {
    void* buffer = ::mmap(nullptr, kLargest, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffer == MAP_FAILED) return false;
    iovec whole{buffer, kLargest};
    if (RawPtrace(kGetRegset, pid, reinterpret_cast<void*>(kXstate), &whole) < 0) {
      ::munmap(buffer, kLargest);
      return false;
    }
    hostSize = whole.iov_len;
    scratch = static_cast<unsigned char*>(buffer);
  }
  return umlSize < hostSize && umlSize >= kHeader + 64;
}

long Get(long pid, iovec* iov) {
  iovec whole{scratch, hostSize};
  const long result = RawPtrace(kGetRegset, pid, reinterpret_cast<void*>(kXstate), &whole);
  if (result < 0) return result;
  const size_t n = whole.iov_len < iov->iov_len ? whole.iov_len : iov->iov_len;
  memcpy(iov->iov_base, scratch, n);
  iov->iov_len = n;
  return result;
}

long Set(long pid, const iovec* iov) {
  memcpy(scratch, iov->iov_base, iov->iov_len);
  memset(scratch + iov->iov_len, 0, hostSize - iov->iov_len);
  uint64_t features = 0;
  memcpy(&features, scratch + kHeader, sizeof features);
  static size_t maskedSize = 0;
  static uint64_t within = 0;
  if (maskedSize != iov->iov_len) {
    within = ComponentsWithin(iov->iov_len);
    maskedSize = iov->iov_len;
  }
  features &= within;  // the rest in its initial state
  memcpy(scratch + kHeader, &features, sizeof features);
  memset(scratch + kHeader + 8, 0, 8);  // standard, not compacted, format
  iovec whole{scratch, hostSize};
  return RawPtrace(kSetRegset, pid, reinterpret_cast<void*>(kXstate), &whole);
}

}  // namespace

// glibc's ptrace(): the same arguments, the same answers.
extern "C" __attribute__((visibility("default"))) long ptrace(enum __ptrace_request request, ...) {
  va_list args;
  va_start(args, request);
  const pid_t pid = va_arg(args, pid_t);
  void* addr = va_arg(args, void*);
  void* data = va_arg(args, void*);
  va_end(args);

  const long req = static_cast<long>(request);
  if ((req == kGetRegset || req == kSetRegset) && reinterpret_cast<uintptr_t>(addr) == kXstate && data != nullptr) {
    // No signal handler may reach the scratch buffer while it is in use.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &old);
    auto* iov = static_cast<iovec*>(data);
    long result;
    if (Needed(pid, iov->iov_len)) {
      result = req == kGetRegset ? Get(pid, iov) : Set(pid, iov);
    } else {
      result = RawPtrace(req, pid, addr, data);
    }
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return result;
  }
  if (req >= PTRACE_PEEKTEXT && req <= PTRACE_PEEKUSER) {
    long word = 0;
    const long result = RawPtrace(req, pid, addr, &word);
    if (result < 0) return result;
    errno = 0;
    return word;
  }
  return RawPtrace(req, pid, addr, data);
}
