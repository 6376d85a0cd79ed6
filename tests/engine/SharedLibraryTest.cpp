// Libraries opened at run time: a missing library or function is reported by
// name, and what is found is called with the type its header gives it.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "engine/system/SharedLibrary.h"

namespace {

using engine::SharedLibrary;

TEST(SharedLibraryTest, FindsTypedFunctionsOfALibraryTheGameDoesNotLink) {
  // zlib stands for any library: opened by its soname, whether mapped already or not.
  SharedLibrary z("libz.so.1");
  auto version = TINTARA_SYMBOL(z, zlibVersion);
  auto checksum = TINTARA_SYMBOL(z, adler32);
  ASSERT_TRUE(z.ok()) << z.error();
  EXPECT_EQ(std::string(version()), ZLIB_VERSION);
  const unsigned char text[] = "Wikipedia";
  EXPECT_EQ(checksum(1, text, 9), 0x11E60398u);
}

TEST(SharedLibraryTest, ReportsTheMissingLibraryOrTheFirstMissingFunction) {
  SharedLibrary missing("libno-such-library.so.7");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("libno-such-library.so.7"), std::string::npos) << missing.error();
  EXPECT_EQ(TINTARA_SYMBOL(missing, zlibVersion), nullptr);

  SharedLibrary z("libz.so.1");
  EXPECT_NE(TINTARA_SYMBOL(z, zlibVersion), nullptr);
  EXPECT_TRUE(z.ok());
  EXPECT_EQ(z.function<void (*)()>("no_such_function"), nullptr);
  EXPECT_EQ(z.function<void (*)()>("another_missing_one"), nullptr);
  EXPECT_NE(TINTARA_SYMBOL(z, adler32), nullptr) << "later functions are still found";
  EXPECT_FALSE(z.ok());
  EXPECT_EQ(z.error(), "libz.so.1: no symbol no_such_function");
}

}  // namespace
