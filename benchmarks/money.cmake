kalvora_add_benchmark(money_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/money_bench.cpp LIBS kalvora_money Qt6::Core)
