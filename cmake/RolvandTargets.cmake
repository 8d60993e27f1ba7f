# Each top folder is one static library made of every .cpp under it, so a new file needs no edit here.
# Warnings are strict for our own code only.
function(rolvand_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

function(rolvand_library target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
  rolvand_warnings(${target})
endfunction()

# The standard library and glm are in almost every file; the heavy backend headers (Bullet, Detour,
# json) are not, and stay out of the precompiled header.
function(rolvand_pch target)
  target_precompile_headers(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h")
endfunction()
