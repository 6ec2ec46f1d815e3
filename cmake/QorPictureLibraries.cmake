# The picture libraries of dialog files as the target qor_picture_libraries: on Windows the
# static libpng and libjpeg cross-built by scripts/deps-pictures.sh into the dependency prefix,
# with the static zlib of libz-mingw-w64-dev (never the import library of zlib1.dll); on the
# host Debian's -dev packages.

if(TARGET qor_picture_libraries)
  return()
endif()
add_library(qor_picture_libraries INTERFACE)

if(WIN32)
  find_path(QOR_PNG_INCLUDE_DIR png.h PATHS "${QOR_DEPS_PREFIX}/include" NO_DEFAULT_PATH)
  find_path(QOR_JPEG_INCLUDE_DIR jpeglib.h PATHS "${QOR_DEPS_PREFIX}/include" NO_DEFAULT_PATH)
  find_library(QOR_PNG_LIBRARY NAMES libpng16.a libpng16_static.a
               PATHS "${QOR_DEPS_PREFIX}/lib" NO_DEFAULT_PATH)
  find_library(QOR_JPEG_LIBRARY NAMES libjpeg.a PATHS "${QOR_DEPS_PREFIX}/lib" NO_DEFAULT_PATH)
  find_library(QOR_ZLIB_LIBRARY NAMES libz.a PATHS "/usr/${QOR_TRIPLE}/lib" NO_DEFAULT_PATH)
  foreach(_qor_var QOR_PNG_INCLUDE_DIR QOR_JPEG_INCLUDE_DIR QOR_PNG_LIBRARY QOR_JPEG_LIBRARY
                   QOR_ZLIB_LIBRARY)
    if(NOT ${_qor_var})
      message(FATAL_ERROR "${_qor_var} not found for ${QOR_TRIPLE}: run ./dev deps")
    endif()
  endforeach()
  target_include_directories(qor_picture_libraries SYSTEM INTERFACE
                             "${QOR_PNG_INCLUDE_DIR}" "${QOR_JPEG_INCLUDE_DIR}")
  target_link_libraries(qor_picture_libraries INTERFACE
                        "${QOR_PNG_LIBRARY}" "${QOR_JPEG_LIBRARY}" "${QOR_ZLIB_LIBRARY}")
else()
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  target_link_libraries(qor_picture_libraries INTERFACE PNG::PNG JPEG::JPEG)
endif()
