kalvora_add_benchmark(reports_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/reports_bench.cpp LIBS kalvora_reports Qt6::Gui)
