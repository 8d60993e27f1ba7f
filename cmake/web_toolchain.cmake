# The browser build: Debian's emscripten, with the dependencies that scripts/web builds from source into
# ROLVAND_WEB_DEPS (headers in include/, static libraries in lib/).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(ROLVAND_WEB_DEPS "$ENV{HOME}/.cache/rolvand-web/v1" CACHE PATH "Where scripts/web built the dependencies")
list(APPEND CMAKE_FIND_ROOT_PATH "${ROLVAND_WEB_DEPS}")

# Tests and the bot run under node. Node's own fetch cannot read the local .wasm file that emscripten 3.1.6's
# loader asks it for, so it is switched off and the loader reads the file from disk.
set(CMAKE_CROSSCOMPILING_EMULATOR "/usr/bin/node;--no-experimental-fetch;--stack-size=4096" CACHE STRING "" FORCE)

# Debian's emscripten runs its JavaScript tools (the optimizer, the file packager) with node and finds their
# modules in Debian's node folder.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
