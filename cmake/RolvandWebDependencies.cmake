# The browser build's dependencies: the same libraries as the native build, compiled from source with
# emscripten by scripts/web into ROLVAND_WEB_DEPS. The targets have the native build's names.
if(NOT EXISTS "${ROLVAND_WEB_DEPS}/lib/libsqlite3.a")
  message(FATAL_ERROR "No web dependencies in ${ROLVAND_WEB_DEPS}: build them with scripts/web")
endif()
set(web_include "${ROLVAND_WEB_DEPS}/include")
set(web_lib "${ROLVAND_WEB_DEPS}/lib")

function(rolvand_web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBRARIES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARG_LIBRARIES})
    list(APPEND libs "${web_lib}/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARG_INCLUDES}" INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

# No threads on the page: the build has no shared memory, and the code asks platform::THREADS_AVAILABLE.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
# Emscripten's own GLES 3 and EGL headers; WebGL 2 is chosen at link time.
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::EGL INTERFACE IMPORTED GLOBAL)
rolvand_web_library(SQLite::SQLite3 INCLUDES "${web_include}" LIBRARIES sqlite3)
rolvand_web_library(nlohmann_json::nlohmann_json INCLUDES "${web_include}")
rolvand_web_library(SDL2::SDL2 INCLUDES "${web_include};${web_include}/SDL2" LIBRARIES SDL2)
rolvand_web_library(GTest::gtest INCLUDES "${web_include}" LIBRARIES gtest)
rolvand_web_library(GTest::gmock INCLUDES "${web_include}" LIBRARIES gmock)
rolvand_web_library(GTest::gtest_main INCLUDES "${web_include}" LIBRARIES gtest_main gtest)

add_library(rolvand_bullet INTERFACE)
target_include_directories(rolvand_bullet SYSTEM INTERFACE "${web_include}/bullet")
target_link_libraries(rolvand_bullet INTERFACE
  "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a" "${web_lib}/libLinearMath.a")

add_library(rolvand_recast INTERFACE)
target_include_directories(rolvand_recast SYSTEM INTERFACE "${web_include}/recastnavigation")
target_link_libraries(rolvand_recast INTERFACE
  "${web_lib}/libDetourTileCache.a" "${web_lib}/libDetourCrowd.a" "${web_lib}/libDetour.a" "${web_lib}/libRecast.a")

add_library(rolvand_glm INTERFACE)
target_include_directories(rolvand_glm SYSTEM INTERFACE "${web_include}")
target_compile_definitions(rolvand_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

add_library(rolvand_stb INTERFACE)
target_include_directories(rolvand_stb SYSTEM INTERFACE "${web_include}")
