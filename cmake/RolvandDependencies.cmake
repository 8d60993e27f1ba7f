# Every dependency is a Debian package that scripts/setup installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Bullet REQUIRED)
find_package(SDL2 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)

find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
find_path(STB_INCLUDE_DIR stb/stb_image_write.h REQUIRED)
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  list(APPEND RECAST_LIBRARIES ${RECAST_${lib}_LIBRARY})
endforeach()

add_library(rolvand_bullet INTERFACE)
target_include_directories(rolvand_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(rolvand_bullet INTERFACE ${BULLET_LIBRARIES})

add_library(rolvand_recast INTERFACE)
target_include_directories(rolvand_recast SYSTEM INTERFACE "${RECAST_INCLUDE_DIR}/recastnavigation")
target_link_libraries(rolvand_recast INTERFACE ${RECAST_LIBRARIES})

add_library(rolvand_glm INTERFACE)
target_include_directories(rolvand_glm SYSTEM INTERFACE ${GLM_INCLUDE_DIR})
target_compile_definitions(rolvand_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

add_library(rolvand_stb INTERFACE)
target_include_directories(rolvand_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
