#include "engine/system/SharedLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
  static int linked = 0;
  handle_ = &linked;  // everything is linked in
}
SharedLibrary::~SharedLibrary() = default;
void* SharedLibrary::lookup(const char* name) {
  if (error_.empty()) error_ = soname_ + ": no " + name + " in a static build";
  return nullptr;
}
#else
SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
  // Local: its symbols never stand in for another library's. No delete: code
  // of it may still run on threads it started after the last user lets go.
  handle_ = ::dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) {
    const char* why = ::dlerror();
    error_ = why ? why : soname_ + ": cannot be opened";
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::lookup(const char* name) {
  if (!handle_) return nullptr;
  ::dlerror();
  void* address = ::dlsym(handle_, name);
  if (!address && error_.empty()) error_ = soname_ + ": no symbol " + name;
  return address;
}
#endif

}  // namespace engine
