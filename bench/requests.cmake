# The benchmark's requests, for the native build (bench/) and the web build (web/).
add_library(vexa_bench_requests STATIC ${CMAKE_CURRENT_LIST_DIR}/bench_requests.cpp)
vexa_layer(vexa_bench_requests bench)
vexa_gbk_literals(vexa_bench_requests)
target_link_libraries(vexa_bench_requests PUBLIC vexa_engine)
