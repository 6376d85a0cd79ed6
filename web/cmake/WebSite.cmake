# The site in build/web: the page, tintara.js and tintara.wasm, and the data
# packages: the common files, and the pictures of each art set (hd, sd), so
# that a screen downloads only the set it draws.
set(TINTARA_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the site is written")
set(TINTARA_WEB_RES ${CMAKE_SOURCE_DIR}/build/release/res CACHE PATH "The generated resources (the native build's res)")
set(web_src ${CMAKE_SOURCE_DIR}/web)

set_target_properties(tintara PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TINTARA_WEB_OUT} SUFFIX ".js")
target_link_options(tintara PRIVATE
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=64MB"
  "SHELL:-s FORCE_FILESYSTEM=1"
  # The scores server client asks over fetch.
  "SHELL:-s FETCH=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS]"
  # SDL's audio resumes its context on the first gesture; dynCall drives its
  # frames. Read from a file: the names begin with "$", which no shell keeps.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_src}/library-funcs.json"
  -lidbfs.js
  "SHELL:--pre-js ${web_src}/pre.js")
set_property(TARGET tintara APPEND PROPERTY LINK_DEPENDS ${web_src}/pre.js ${web_src}/library-funcs.json)

set(packager /usr/share/emscripten/tools/file_packager.py)
# Known when configured: make web builds the native resources first.
file(GLOB_RECURSE res_files CONFIGURE_DEPENDS ${TINTARA_WEB_RES}/*)
set(data_outputs)
foreach(set common hd sd)
  set(data ${TINTARA_WEB_OUT}/tintara-${set}.data)
  set(loader ${TINTARA_WEB_OUT}/tintara-${set}.js)
  add_custom_command(OUTPUT ${data} ${loader}
    COMMAND ${CMAKE_COMMAND} -DRES=${TINTARA_WEB_RES} -DSET=${set} -DSTAGE=${CMAKE_BINARY_DIR}/stage-${set}
            -P ${web_src}/cmake/StageData.cmake
    COMMAND python3 ${packager} ${data} --preload ${CMAKE_BINARY_DIR}/stage-${set}@/res
            --js-output=${loader} --no-node
    DEPENDS ${web_src}/cmake/StageData.cmake ${res_files}
    COMMENT "Data package: ${set}" VERBATIM)
  list(APPEND data_outputs ${data} ${loader})
endforeach()

# The page and the service worker name the code and the data packages by
# their content; the manifest and the icons go beside them.
find_program(NODE node REQUIRED)
set(stamp ${CMAKE_BINARY_DIR}/site.stamp)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${NODE} ${web_src}/cmake/stamp.mjs ${TINTARA_WEB_OUT} ${web_src}
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS tintara ${data_outputs} ${web_src}/index.html ${web_src}/sw.js ${web_src}/cmake/stamp.mjs
          ${web_src}/app/tintara.webmanifest ${web_src}/app/icon.svg
  COMMENT "The site: content-hashed names, page, service worker, manifest, icons" VERBATIM)
add_custom_target(web_site ALL DEPENDS ${stamp})
