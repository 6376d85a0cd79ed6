# The browser build's platform, included by the top-level CMakeLists before
# the layers are made. Only the game is built: no tools, tests or benchmarks.
set(TINTARA_TESTS OFF CACHE BOOL "" FORCE)
set(TINTARA_BENCH OFF CACHE BOOL "" FORCE)
set(TINTARA_FUZZ OFF CACHE BOOL "" FORCE)
set(TINTARA_SANITIZE OFF CACHE BOOL "" FORCE)

# pkg-config sees only the web libraries' own files, never the host's.
set(web_pkgconfig "")
foreach(dir IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND web_pkgconfig "${dir}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" web_pkgconfig "${web_pkgconfig}")
set(ENV{PKG_CONFIG_LIBDIR} "${web_pkgconfig}")
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)

# The desktop's network clients are replaced by src/engine/web/WebServices.cpp.
set(TINTARA_PLATFORM_EXCLUDE "/src/engine/services/HttpAnalyticsClient\\.cpp$" "/src/engine/services/TcpProbe\\.cpp$")

# C++ exceptions as JavaScript exceptions: the main loop leaves main() by a
# JavaScript throw that must not run main's destructors (wasm exceptions would).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The static SDL libraries name their targets <lib>::<lib>-static only, and
# the font library's zlib is not among what they bring.
find_package(ZLIB REQUIRED)
foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE ZLIB::ZLIB)
