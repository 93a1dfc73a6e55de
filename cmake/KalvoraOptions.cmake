# One interface target carries the language level, warnings and Qt strictness
# defines; every library and program of the project links it.
option(KALVORA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${KALVORA_BUILD_TESTS})

add_library(kalvora_options INTERFACE)
target_compile_features(kalvora_options INTERFACE cxx_std_20)
target_compile_options(kalvora_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor -Wshadow
  $<$<BOOL:${KALVORA_WARNINGS_AS_ERRORS}>:-Werror>)
target_compile_definitions(kalvora_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  QT_NO_URL_CAST_FROM_STRING
  KALVORA_VERSION_TEXT="${PROJECT_VERSION}")
target_include_directories(kalvora_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# LLVM's linker links the program and the many test programs several times
# faster than the default one; without it the default linker is used.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KALVORA_HAVE_LLD)
if(KALVORA_HAVE_LLD)
  target_link_options(kalvora_options INTERFACE -fuse-ld=lld)
endif()

# A library compiled as a few combined units parses the Qt and standard
# headers once a unit instead of once a file: a third less compile time for
# a whole build, but a one-file change recompiles its unit. The scripted
# builds of a fresh clone (tools/run.sh, tools/test.sh) switch it on.
option(KALVORA_UNITY_BUILD "Compile each library as a few combined units" OFF)

# kalvora_add_library(<name> LAYER widget-free|gui SOURCES ... [PUBLIC ...] [PRIVATE ...])
#
# One static library of the listed sources. Widget-free libraries are the
# core that builds and tests without Qt Widgets; the layering test checks
# that none of them links Qt Widgets or a library of a higher layer.
function(kalvora_add_library name)
  cmake_parse_arguments(L "" "LAYER" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT L_LAYER MATCHES "^(widget-free|gui)$")
    message(FATAL_ERROR "${name}: LAYER must be widget-free or gui")
  endif()
  if(NOT L_SOURCES OR L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${name}: list the SOURCES and nothing else (${L_UNPARSED_ARGUMENTS})")
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KALVORA_UNITY_BUILD})
  target_link_libraries(${name} PUBLIC kalvora_options ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  set_property(GLOBAL APPEND PROPERTY KALVORA_LIBRARIES ${name})
  if(L_LAYER STREQUAL "widget-free")
    set_property(GLOBAL APPEND PROPERTY KALVORA_WIDGET_FREE_LIBRARIES ${name})
  endif()
endfunction()
