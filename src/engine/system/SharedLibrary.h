#pragma once
// A library the game opens when it first needs it rather than at start, so
// its mapping, relocation and its own dependencies cost nothing until then.
// Each function is looked up with the type its real header gives it:
//
//   SharedLibrary curl("libcurl.so.4");
//   auto init = TINTARA_SYMBOL(curl, curl_easy_init);  // decltype(&curl_easy_init)
//   if (!curl.ok()) log(curl.error());
//
// The browser build links everything statically: there the macro takes the
// function's address and no library is opened.
#include <string>

namespace engine {

class SharedLibrary {
 public:
  // Opens the library by its soname. It stays mapped for the rest of the
  // process (its threads and callbacks may outlive any one user).
  explicit SharedLibrary(std::string soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  const std::string& soname() const { return soname_; }
  // True while the library is open and every symbol asked for was found.
  bool ok() const { return handle_ != nullptr && error_.empty(); }
  // Why not: the library that would not open, or the first missing symbol.
  const std::string& error() const { return error_; }

  // The symbol's address, null (and error() says so) when it is missing.
  void* lookup(const char* name);
  template <typename Function>
  Function function(const char* name) {
    return reinterpret_cast<Function>(lookup(name));
  }

 private:
  std::string soname_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace engine

#ifdef __EMSCRIPTEN__
#define TINTARA_SYMBOL(library, name) ((void)(library), &name)
#else
#define TINTARA_SYMBOL(library, name) (library).function<decltype(&name)>(#name)
#endif
