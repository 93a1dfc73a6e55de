# cmake -DPROGRAM=<file> -P CheckWidgetFree.cmake: fails when the program
# needs Qt Widgets or Qt Print Support. Run on a test program that links only
# the reports library, it shows that the library stays widget-free.
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
if(NOT dynamic MATCHES "libQt6Gui")
  message(FATAL_ERROR "${PROGRAM} does not look like a Qt program:\n${dynamic}")
endif()
if(dynamic MATCHES "libQt6(Widgets|PrintSupport)")
  message(FATAL_ERROR "${PROGRAM} needs ${CMAKE_MATCH_0}")
endif()
