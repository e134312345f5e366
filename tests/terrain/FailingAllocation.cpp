#include "FailingAllocation.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

thread_local long t_countdown = 0;
thread_local long t_uploadCountdown = 0;
thread_local bool t_failed = false;
std::atomic<std::size_t> g_callocFrom{0};  // 0: calloc never fails; any thread reads it
std::atomic<std::size_t> g_mallocFrom{0};  // the same for malloc
std::atomic<long> g_uploads{0};
thread_local bool t_uploadOutOfMemory = false;  // the error the next glGetError answers

// The driver's own entry point, behind the one this binary defines.
template <class Function>
Function Driver(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace failalloc {

void FailAllocation(long n) {
  t_failed = false;
  t_countdown = n;
}

void FailCallocsFrom(std::size_t bytes) {
  t_failed = false;
  g_callocFrom = bytes;
}

void FailUpload(long n) {
  t_failed = false;
  t_uploadCountdown = n;
}

void FailMallocsFrom(std::size_t bytes) {
  t_failed = false;
  g_mallocFrom = bytes;
}

bool Disarm() {
  t_countdown = 0;
  g_callocFrom = 0;
  g_mallocFrom = 0;
  t_uploadCountdown = 0;
  return t_failed;
}

long Uploads() { return g_uploads; }

}  // namespace failalloc

extern "C" {

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
  using Upload = void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*);
  static const Upload upload = Driver<Upload>("glTexImage2D");
  ++g_uploads;
  if (t_uploadCountdown > 0 && --t_uploadCountdown == 0) {
    t_failed = true;
    t_uploadOutOfMemory = true;
    return;
  }
  upload(target, level, internalFormat, width, height, border, format, type, pixels);
}

GLenum glGetError() {
  static const auto read = Driver<GLenum (*)()>("glGetError");
  if (t_uploadOutOfMemory) {
    t_uploadOutOfMemory = false;
    return GL_OUT_OF_MEMORY;
  }
  return read();
}

}  // extern "C"

extern "C" void* __real_malloc(std::size_t size);

namespace {

void* Allocate(std::size_t size) {
  if (t_countdown > 0 && --t_countdown == 0) {
    t_failed = true;
    throw std::bad_alloc();
  }
  for (;;) {
    if (void* p = __real_malloc(size ? size : 1)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// The nothrow forms are asked by code that copes without the memory (a
// stable sort's buffer): they are neither counted nor failed.
void* AllocateOrNull(std::size_t size) noexcept { return __real_malloc(size ? size : 1); }

}  // namespace

extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
  const std::size_t from = g_callocFrom.load(std::memory_order_relaxed);
  if (from && size && (count > SIZE_MAX / size || count * size >= from)) {
    t_failed = true;
    return nullptr;
  }
  return __real_calloc(count, size);
}

extern "C" void* __wrap_malloc(std::size_t size) {
  const std::size_t from = g_mallocFrom.load(std::memory_order_relaxed);
  if (from && size >= from) {
    t_failed = true;
    return nullptr;
  }
  return __real_malloc(size);
}

// Every form but the aligned ones, which keep the runtime's own pair: memory
// from one form is often released through another (a temporary buffer taken
// with nothrow new goes back through plain delete).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
