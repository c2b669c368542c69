# The folders are layers, and each layer sees only the layers below it:
#
#   store  <-  engine  <-  views  <-  transfer  <-  share  <-  cli
#     ^                                               ^
#   widgets  <------------------------------------  pages  <-  app
#
# The project root is on no include path. A folder's library instead publishes an include root
# of its own, holding a single link named after the folder ("store/..." and nothing else), so an
# include of a folder the target does not link to cannot be found: the build fails, not a review.
# The core libraries link no Qt, so a Qt header cannot be found from them either.

set(VEXA_LAYER_ROOT "${CMAKE_BINARY_DIR}/layers")

# Makes "<folder>/..." includable for `target` and, for a library, for whatever links to it.
function(vexa_layer target folder)
  set(root "${VEXA_LAYER_ROOT}/${folder}")
  file(MAKE_DIRECTORY "${root}")
  # Made at every configure, so a build tree follows a source tree that has moved.
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

# Plain string literals of the core are GBK, the system's own code page, so system texts appear
# in the code as written (u8"" literals stay UTF-8). The user interface and the command-line
# tool keep the compiler's UTF-8: they show texts at the edge. Each core source that writes a
# Chinese literal includes store/gbk_literals.h, which refuses to compile without this flag.
#
# clang takes no execution character set but UTF-8. For it (the fuzz build) the target's sources
# are converted to GBK before compiling; clang keeps the bytes of string literals as they are.
# No GBK character of the sources has a backslash or a quote as its second byte, so the
# converted sources read the same.
function(vexa_gbk_literals target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -fexec-charset=GBK)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(converted_sources "")
  foreach(source ${sources})
    get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    get_filename_component(name "${source}" NAME)
    set(converted "${CMAKE_CURRENT_BINARY_DIR}/gbk_sources/${target}/${name}")
    add_custom_command(OUTPUT "${converted}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/gbk_sources/${target}"
      COMMAND iconv -f UTF-8 -t GBK "${absolute}" -o "${converted}"
      DEPENDS "${absolute}"
      VERBATIM)
    list(APPEND converted_sources "${converted}")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${converted_sources})
  target_compile_options(${target} PRIVATE -Wno-invalid-source-encoding)
  target_compile_definitions(${target} PRIVATE VEXA_SOURCES_IN_GBK)
endfunction()
