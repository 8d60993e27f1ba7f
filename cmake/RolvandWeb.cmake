# The browser build (scripts/web): WebAssembly with its own exception handling (no JavaScript round trip per
# try block), no threads, WebGL 2, and SDL 2 built from source rather than emscripten's downloaded port.
set(ROLVAND_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(ROLVAND_SANITIZE OFF CACHE BOOL "" FORCE)
# USE_SDL=0 on every compile too, or emscripten puts its SDL 1 headers ahead of ours.
add_compile_options(-fwasm-exceptions -sUSE_SDL=0 -Wno-deprecated-experimental-coroutine)
# SDL's browser backend calls two JavaScript helpers that nothing else pulls in (listed in a file: a '$' on a
# command line would meet the shell).
add_link_options(-fwasm-exceptions -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/web_library_functions.json")
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web_compat")

# A program that runs under node (the tests, the bot): it sees the real file system, and its exit code is
# the process's.
function(rolvand_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
endfunction()

# The page: WebGL 2 on the canvas, the content and the font packed into one data file, the store on IndexedDB.
function(rolvand_page_program target)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','addRunDependency','removeRunDependency','UTF8ToString','ccall']"
    -sINVOKE_RUN=0 -lidbfs.js
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
    "--preload-file=${font}@${font}"
    "--exclude-file=*.md")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${font}")
endfunction()
