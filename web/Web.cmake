# The browser build's part of the top CMakeLists (included when IDLE_WEB is on, with
# emscripten's toolchain; scripts/build-web sets it up).

# Exceptions are part of the game's error handling: on in every object and at the link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# WebAssembly's 128-bit SIMD (every current browser has it): the compiler vectorises the
# renderer's span and mask loops.
add_compile_options(-msimd128)

# CLI11 and spdlog are header-only libraries; the host's copies are used through a folder
# that holds only them, so no other host header reaches the browser's sysroot.
set(IDLE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${IDLE_HOST_HEADERS})
foreach(dir CLI spdlog fmt)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/build-web installs it")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${IDLE_HOST_HEADERS}/${dir} SYMBOLIC)
endforeach()
add_library(idle_cli11 INTERFACE)
target_include_directories(idle_cli11 SYSTEM INTERFACE ${IDLE_HOST_HEADERS})
add_library(CLI11::CLI11 ALIAS idle_cli11)
add_library(idle_spdlog INTERFACE)
target_include_directories(idle_spdlog SYSTEM INTERFACE ${IDLE_HOST_HEADERS})
target_compile_definitions(idle_spdlog INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
add_library(spdlog::spdlog ALIAS idle_spdlog)

find_package(Freetype REQUIRED)

# The page (idleshooter.js + .wasm, loaded by web/index.html) and the headless run for
# node (headless.js + .wasm), from the same objects.
function(idle_web_programs lib main)
  # BigInt at the boundary: no 64-bit legalisation pass, which the older finalizer would run.
  set(common -sALLOW_MEMORY_GROWTH=1 -sSTACK_SIZE=2MB -sINITIAL_MEMORY=64MB -sWASM_BIGINT=1)
  add_executable(idleshooter_web ${main})
  target_link_libraries(idleshooter_web PRIVATE ${lib})
  idle_layer(idleshooter_web)
  set_target_properties(idleshooter_web PROPERTIES OUTPUT_NAME idleshooter SUFFIX .js)
  target_link_options(idleshooter_web PRIVATE ${common} -sENVIRONMENT=web -sEXIT_RUNTIME=0
    -lidbfs.js -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ENV,addRunDependency,removeRunDependency,ccall
    --pre-js=${CMAKE_SOURCE_DIR}/web/page-pre.js)
  set_property(TARGET idleshooter_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page-pre.js)

  add_executable(idleshooter_headless ${main})
  target_link_libraries(idleshooter_headless PRIVATE ${lib})
  idle_layer(idleshooter_headless)
  set_target_properties(idleshooter_headless PROPERTIES OUTPUT_NAME headless SUFFIX .js)
  target_link_options(idleshooter_headless PRIVATE ${common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    --pre-js=${CMAKE_SOURCE_DIR}/web/headless-pre.js)
  set_property(TARGET idleshooter_headless APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/headless-pre.js)
endfunction()
