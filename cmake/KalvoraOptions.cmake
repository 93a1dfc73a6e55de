# One interface target carries the language level, warnings and Qt strictness
# defines; every library and program of the project links it.
add_library(kalvora_options INTERFACE)
target_compile_features(kalvora_options INTERFACE cxx_std_20)
target_compile_options(kalvora_options INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(kalvora_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  QT_NO_URL_CAST_FROM_STRING
  KALVORA_VERSION_TEXT="${PROJECT_VERSION}")
target_include_directories(kalvora_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# kalvora_add_library(<name> <folder-relative deps...>): a static library of
# every source in the calling folder (not its subfolders).
function(kalvora_add_library name)
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC kalvora_options ${ARGN})
endfunction()
