#pragma once
// A row of a program's option table, as --help prints it and its manual page
// is made from it. Header only, with no includes: the page's generator builds
// from the tables alone.

namespace tintara {

struct UsageOption {
  const char* name;   // "--size"
  const char* alias;  // "-h", or nullptr
  const char* value;  // "WxH", or nullptr for a flag
  const char* text;   // one sentence, no final full stop
};

}  // namespace tintara
