kalvora_add_benchmark(listview_benchmark
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListViewBenchmark.cpp
  LIBS kalvora_shell Qt6::Widgets)
