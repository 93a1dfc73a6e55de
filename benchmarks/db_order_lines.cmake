kalvora_add_benchmark(bench_db_order_lines
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/db_order_lines.cpp
  LIBS kalvora_db)
