# The layer check: every file under <SOURCE_DIR>/src belongs to the layer whose
# path holds it (the longest one), and may include only headers of its own
# layer and of the layers below it along the table's arrows.
#   cmake -DLAYER_TABLE=<file> -DSOURCE_DIR=<dir> -P CheckLayers.cmake
# The table sets LAYERS (names), LAYER_<name>_PATH (a folder or a file,
# relative to SOURCE_DIR) and LAYER_<name>_ALLOWED (the names it may include,
# itself and everything below it). Includes that name no file under src/ (the
# system's and libraries' headers) are not checked.
cmake_minimum_required(VERSION 3.25)
include(${LAYER_TABLE})

# The layer of a path relative to SOURCE_DIR, or "" when none holds it.
function(layer_of path out)
  set(best "")
  set(bestLength -1)
  foreach(layer IN LISTS LAYERS)
    set(p ${LAYER_${layer}_PATH})
    string(LENGTH "${p}" length)
    if(path STREQUAL p OR path MATCHES "^${p}/")
      if(length GREATER bestLength)
        set(best ${layer})
        set(bestLength ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.cc ${SOURCE_DIR}/src/*.inl)
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  layer_of(${file} own)
  if(own STREQUAL "")
    list(APPEND faults "${file}: in no layer (give its folder a library)")
    continue()
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    if(EXISTS ${SOURCE_DIR}/${folder}/${header} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${folder}/${header})
      file(RELATIVE_PATH target ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/${header})
    elseif(EXISTS ${SOURCE_DIR}/src/${header} AND NOT IS_DIRECTORY ${SOURCE_DIR}/src/${header})
      set(target src/${header})
    else()
      continue()
    endif()
    layer_of(${target} theirs)
    if(theirs STREQUAL "" OR NOT theirs IN_LIST LAYER_${own}_ALLOWED)
      string(REPLACE ";" ", " allowed "${LAYER_${own}_ALLOWED}")
      list(APPEND faults "${file} (${own}) includes ${header} (${theirs}), outside ${allowed}")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}\n"
                      "An arrow that is meant goes into the DEPS of the layer in CMakeLists.txt.")
endif()
message(STATUS "Layers kept: ${checked} files checked")
