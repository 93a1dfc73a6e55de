# kalvora_qt_headers_seen(<out> <library>...)
#
# Which Qt headers a unit linking these libraries sees: "widgets" when
# Qt Widgets reaches it through public links (QT_WIDGETS_LIB is defined),
# else "gui" when Qt Gui does, else "core". Private links of static
# libraries ($<LINK_ONLY:...>) carry no compile definitions and are skipped.
function(kalvora_qt_headers_seen out)
  set(seen "")
  set(queue ${ARGN})
  set(result core)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR current MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^Qt6?::Widgets$")
      set(result widgets)
      break()
    elseif(current MATCHES "^Qt6?::Gui$")
      set(result gui)
    endif()
    if(TARGET ${current})
      get_target_property(next ${current} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# kalvora_add_test_headers(<set> <qt module> <header>...)
#
# The precompiled header shared by the tests that see the Qt headers of
# <set> (see kalvora_qt_headers_seen), made by a target of its own with the
# same flags as the tests.
function(kalvora_add_test_headers set module)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/test_headers_${set}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Precompiled Qt headers of the tests\n")
  add_library(kalvora_test_headers_${set} STATIC ${source})
  target_link_libraries(kalvora_test_headers_${set} PRIVATE kalvora_options Qt6::Test ${module})
  target_precompile_headers(kalvora_test_headers_${set} PRIVATE ${ARGN})
endfunction()

# kalvora_add_test(<area> <topic> SOURCES ... LIBS ... [LABELS ...])
#
# One QTest program, tst_<area>_<topic>, registered with CTest. Every test
# runs headless; the test main isolates HOME and the XDG folders in a
# temporary directory of its own.
function(kalvora_add_test area topic)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES OR T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tst_${area}_${topic}: list the SOURCES and LIBS and nothing else")
  endif()
  set(name tst_${area}_${topic})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kalvora_options kalvora_testsupport Qt6::Test ${T_LIBS})
  kalvora_qt_headers_seen(headers kalvora_testsupport ${T_LIBS})
  target_precompile_headers(${name} REUSE_FROM kalvora_test_headers_${headers})
  # The unit that gathers the generated meta-object code is mostly empty;
  # loading the header would cost it more than it saves.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 600
    LABELS "${area};${T_LABELS}")
endfunction()

# The layering test: no widget-free library links Qt Widgets (or Qt's
# printing and chart modules, which bring it) or a library of a higher
# layer, directly or through another library, and none of their sources
# includes a widget header or a higher layer's header. Call once after every
# library is defined.
function(kalvora_add_layering_test)
  get_property(libraries GLOBAL PROPERTY KALVORA_LIBRARIES)
  get_property(widget_free GLOBAL PROPERTY KALVORA_WIDGET_FREE_LIBRARIES)
  set(dir ${CMAKE_BINARY_DIR}/layering)
  foreach(library ${libraries})
    file(GENERATE OUTPUT ${dir}/${library}.links
      CONTENT "$<JOIN:$<TARGET_PROPERTY:${library},LINK_LIBRARIES>,\n>\n")
    file(GENERATE OUTPUT ${dir}/${library}.sources
      CONTENT "$<JOIN:$<TARGET_PROPERTY:${library},SOURCES>,\n>\n")
    get_target_property(source_dir ${library} SOURCE_DIR)
    file(GENERATE OUTPUT ${dir}/${library}.folder CONTENT "${source_dir}\n")
  endforeach()
  add_test(NAME tst_build_layering
    COMMAND ${CMAKE_COMMAND} -DLAYERING_DIR=${dir} "-DLIBRARIES=${libraries}" "-DWIDGET_FREE=${widget_free}"
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake)
  set_tests_properties(tst_build_layering PROPERTIES LABELS build)
endfunction()
