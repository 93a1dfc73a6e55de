kalvora_add_benchmark(bench_content_thumbnails
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/content_thumbnails.cpp
  LIBS kalvora_content)
